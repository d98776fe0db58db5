#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_conversion.h"
#include "cli/messages.h"
#include "cli/vornel_command.h"
#include "platform/standard_streams.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
  using namespace vornel;
  const platform::ClosedStandardDescriptors closed = platform::ReopenClosedStandardDescriptors();
  // A filter reads pipes and devices as files (vornel dict <(command)); waiting for a
  // writer is what a user of the command line expects.
  platform::AllowReadingSpecialFiles(true);
  // Standard input and output through the descriptors themselves, so that a read or write
  // error (a folder as input, a closed descriptor, a full disk) reaches the run with its
  // reason instead of looking like an empty input or a quiet success.
  platform::DescriptorInputBuffer inputBuffer(
      STDIN_FILENO, cli::Text(cli::MessageId::StandardInput), closed.input);
  platform::DescriptorOutputBuffer outputBuffer(
      STDOUT_FILENO, cli::Text(cli::MessageId::StandardOutput), closed.output);
  std::istream input(&inputBuffer);
  std::ostream output(&outputBuffer);
  input.exceptions(std::ios::badbit);
  output.exceptions(std::ios::badbit);

  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return cli::RunVornel(arguments, input, output, std::cerr);
}
