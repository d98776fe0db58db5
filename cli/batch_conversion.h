#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "cli/command_line.h"
#include "converter/engine/pair_list.h"
#include "platform/code_page.h"

namespace vornel::cli {

// A failed run that is not a platform::FileError. The message is complete and names the
// input (or character) and the reason.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How standard input is named in messages.
inline constexpr const char* kStandardInputName = "標準入力";
inline constexpr const char* kStandardOutputName = "標準出力";

// The encoding the options ask for: exactly --encoding's code page, else the system's.
platform::TextEncoding EncodingFor(const CommandLineOptions& options);

// Converts the text in place by one of the three orders.
void ConvertInOrder(std::string& text, const converter::PairList& pairs, ConversionOrder order);

// Loads the dictionary, then reads each input file whole (standard input when there are
// none, or for "-"), converts each on its own and encodes it for output. Returns the bytes
// of all outputs in order; writes nothing itself. Throws platform::FileError when the
// dictionary or an input cannot be read, RunError when standard input cannot be read or
// decoded or a converted character cannot be encoded.
std::string ConvertInputs(const CommandLineOptions& options, std::istream& standardInput);

}  // namespace vornel::cli
