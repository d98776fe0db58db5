#include "cli/batch_conversion.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "browser/engine/apply_pairs.h"
#include "browser/engine/dictionary_reader.h"
#include "browser/engine/pairs.h"
#include "cli/browser_rules.h"
#include "cli/dictionary_argument.h"
#include "cli/dictionary_lines.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "cli/piece_pipeline.h"
#include "common/grow_for_overwrite.h"
#include "common/long_lived_allocations.h"
#include "common/memory_prefault.h"
#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/code_page_codec.h"
#include "platform/file_byte_reader.h"
#include "platform/file_error.h"
#include "platform/huge_page_blocks.h"
#include "platform/stream_decoder.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "replacement/apply_rules.h"

namespace vornel::cli {

namespace {

// A text is converted in pieces that end after a line feed when the dictionaries allow it:
// memory then stays bounded on any input, and output can begin before the input has ended.
// A file of up to kFirstPieceBytes (the usual file) is converted one piece after the other,
// each piece's work shared by both cores: in one piece, or for a dictionary applied over
// chunks (whose working copies grow with the piece) in pieces of equal size up to
// kPieceBytes, since the largest piece sets the peak. A larger input, or one of unknown size,
// converts two pieces side by side, one on each core, while the next is read and the one
// before written (see PiecePipeline); a dictionary applied over chunks then takes pieces of
// kChunkedPieceBytes, so that the two stay within a few megabytes.
constexpr std::size_t kFirstPieceBytes = std::size_t{12} << 20;
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kChunkedPieceBytes = std::size_t{2} << 20;
// Bytes of a legacy code page are decoded into a larger text while both are held: their
// pieces are smaller, so that the two together stay within a small multiple of the input.
constexpr std::size_t kLegacyPieceBytes = std::size_t{2} << 20;
constexpr std::size_t kReadStepBytes = std::size_t{1} << 20;
// The output is held back until it passes this size, so that a run failing early writes
// nothing at all.
constexpr std::size_t kHeldOutputBytes = std::size_t{8} << 20;

// Appends up to count bytes of the input to bytes; returns how many came (0 at its end).
using ReadFn = std::function<std::size_t(std::string& bytes, std::size_t count)>;

// Converts one input piece by piece (see kPieceBytes), or whole when a key holds a line feed.
// decodeFailure turns a reading failure's reason into the error to throw.
// sizeHint: how many bytes the input is expected to hold (0 when unknown), so that each
// piece's buffer is allocated once at its size. It is known for a regular file only, whose
// reads never wait for more input, so that the next piece may be read ahead.
// codes receives the codes of characters with several, which the output then keeps.
template <typename DecodeFailure>
void ConvertInPieces(const ReadFn& read, std::size_t sizeHint,
                     const platform::TextEncoding& encoding, platform::CodePage outputCodePage,
                     const std::string& inputName, DictionaryChain& chain, HeldOutput& output,
                     DecodeFailure decodeFailure, platform::SourceEncodingMemory& codes) {
  platform::StreamDecoder decoder(encoding, &codes);
  const bool cutAtLineFeeds = chain.KeysHoldNoLineFeed();
  const bool legacy = encoding.codePage != platform::CodePage::Utf8;
  const bool usualFile = sizeHint != 0 && sizeHint <= kFirstPieceBytes;
  std::size_t pieceBytes = kPieceBytes;
  if (legacy) {
    pieceBytes = kLegacyPieceBytes;
  } else if (chain.RewritesChunks() && usualFile) {
    const std::size_t pieces = (sizeHint + kPieceBytes - 1) / kPieceBytes;
    pieceBytes = (sizeHint + pieces - 1) / pieces;
  } else if (chain.RewritesChunks()) {
    pieceBytes = kChunkedPieceBytes;
  }
  // A file known to be larger starts with a usual piece too, so that the second core has work
  // as soon as it has been read.
  const std::size_t firstPieceBytes =
      legacy || chain.RewritesChunks() || sizeHint > kFirstPieceBytes ? pieceBytes
                                                                      : kFirstPieceBytes;
  // Each piece is converted and encoded while the next one is read and checked (and two
  // convert side by side), unless the input is a usual file (each piece then converts alone,
  // on both cores); only this thread decodes and writes, in the pieces' order.
  PiecePipeline pipeline(
      [&](std::string&& text, bool alone) {
        chain.Apply(text, alone);
        return EncodeForOutput(std::move(text), outputCodePage, inputName, &codes);
      },
      [&](std::string&& bytes) { output.Add(std::move(bytes)); }, sizeHint != 0);
  std::string rest;           // what followed the last cut, the start of the next piece
  std::size_t readBytes = 0;  // from the input so far
  bool ended = false;
  bool first = true;
  while (!ended) {
    pipeline.MakeRoom();
    std::string text;
    try {
      // The buffer is made only now, when its piece is read, at the size it will fill: of a
      // regular file what is left of it, made ready at once; of a pipe a piece, or for the
      // first piece what comes (it may be all there is).
      const std::size_t wanted = first ? firstPieceBytes : pieceBytes;
      std::size_t room = first ? 0 : wanted;
      if (sizeHint != 0) room = std::min(wanted, sizeHint > readBytes ? sizeHint - readBytes : 0);
      // A buffer of a megabyte or more is made whole huge pages where that adds less than
      // half of one: in small pages every pass over the piece (reading, checking,
      // converting) is several times slower.
      std::size_t bytes = rest.size() + room + 1;
      const std::size_t whole = platform::HugePageBlocks::WholeHugePagesFor(bytes);
      if (bytes >= platform::HugePageBlocks::kMinimumBytes && whole - bytes < (1 << 20)) {
        bytes = whole;
      }
      std::string pending;
      pending.reserve(bytes - 1);
      if (sizeHint != 0) PrefaultForWriting(pending.data(), pending.capacity());
      pending.append(rest);
      std::string().swap(rest);
      // Read a piece's worth, and on while no line feed ends a piece (one long line).
      std::size_t cut = std::string::npos;
      for (std::size_t target = wanted; !ended;) {
        // In steps, so that a buffer is never filled with zeros far ahead of the bytes.
        while (!ended && pending.size() < target) {
          std::size_t step = std::min(target - pending.size(), kReadStepBytes);
          // Within the buffer while it has room (sized by the hint), so that reading up to
          // the end never grows it: a regular file ends with a read of its last byte of room.
          if (pending.capacity() > pending.size()) {
            step = std::min(step, pending.capacity() - pending.size());
          }
          const std::size_t got = read(pending, step);
          readBytes += got;
          ended = got == 0;
        }
        if (ended) break;
        const std::size_t lineFeed = cutAtLineFeeds ? pending.rfind('\n') : std::string::npos;
        if (lineFeed != std::string::npos) {
          cut = lineFeed + 1;
          break;
        }
        target = pending.size() + pieceBytes;
      }
      first = false;
      std::string piece = std::move(pending);
      if (!ended) {
        rest.assign(piece, cut, std::string::npos);
        piece.resize(cut);
      }
      if (piece.empty()) break;
      try {
        text = decoder.Decode(std::move(piece));
      } catch (const platform::DecodeError& error) {
        decodeFailure(platform::DecodeErrorReason(error));
      }
    } catch (...) {
      pipeline.Finish();  // the pieces before the failure are handed on first
      throw;
    }
    if (ended || usualFile) {
      pipeline.AddLast(std::move(text));
    } else {
      pipeline.Add(std::move(text));
    }
  }
  pipeline.Finish();
}

platform::TextEncoding EncodingOf(const std::optional<platform::CodePage>& specific,
                                  const std::optional<platform::CodePage>& general,
                                  const platform::TextEncoding& otherwise) {
  if (specific) return platform::TextEncoding::Exactly(*specific);
  if (general) return platform::TextEncoding::Exactly(*general);
  return otherwise;
}

}  // namespace

std::string EncodeForOutput(std::string&& text, platform::CodePage codePage,
                            const std::string& inputName,
                            const platform::SourceEncodingMemory* codes) {
  // The converted text is UTF-8 already: handed over, not copied.
  if (codePage == platform::CodePage::Utf8) return std::move(text);
  // Written over the text where the code page allows, so that the text and its bytes are not
  // held at once.
  if (const auto failure = platform::EncodeCodePageInPlace(text, codePage, codes)) {
    const platform::EncodeError error(codePage, failure->character, failure->characterIndex);
    throw RunError(inputName + ": " +
                   Text(MessageId::ConvertedTextUnwritable, {platform::EncodeErrorReason(error)}));
  }
  return std::move(text);
}

std::vector<std::string> MixedCodesWarnings(const platform::SourceEncodingMemory& codes,
                                            platform::CodePage outputCodePage,
                                            const std::string& inputName) {
  std::vector<std::string> warnings;
  if (codes.codePage() != outputCodePage) return warnings;
  for (const platform::SourceEncodingMemory::MixedCodes& mixed : codes.Mixed()) {
    warnings.push_back(
        Text(MessageId::InputWarning, {inputName, platform::MixedCodesWarning(mixed)}));
  }
  return warnings;
}

RunEncodings EncodingsFor(const CommandLineOptions& options) {
  RunEncodings encodings;
  encodings.dictionary = EncodingOf(options.dictionaryEncoding, options.encoding,
                                    platform::TextEncoding::ForDictionaries());
  encodings.input =
      EncodingOf(options.fromEncoding, options.encoding, platform::TextEncoding::System());
  encodings.output = options.toEncoding ? options.toEncoding : options.encoding;
  return encodings;
}

std::vector<replacement::Rule<char>> RulesInOrder(const converter::PairList& pairs,
                                                  ConversionOrder order) {
  switch (order) {
    case ConversionOrder::Forward:
      return converter::ForwardRules(pairs);
    case ConversionOrder::Reverse:
      return converter::ReverseRules(pairs);
    case ConversionOrder::Selection:
      return converter::SelectionRules(pairs);
  }
  return {};
}

// The keys and values in UTF-8, two strings a rule, or false when one of them holds a lone
// surrogate, which UTF-8 cannot hold (the conversion then reads back otherwise).
bool RulesInUtf8(const std::vector<replacement::Rule<char16_t>>& rules,
                 std::vector<std::string>& utf8) {
  for (const auto& rule : rules) {
    for (const std::u16string_view units : {rule.from, rule.to}) {
      utf8.push_back(platform::Utf16ToUtf8(units));
      if (platform::Utf8ToUtf16(utf8.back()) != units) return false;
    }
  }
  return true;
}

// Which pair rule n of an order applies: the reverse order takes the last pair first.
std::size_t PairOfRule(std::size_t rule, std::size_t ruleCount, ConversionOrder order) {
  return order == ConversionOrder::Reverse ? ruleCount - 1 - rule : rule;
}

struct DictionaryChain::Link {
  std::filesystem::path path;
  ConversionOrder order = ConversionOrder::Forward;
  bool browserRules = false;
  converter::PairList pairs;
  browser::Pairs browserPairs;
  std::vector<std::size_t> counts;           // per pair, added up over every text
  std::vector<std::size_t> pairLineNumbers;  // for statistics, with the converter's reader
  // The rules are prepared once for all inputs: with many small files, building the key
  // index for each would cost more than converting them.
  std::vector<replacement::Rule<char>> rules;
  std::unique_ptr<replacement::PreparedRules<char>> prepared;
  std::vector<replacement::Rule<char16_t>> browserRuleList;
  std::unique_ptr<replacement::PreparedRules<char16_t>> browserPrepared;
  // The browser's pairs in UTF-8, which `rules` then views.
  std::vector<std::string> browserUtf8;
};

namespace {

// True when a dictionary's pairs and tables, which live as long as the run, are worth a huge
// page of their own (see LongLivedAllocations): they take about 16 bytes of memory per byte of
// the file, and a huge page pays, as for a text's buffers, from half of it on.
bool TablesFillHalfAHugePage(const std::filesystem::path& path) {
  constexpr std::uintmax_t kBytesPerFileByte = 16;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size * kBytesPerFileByte >= platform::HugePageBlocks::kHugePageBytes / 2;
}

}  // namespace

DictionaryChain::DictionaryChain(const CommandLineOptions& options,
                                 const platform::TextEncoding& encoding, bool countReplacements)
    : encoding_(encoding), counting_(countReplacements) {
  links_.resize(options.dictionaries.size());
  for (std::size_t i = 0; i < links_.size(); ++i) {
    Link& link = links_[i];
    link.path = ResolveDictionaryArgument(options.dictionaries[i].argument);
    std::optional<LongLivedAllocations> longLived;
    if (TablesFillHalfAHugePage(link.path)) longLived.emplace();
    link.order = options.dictionaries[i].order;
    link.browserRules = options.browserRules;
    if (link.browserRules) {
      if (auto failure = browser::ReadDictionary(link.path, link.browserPairs, {}, encoding)) {
        throw BrowserDictionaryError(failure->reason);
      }
      link.browserRuleList = browser::RulesOf(link.browserPairs);
      if (RulesInUtf8(link.browserRuleList, link.browserUtf8)) {
        // On well-formed text, pairs of well-formed UTF-16 match the same characters as their
        // UTF-8 forms do, so the text is converted as it is, without a round trip to UTF-16.
        for (std::size_t k = 0; k < link.browserUtf8.size(); k += 2) {
          link.rules.push_back({link.browserUtf8[k], link.browserUtf8[k + 1]});
        }
        link.prepared = std::make_unique<replacement::PreparedRules<char>>(link.rules);
      } else {
        link.browserUtf8.clear();
        link.browserPrepared =
            std::make_unique<replacement::PreparedRules<char16_t>>(link.browserRuleList);
      }
    } else {
      converter::LoadDictionary(link.pairs, link.path, encoding, link.pairLineNumbers);
      link.rules = RulesInOrder(link.pairs, link.order);
      link.prepared = std::make_unique<replacement::PreparedRules<char>>(link.rules);
    }
    const auto note = [&](const auto& prepared) {
      keysHoldNoLineFeed_ = keysHoldNoLineFeed_ && prepared.KeysHoldNoLineFeed();
      rewritesChunks_ = rewritesChunks_ || prepared.RewritesChunks();
    };
    if (link.prepared) {
      note(*link.prepared);
    } else {
      note(*link.browserPrepared);
    }
  }
}

DictionaryChain::~DictionaryChain() = default;

void DictionaryChain::Apply(std::string& text, bool mayUseSecondThread) {
  for (Link& link : links_) {
    std::vector<std::size_t> ruleCounts;
    replacement::EngineOptions options;
    options.replacementCounts = counting_ ? &ruleCounts : nullptr;
    options.useSecondThread = mayUseSecondThread;
    if (link.browserPrepared) {
      std::u16string html = platform::Utf8ToUtf16(text);
      replacement::ApplyRules(html, *link.browserPrepared, nullptr, options);
      text = platform::Utf16ToUtf8(html);
    } else {
      replacement::ApplyRules(text, *link.prepared, nullptr, options);
    }
    if (!counting_) continue;
    const std::lock_guard lock(countsMutex_);
    const std::size_t ruleCount = ruleCounts.size();
    link.counts.resize(ruleCount, 0);
    const ConversionOrder order = link.browserRules ? ConversionOrder::Forward : link.order;
    for (std::size_t rule = 0; rule < ruleCount; ++rule) {
      link.counts[PairOfRule(rule, ruleCount, order)] += ruleCounts[rule];
    }
  }
}

std::string DictionaryChain::StatisticsText() const {
  std::string text;
  std::size_t total = 0;
  for (const Link& link : links_) {
    if (link.counts.empty()) continue;
    // Each pair's line, key and value: from the loader itself for the converter's rules; the
    // browser's reader keeps no line numbers, so its file is read again by the same rules.
    std::vector<std::size_t> numbers;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    if (link.browserRules) {
      const DictionaryFileLines lines =
          ReadDictionaryFileLines(link.path, DictionaryRules::Browser, encoding_);
      for (const DictionaryFileLine& line : lines) {
        if (line.kind != DictionaryFileLine::Kind::Pair) continue;
        numbers.push_back(line.number);
        keys.push_back(line.key);
        values.push_back(line.value);
      }
    }
    for (std::size_t i = 0; i < link.counts.size(); ++i) {
      if (link.counts[i] == 0) continue;
      total += link.counts[i];
      std::string number = "?";
      std::string key;
      std::string value;
      if (!link.browserRules && i < link.pairLineNumbers.size()) {
        number = std::to_string(link.pairLineNumbers[i]);
        key = link.pairs.Keys[i];
        value = link.pairs.Values[i];
      } else if (link.browserRules && i < numbers.size()) {
        number = std::to_string(numbers[i]);
        key = keys[i];
        value = values[i];
      }
      text += Text(MessageId::StatsPair, {link.path.string(), number, VisibleText(key),
                                          VisibleText(value), std::to_string(link.counts[i])});
      text += "\n";
    }
  }
  text += Text(MessageId::StatsTotal, {std::to_string(total)});
  text += "\n";
  return text;
}

void ConvertInputs(const CommandLineOptions& options, std::istream& standardInput,
                   const HeldOutput::WriteFn& write, std::string* statistics,
                   const WarningFn& warn) {
  const RunEncodings encodings = EncodingsFor(options);
  DictionaryChain chain(options, encodings.dictionary, statistics != nullptr);
  const platform::CodePage outputCodePage = encodings.output.value_or(platform::SystemCodePage());

  std::vector<std::string> inputs = options.inputFiles;
  if (inputs.empty()) inputs.emplace_back("-");

  // An output file is written through a temporary file that a failed run removes: its bytes
  // need not be held back, which would keep them in memory.
  HeldOutput output(write, options.outputFile ? 0 : kHeldOutputBytes);
  for (const std::string& input : inputs) {
    platform::SourceEncodingMemory codes;
    if (input == "-") {
      const ReadFn read = [&](std::string& bytes, std::size_t count) {
        const std::size_t start = bytes.size();
        GrowForOverwrite(bytes, start + count);
        standardInput.read(bytes.data() + start, static_cast<std::streamsize>(count));
        bytes.resize(start + static_cast<std::size_t>(standardInput.gcount()));
        if (standardInput.bad()) {
          throw RunError(Text(MessageId::StandardInput) + ": " + Text(MessageId::ReadFailed));
        }
        return bytes.size() - start;
      };
      const std::streamsize available = standardInput.rdbuf()->in_avail();
      ConvertInPieces(
          read, available > 0 ? static_cast<std::size_t>(available) : 0, encodings.input,
          outputCodePage, Text(MessageId::StandardInput), chain, output,
          [](const std::string& reason) {
            throw RunError(Text(MessageId::StandardInput) + ": " + reason);
          },
          codes);
    } else {
      platform::FileByteReader reader(input);
      const ReadFn read = [&](std::string& bytes, std::size_t count) {
        return reader.ReadInto(bytes, count);
      };
      ConvertInPieces(
          read, reader.SizeHint().value_or(0), encodings.input, outputCodePage, input, chain,
          output, [&](const std::string& reason) { throw platform::FileError(input, reason); },
          codes);
    }
    const std::string name = input == "-" ? Text(MessageId::StandardInput) : input;
    for (const std::string& warning : MixedCodesWarnings(codes, outputCodePage, name)) {
      if (warn) warn(warning);
    }
  }
  output.Finish();
  if (statistics != nullptr) *statistics = chain.StatisticsText();
}

}  // namespace vornel::cli
