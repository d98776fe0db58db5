#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/held_output.h"
#include "converter/engine/pair_list.h"
#include "platform/code_page.h"
#include "platform/source_encoding_memory.h"
#include "replacement/rule.h"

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

// Receives a warning about an input (a complete line without the program's name).
using WarningFn = std::function<void(const std::string& warning)>;

// The converted text (UTF-8) as bytes of the code page, the characters that codes holds (the
// input's reading) with the codes they were read from. Throws RunError naming the input and
// the first character the code page cannot hold.
std::string EncodeForOutput(std::string&& text, platform::CodePage codePage,
                            const std::string& inputName,
                            const platform::SourceEncodingMemory* codes = nullptr);

// The warnings for an input whose characters were read from two codes each, when they are
// written back in that code page: "NAME: warning: ...", one per character.
std::vector<std::string> MixedCodesWarnings(const platform::SourceEncodingMemory& codes,
                                            platform::CodePage outputCodePage,
                                            const std::string& inputName);

// The rules one of the three orders applies (pointing into pairs).
std::vector<replacement::Rule<char>> RulesInOrder(const converter::PairList& pairs,
                                                  ConversionOrder order);

// The dictionaries of a run, loaded once and applied one after another to each text.
class DictionaryChain {
 public:
  // Loads every dictionary of the options (with the browser's reader for --browser-rules).
  // Throws platform::FileError or RunError (a browser dictionary the browser would stop at)
  // when one cannot be read. With countReplacements, Apply adds up each pair's replacements.
  DictionaryChain(const CommandLineOptions& options, const platform::TextEncoding& encoding,
                  bool countReplacements);
  ~DictionaryChain();
  DictionaryChain(const DictionaryChain&) = delete;
  DictionaryChain& operator=(const DictionaryChain&) = delete;

  // Converts one decoded text through every dictionary in order. Two texts may be converted
  // at once on two threads; mayUseSecondThread false keeps the work of one on its thread.
  void Apply(std::string& text, bool mayUseSecondThread = true);

  // True when no key of any dictionary holds a line feed: a text can then be converted in
  // pieces cut after line feeds, with the same result as converted whole.
  bool KeysHoldNoLineFeed() const { return keysHoldNoLineFeed_; }
  // True when some dictionary is applied rule by rule over chunks of the text, which holds
  // copies of the chunks it changes: such a text is better converted in smaller pieces.
  bool RewritesChunks() const { return rewritesChunks_; }

  // The statistics lines for --stats: for each pair that replaced anything,
  // "FILE:LINE: KEY -> VALUE: COUNT", then the total (in the process's language).
  std::string StatisticsText() const;

 private:
  struct Link;
  std::vector<Link> links_;
  std::mutex countsMutex_;  // the counts of texts converted at once are added one at a time
  platform::TextEncoding encoding_;
  bool counting_;
  bool keysHoldNoLineFeed_ = true;
  bool rewritesChunks_ = false;
};

// Loads the dictionaries, then reads each input file (standard input when there are none, or
// for "-"), converts each on its own and passes the encoded result to write, in order. When
// no key holds a line feed, an input is read and converted in pieces that end after a line
// feed, so that memory stays bounded on any input; the first 8 MiB of output are held back,
// so that a run failing early writes nothing, and write gets the rest as it comes. Throws
// platform::FileError when a dictionary or an input cannot be read, RunError when standard
// input cannot be read or decoded or a converted character cannot be encoded. With --stats,
// statistics receives the statistics text. warn receives each warning about an input (a
// character read from two codes, see MixedCodesWarnings).
void ConvertInputs(const CommandLineOptions& options, std::istream& standardInput,
                   const HeldOutput::WriteFn& write, std::string* statistics = nullptr,
                   const WarningFn& warn = nullptr);

}  // namespace vornel::cli
