/* A stand-in for an outside analytics service, built by the test suite as a plugin library.
 * SERVICE_APPSFLYER or SERVICE_UMENG picks the classes; WITHOUT_SETAPPID leaves one method out;
 * FAILING makes every method report failure. Every call is recorded as a line of text that the
 * tests read through bikerace_test_calls. */
#include <stdio.h>
#include <string.h>

#include "engine/plugins/PluginAbi.h"

#define EXPORT __attribute__((visibility("default")))

static char g_calls[65536];

static void Append(const char* text) {
  size_t used = strlen(g_calls);
  size_t room = sizeof g_calls - used - 1;
  strncat(g_calls, text, room);
}

static int Record(const char* method, const BikeracePluginArg* args, size_t count) {
  char piece[512];
  Append(method);
  Append("(");
  for (size_t i = 0; i < count; ++i) {
    if (i) Append(",");
    switch (args[i].kind) {
      case BIKERACE_PLUGIN_STRING: Append(args[i].text); break;
      case BIKERACE_PLUGIN_INT: snprintf(piece, sizeof piece, "%lld", (long long)args[i].integer); Append(piece); break;
      case BIKERACE_PLUGIN_DOUBLE: snprintf(piece, sizeof piece, "%g", args[i].number); Append(piece); break;
      case BIKERACE_PLUGIN_BOOL: Append(args[i].truth ? "true" : "false"); break;
      case BIKERACE_PLUGIN_OBJECT: Append("null"); break;
      case BIKERACE_PLUGIN_STRING_MAP:
        Append("{");
        for (size_t p = 0; p < args[i].pairCount; ++p) {
          if (p) Append(";");
          Append(args[i].pairs[p].key);
          Append("=");
          Append(args[i].pairs[p].value);
        }
        Append("}");
        break;
      default: Append("?"); break;
    }
  }
  Append(")\n");
#ifdef FAILING
  return 1;
#else
  return 0;
#endif
}

EXPORT const char* bikerace_test_calls(void) { return g_calls; }
EXPORT void bikerace_test_clear(void) { g_calls[0] = '\0'; }

#define METHOD(symbol, params, label)                                             \
  EXPORT const char* const symbol##__params = params;                              \
  EXPORT int symbol(const BikeracePluginArg* args, size_t count) { return Record(label, args, count); }

#ifdef SERVICE_APPSFLYER
static const char* const kTypes[] = {"Other.Helper", "AppsFlyer", NULL};
METHOD(bikerace_AppsFlyer__setAppsFlyerKey, "s", "AppsFlyer.setAppsFlyerKey")
METHOD(bikerace_AppsFlyer__init, "s", "AppsFlyer.init")
#ifndef WITHOUT_SETAPPID
METHOD(bikerace_AppsFlyer__setAppID, "s", "AppsFlyer.setAppID")
#endif
METHOD(bikerace_AppsFlyer__trackAppLaunch, "", "AppsFlyer.trackAppLaunch")
METHOD(bikerace_AppsFlyer__setIsDebug, "b", "AppsFlyer.setIsDebug")
METHOD(bikerace_AppsFlyer__trackRichEvent, "sm", "AppsFlyer.trackRichEvent")
METHOD(bikerace_AppsFlyer__stopTracking, "", "AppsFlyer.stopTracking")
#endif

#ifdef SERVICE_UMENG
/* The third class last of all: the service must count as present without a later type. */
static const char* const kTypes[] = {"Umeng.GA", "Umeng.Analytics", "Umeng.UMCommon", NULL};
METHOD(bikerace_Umeng__UMCommon__Init, "ssio", "UMCommon.Init")
METHOD(bikerace_Umeng__Analytics__Start, "", "Analytics.Start")
METHOD(bikerace_Umeng__Analytics__SetLogEnabled, "b", "Analytics.SetLogEnabled")
METHOD(bikerace_Umeng__Analytics__Event, "sm", "Analytics.Event")
METHOD(bikerace_Umeng__GA__Buy, "sid", "GA.Buy")
#endif

EXPORT const char* const* bikerace_plugin_types(void) { return kTypes; }
