/*
 * Each call goes through Write, which prints to stderr unless silenced and then emits a trace
 * event.
 */
#include "platform/Log.h"

#include <cstdio>

#include "platform/Trace.h"

namespace denim {

namespace {
bool& Quiet() {
  static bool quiet = false;
  return quiet;
}

void Write(const char* ev, const char* prefix, const std::string& text) {
  // The text is an argument, not the format, so percent signs in it print as they are.
  if (!Quiet()) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
  Trace::Emit(ev, {{"text", text}});
}
}  // namespace

void Log::Line(const std::string& text) {
  Write("log", "", text);
}
void Log::Warning(const std::string& text) {
  Write("warn", "warning: ", text);
}
void Log::Error(const std::string& text) {
  Write("error", "error: ", text);
}
void Log::SetQuiet(bool quiet) {
  Quiet() = quiet;
}

}  // namespace denim
