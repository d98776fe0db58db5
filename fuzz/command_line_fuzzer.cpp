// The command-line parser on any arguments: it returns options or a message, never both or
// neither, and what it accepts is consistent with itself.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  fuzz::FuzzInput input(data, size);
  std::vector<std::string> arguments;
  for (int i = 0; i < 32; ++i) {
    const std::string_view argument = input.Until('\0');
    if (argument.empty() && i > 0) break;
    arguments.emplace_back(argument);
  }
  const cli::ParsedCommandLine parsed = cli::ParseCommandLine(arguments);
  if (parsed.options.has_value() == !parsed.error.empty()) {
    fuzz::Fail("options and a message together, or neither");
  }
  if (!parsed.options) return 0;
  const cli::CommandLineOptions& options = *parsed.options;
  if (options.command == cli::Command::Convert || options.command == cli::Command::Check) {
    // At least one argument names a dictionary (the first that is not an option, or -d).
    if (options.dictionaries.empty()) fuzz::Fail("no dictionary");
    if (options.inputFiles.size() + 1 > arguments.size()) fuzz::Fail("more files than arguments");
  } else if (arguments.size() != 1) {
    fuzz::Fail("a standalone command with other arguments");
  }
  if (options.outputFile && options.outputFile->empty()) fuzz::Fail("an empty output name");
  // Parsing again gives the same result.
  const cli::ParsedCommandLine again = cli::ParseCommandLine(arguments);
  if (!again.options || again.options->dictionaries != options.dictionaries ||
      again.options->inputFiles != options.inputFiles) {
    fuzz::Fail("parsing is not repeatable");
  }
  return 0;
}
