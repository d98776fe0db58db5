/*
 * Runs one command-line conversion. ConvertInputs picks the three code pages with EncodingsFor and
 * loads the dictionary chain through LoadChain, which builds its settings with ChainOptionsFor. It
 * then feeds every input through the chain, in order, into held-back output. Only after all inputs
 * succeed does it build ReportText from that same chain, whose replacement counts StatisticsText
 * reads. Batch ConversionErrors are rethrown as RunError or BrowserDictionaryError, worded by
 * MessageFor; other exceptions pass through unchanged.
 */
#include "cli/batch_conversion.h"

#include <memory>
#include <vector>

#include "cli/browser_rules.h"
#include "cli/dictionary_argument.h"
#include "cli/dictionary_lines.h"
#include "cli/locale_text.h"
#include "cli/messages.h"

namespace vornel::cli {

namespace {

// The output is held back until it passes this size, so that a run failing early writes
// nothing at all.
constexpr std::size_t kHeldOutputBytes = std::size_t{8} << 20;

// The option for this part wins over --encoding, and the system encoding is used only when neither
// was given. Example: with only --encoding given, the input gets Exactly of that page.
platform::TextEncoding EncodingOf(const std::optional<platform::CodePage>& specific,
                                  const std::optional<platform::CodePage>& general) {
  if (specific) return platform::TextEncoding::Exactly(*specific);
  if (general) return platform::TextEncoding::Exactly(*general);
  return platform::TextEncoding::System();
}

}  // namespace

RunEncodings EncodingsFor(const CommandLineOptions& options) {
  RunEncodings encodings;
  encodings.dictionary = EncodingOf(options.dictionaryEncoding, options.encoding);
  encodings.input = EncodingOf(options.fromEncoding, options.encoding);
  // The output page is kept as an optional rather than resolved here, so that "nothing given"
  // stays distinct from an explicit page; ConvertInputs substitutes the system code page.
  encodings.output = options.toEncoding ? options.toEncoding : options.encoding;
  return encodings;
}

// A browser dictionary reason already names its file, so it is returned alone; every other kind is
// prefixed with the input's name.
std::string MessageFor(const batch::ConversionError& error) {
  using Kind = batch::ConversionError::Kind;
  switch (error.kind()) {
    case Kind::BrowserDictionary:
      return error.reason();
    case Kind::InputUnreadable:
      return error.input() + ": " + Text(MessageId::ReadFailed);
    case Kind::InputUndecodable:
      return error.input() + ": " + error.reason();
    case Kind::OutputUnencodable:
      return error.input() + ": " + Text(MessageId::ConvertedTextUnwritable, {error.reason()});
  }
  // Any kind not handled above falls back to the exception's own what() text.
  return error.what();
}

batch::ChainOptions ChainOptionsFor(const CommandLineOptions& options,
                                    const RunEncodings& encodings, bool countReplacements) {
  batch::ChainOptions chain;
  for (const DictionaryChoice& choice : options.dictionaries) {
    chain.dictionaries.push_back({choice.argument, choice.order});
  }
  chain.browserRules = options.browserRules;
  chain.encoding = encodings.dictionary;
  chain.countReplacements = countReplacements;
  chain.explain = options.explain;
  // The chain receives the resolver as a function, so its dictionary arguments are turned into
  // paths by the same rules as ResolveDictionaryArgument.
  chain.resolve = [](const std::string& argument) { return ResolveDictionaryArgument(argument); };
  return chain;
}

std::unique_ptr<batch::DictionaryChain> LoadChain(const CommandLineOptions& options,
                                                  const RunEncodings& encodings,
                                                  bool countReplacements) {
  // Only batch ConversionErrors are rewrapped; a platform::FileError from reading a dictionary
  // propagates as it is.
  try {
    return std::make_unique<batch::DictionaryChain>(
        ChainOptionsFor(options, encodings, countReplacements));
  } catch (const batch::ConversionError& error) {
    throw BrowserDictionaryError(MessageFor(error));
  }
}

std::string StatisticsText(const batch::DictionaryChain& chain, const CommandLineOptions& options,
                           const platform::TextEncoding& dictionaryEncoding) {
  std::string text;
  std::size_t total = 0;
  // The browser's reader keeps no line numbers, so each of its files is read again by the
  // same rules for the pairs' lines, keys and values.
  std::size_t linesOf = SIZE_MAX;
  std::vector<const DictionaryFileLine*> pairLines;
  DictionaryFileLines lines;
  for (const batch::PairCount& count : chain.ReplacementCounts()) {
    total += count.count;
    // A line of 0 means the chain knows no line for the pair, and "?" is printed instead.
    std::string number = count.line != 0 ? std::to_string(count.line) : "?";
    std::string key = count.key;
    std::string value = count.value;
    if (options.browserRules) {
      // Only the last dictionary read is cached, so its file is read again whenever the counts
      // switch to another dictionary index.
      if (linesOf != count.dictionary) {
        linesOf = count.dictionary;
        lines = ReadDictionaryFileLines(count.path, DictionaryRules::Browser, dictionaryEncoding);
        pairLines.clear();
        for (const DictionaryFileLine& line : lines) {
          // These pointers stay valid because lines is reassigned only together with clearing
          // pairLines.
          if (line.kind == DictionaryFileLine::Kind::Pair) pairLines.push_back(&line);
        }
      }
      // count.pair indexes the file's pair lines in order; for example, pair 2 takes the number,
      // key and value of the third Pair line. An out-of-range index keeps the chain's own values.
      if (count.pair < pairLines.size()) {
        number = std::to_string(pairLines[count.pair]->number);
        key = pairLines[count.pair]->key;
        value = pairLines[count.pair]->value;
      }
    }
    text += Text(MessageId::StatsPair, {count.path.string(), number, VisibleText(key),
                                        VisibleText(value), std::to_string(count.count)});
    text += "\n";
  }
  text += Text(MessageId::StatsTotal, {std::to_string(total)});
  text += "\n";
  return text;
}

std::string ReportText(const batch::DictionaryChain& chain, const CommandLineOptions& options,
                       const platform::TextEncoding& dictionaryEncoding) {
  std::string text;
  // The plans come before the statistics when both are asked for.
  if (options.explain) text += chain.PlanDescription();
  if (options.stats) text += StatisticsText(chain, options, dictionaryEncoding);
  return text;
}

void ConvertInputs(const CommandLineOptions& options, std::istream& standardInput,
                   const batch::HeldOutput::WriteFn& write, std::string* statistics) {
  const RunEncodings encodings = EncodingsFor(options);
  const std::unique_ptr<batch::DictionaryChain> chain =
      LoadChain(options, encodings, options.stats);
  batch::StreamSettings settings;
  settings.input = encodings.input;
  // Without --to-encoding or --encoding, the output uses the system code page.
  settings.output = encodings.output.value_or(platform::SystemCodePage());

  std::vector<std::string> inputs = options.inputFiles;
  // With no input files, a single "-" converts standard input.
  if (inputs.empty()) inputs.emplace_back("-");

  // An output file is written through a temporary file that a failed run removes: its bytes
  // need not be held back, which would keep them in memory.
  batch::HeldOutput output(write, options.outputFile ? 0 : kHeldOutputBytes);
  try {
    for (const std::string& input : inputs) {
      if (input == "-") {
        batch::ConvertStream(standardInput, Text(MessageId::StandardInput), settings, *chain,
                             output);
      } else {
        batch::ConvertFile(input, settings, *chain, output);
      }
    }
  } catch (const batch::ConversionError& error) {
    // Input failures become RunError with MessageFor's wording; inputs after the failing one are
    // not converted.
    throw RunError(MessageFor(error));
  }
  // Finish is reached only when every input converted; an exception skips it.
  output.Finish();
  // The report is built after conversion because the replacement counts come from this run of the
  // chain.
  if (statistics != nullptr) *statistics = ReportText(*chain, options, encodings.dictionary);
}

}  // namespace vornel::cli
