// The engine's log of plain lines, warnings and errors: to stderr and to the trace.
#pragma once

#include <string>

namespace denim {

class Log {
 public:
  static void Line(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
  // Tests silence stderr; the trace still gets every line.
  static void SetQuiet(bool quiet);
};

}  // namespace denim
