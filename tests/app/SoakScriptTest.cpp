// scripts/soak on a binary that plays nothing: whatever it prints, the soak fails; it is never
// reported as skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::TempDir;

struct SoakEnd {
  // Stays -1 when popen fails or the shell is ended by a signal, so neither can pass for the
  // expected exit status 1.
  int status = -1;
  std::string output;
};

SoakEnd Soak(const std::string& binary) {
  SoakEnd r;
  const std::string cmd =
      std::string(DENIM_SOURCE_DIR) + "/scripts/soak 2 --binary " + binary + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  // Drains the pipe to its end before pclose, so a script that prints more than the pipe holds is
  // not left blocked.
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
    r.output.append(buf.data(), n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(SoakScript, ABinaryThatPlaysNothingFailsTheSoak) {
  TempDir d;
  struct Case {
    const char* name;
    const char* body;
  };
  // The stubs exit with 0, 0 and 2, yet the test wants 1 each time: the status has to be the
  // script's own verdict, not the stub's code passed through.
  const Case cases[] = {
      {"silent", "exit 0"},
      {"says-no-player", "echo 'the built-in player comes later'; exit 0"},
      {"fails", "echo 'unknown option --autoplay' >&2; exit 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stub = d / c.name;
    test::WriteFile(stub, std::string("#!/bin/sh\n") + c.body + "\n");
    ASSERT_EQ(::chmod(stub.c_str(), 0700), 0);
    const SoakEnd r = Soak(stub);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("soak: the run stopped short"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace denim
