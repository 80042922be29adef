// Linked into the programs that draw (the game and the drawing tests); it does something only in
// sanitizer builds.
//
// Mesa's software GL driver keeps some allocations until the process ends, and unloads its
// modules before the leak checker looks, so their leaks show with no module to tell them by.
// Keeping the driver's modules loaded lets the checker name them; the suppressions below then
// hide only what Mesa and LLVM keep, and the D-Bus connection SDL's video opens for a window
// (SDL never shuts D-Bus down), never a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
#define BIKERACE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIKERACE_LEAK_CHECKED 1
#endif
#endif

#ifdef BIKERACE_LEAK_CHECKED
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libEGL_mesa.so\n"
         "leak:libglapi.so\n"
         "leak:libdbus-1.so\n";
}

namespace {

// Before main: whatever opens the driver later finds these already loaded and never unloaded.
[[gnu::constructor]] void KeepGlDriverLoaded() {
  for (const char* module : {"libEGL_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
    dlopen(module, RTLD_LAZY | RTLD_NODELETE);  // a missing one is simply not there to keep
}

}  // namespace
#endif
