// The sanitizer build's own defaults, linked into the game and every test binary, so they hold
// whoever starts the process (ctest, scripts/soak, a developer by hand); ASAN_OPTIONS still
// adds to them and can override them.
//
// intercept_tls_get_addr=0: up to GCC 13 the runtime's __tls_get_addr hook takes a thread-local
// block that starts 16 bytes into a page for one with an old glibc header, and records the two
// words before it (the allocator's own chunk header) as the block's address and size. Such a
// block is a plain heap chunk in the glibc we build on, and one lands there now and then (the
// GL driver's compiler has one per process); the leak checker's tracer then scans that made-up
// range at exit and dies ("Tracer caught signal 11"). Without the hook those blocks are still
// reachable heap chunks, so what they point to is not reported and real leaks still are.
#if defined(__SANITIZE_ADDRESS__)
#define DENIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENIM_ASAN 1
#endif
#endif

#ifdef DENIM_ASAN
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif
