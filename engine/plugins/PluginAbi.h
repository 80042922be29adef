/* The C interface between the program and the shared libraries of its plugin folder.
 *
 * A plugin library stands for a set of classes with static methods, named as the services they
 * stand for name them:
 *   - it exports `const char* const* bikerace_plugin_types(void)`: a null-terminated list of the
 *     full names of its classes, "Namespace.Class" or plain "Class", in declaration order;
 *   - every static method of a class is an exported function of type BikeracePluginMethod named
 *     "bikerace_" + the class's full name with "." written as "__" + "__" + the method's name,
 *     e.g. "bikerace_Umeng__Analytics__Event" or "bikerace_AppsFlyer__init";
 *   - beside it an exported `const char* const` named as the method plus "__params" lists the
 *     parameters' kinds, one letter each (BIKERACE_PLUGIN_* below), e.g. "sm" for (string, map).
 * A method returns 0 on success and anything else on failure; it must not keep pointers into its
 * arguments after it returns. */
#ifndef BIKERACE_ENGINE_PLUGINS_PLUGINABI_H
#define BIKERACE_ENGINE_PLUGINS_PLUGINABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BIKERACE_PLUGIN_STRING 's'
#define BIKERACE_PLUGIN_INT 'i'
#define BIKERACE_PLUGIN_DOUBLE 'd'
#define BIKERACE_PLUGIN_BOOL 'b'
#define BIKERACE_PLUGIN_OBJECT 'o' /* an object reference; the program only ever passes null */
#define BIKERACE_PLUGIN_STRING_MAP 'm'

typedef struct BikeracePluginPair {
  const char* key;
  const char* value;
} BikeracePluginPair;

typedef struct BikeracePluginArg {
  char kind; /* one of the BIKERACE_PLUGIN_* letters */
  const char* text;                /* 's' (UTF-8, never null) */
  int64_t integer;                 /* 'i' */
  double number;                   /* 'd' */
  int truth;                       /* 'b': 0 or 1 */
  const BikeracePluginPair* pairs; /* 'm' */
  size_t pairCount;                /* 'm' */
} BikeracePluginArg;

typedef int (*BikeracePluginMethod)(const BikeracePluginArg* args, size_t count);
typedef const char* const* (*BikeracePluginTypes)(void);

#ifdef __cplusplus
}
#endif

#endif
