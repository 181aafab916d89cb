// A library with a thread-local block of its own, loaded by the sanitizer probe after start,
// so glibc gives each thread its block from the heap when the thread first touches it.
namespace {
thread_local char block[24];
thread_local void* held = nullptr;
}  // namespace

extern "C" char* denim_probe_tls_block() {
  return block;
}

extern "C" void denim_probe_tls_hold(void* p) {
  held = p;
}
