#pragma once

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "batch/batch_conversion.h"
#include "cli/command_line.h"
#include "platform/code_page.h"

namespace vornel::cli {

// A failed run that is not a platform::FileError. The message is complete and names the
// input (or character) and the reason.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The code pages of one run: --dictionary-encoding, --from-encoding and --to-encoding, each
// falling back to --encoding and then to the system's (with its CP932 fallback for reading).
struct RunEncodings {
  platform::TextEncoding dictionary;
  platform::TextEncoding input;
  // Empty when neither --to-encoding nor --encoding was given: the system code page, or
  // with --in-place the code page each file was read in.
  std::optional<platform::CodePage> output;
};
RunEncodings EncodingsFor(const CommandLineOptions& options);

// The dictionary chain the options name, dictionary arguments resolved as vornel does
// (see ResolveDictionaryArgument), read in the code page of encodings.
batch::ChainOptions ChainOptionsFor(const CommandLineOptions& options,
                                    const RunEncodings& encodings, bool countReplacements);

// Loads the chain of the options. Throws platform::FileError or RunError (a browser dictionary
// the browser would stop at), worded for vornel's messages.
std::unique_ptr<batch::DictionaryChain> LoadChain(const CommandLineOptions& options,
                                                  const RunEncodings& encodings,
                                                  bool countReplacements);

// The message vornel prints for a failed batch conversion, in the process's language.
std::string MessageFor(const batch::ConversionError& error);

// The statistics lines for --stats: for each pair that replaced anything,
// "FILE:LINE: KEY -> VALUE: COUNT", then the total (in the process's language).
std::string StatisticsText(const batch::DictionaryChain& chain, const CommandLineOptions& options,
                           const platform::TextEncoding& dictionaryEncoding);

// What --explain and --stats print after a run: the plans, then the statistics.
std::string ReportText(const batch::DictionaryChain& chain, const CommandLineOptions& options,
                       const platform::TextEncoding& dictionaryEncoding);

// Loads the dictionaries, then reads each input file (standard input when there are none, or
// for "-"), converts each on its own (see batch::ConvertInPieces) and passes the encoded
// result to write, in order; the first 8 MiB of output are held back, so that a run failing
// early writes nothing, and write gets the rest as it comes. Throws platform::FileError when
// a dictionary or an input cannot be read, RunError when standard input cannot be read or
// decoded or a converted character cannot be encoded. With --stats or --explain, statistics
// receives ReportText.
void ConvertInputs(const CommandLineOptions& options, std::istream& standardInput,
                   const batch::HeldOutput::WriteFn& write, std::string* statistics = nullptr);

}  // namespace vornel::cli
