#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_conversion.h"
#include "cli/vornel_command.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  using namespace vornel;
  const platform::ClosedStandardDescriptors closed = platform::ReopenClosedStandardDescriptors();
  // Standard input and output through the descriptors themselves, so that a read or write
  // error (a folder as input, a closed descriptor, a full disk) reaches the run with its
  // reason instead of looking like an empty input or a quiet success.
  platform::DescriptorInputBuffer inputBuffer(STDIN_FILENO, cli::kStandardInputName, closed.input);
  platform::DescriptorOutputBuffer outputBuffer(STDOUT_FILENO, cli::kStandardOutputName,
                                                closed.output);
  std::istream input(&inputBuffer);
  std::ostream output(&outputBuffer);
  input.exceptions(std::ios::badbit);
  output.exceptions(std::ios::badbit);

  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return cli::RunVornel(arguments, input, output, std::cerr);
}
