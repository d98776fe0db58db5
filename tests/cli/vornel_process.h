#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vornel::test_support {

// The user and group id of nobody, for runs that root's rights would let through.
inline constexpr unsigned kNobody = 65534;

// How the vornel binary is started.
struct VornelRun {
  std::filesystem::path workingDirectory;
  std::string standardInput;
  // LC_ALL for the child; decides the system code page.
  std::string locale = "C.UTF-8";
  // Standard output goes here instead of being captured (e.g. "/dev/full").
  std::optional<std::filesystem::path> standardOutputFile;
  // "NAME=value" entries that replace the test's own variables of those names (e.g. LOCPATH
  // for a locale built by a test).
  std::vector<std::string> environment;
  // Run as this user and group (from root), e.g. to meet file permissions that root would
  // pass by; program then names a copy of the binary that user may run.
  std::optional<unsigned> user;
  std::optional<std::filesystem::path> program;
};

struct VornelOutcome {
  int exitStatus = -1;  // 128 + signal number when the process was killed
  std::string standardOutput;
  std::string standardError;
};

// Empty when the locale is installed; else a message saying so and how to install it, for a
// test that needs the locale to fail with.
std::string MissingLocale(const std::string& locale);

// Runs the vornel binary built with the tests, with the arguments, and waits for it.
VornelOutcome RunVornelBinary(const std::vector<std::string>& arguments, const VornelRun& run);

}  // namespace vornel::test_support
