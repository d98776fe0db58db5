/*
 * Loads dictionaries, prepares their pairs as replacement rules and runs chains of them over a
 * buffer, a stream or a file, reporting each problem as a thrown Failure. Dictionary::FromBytes
 * decodes a dictionary under the converter's or the browser's rules into pairs_ and the engine's
 * own lists, and PreparedFor builds the rules of one order from those lists on first use. A Chain
 * prepares every link when it is built, and Apply runs the links one after another on UTF-8 text,
 * adding each rule's replacements to its pair's counter. ConvertStream reads pieces, decodes them
 * with one stream decoder and hands them to a PiecePipeline whose first callback converts and
 * encodes and whose second writes; ConvertFile feeds it from a file.
 */
#include "libvornel/engine_link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "batch/piece_pipeline.h"
#include "browser/engine/apply_pairs.h"
#include "browser/engine/dictionary_reader.h"
#include "browser/engine/pairs.h"
#include "cli/dictionary_argument.h"
#include "cli/messages.h"
#include "common/memory_prefault.h"
#include "common/usable_cores.h"
#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "converter/engine/pair_list.h"
#include "platform/code_page_codec.h"
#include "platform/file_byte_reader.h"
#include "platform/file_error.h"
#include "platform/message_language.h"
#include "platform/output_file.h"
#include "platform/stream_decoder.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "replacement/apply_rules.h"
#include "replacement/prepared_rules.h"

namespace vornel::library {

namespace {

// Pieces of a stream: cut after a line feed once this many bytes have come (a longer line is
// kept whole), so that memory stays a few pieces on any input.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
// Each call of the read function asks for at most this much, so filling a 4 MiB piece takes four
// calls or more.
constexpr std::size_t kReadStepBytes = std::size_t{1} << 20;
// A converter dictionary ends at its first 0x1A byte, as a text-mode file does; the bytes after it
// are never decoded.
constexpr char kEndOfFile = '\x1A';

Failure FromFileError(const platform::FileError& error) {
  return Failure(FailureKind::File, error.file().string() + ": " + error.reason(),
                 error.file().string());
}

// The failure keeps the decoder's byte offset and puts the dictionary's or input's name in front
// of the reason.
Failure FromDecodeError(const platform::DecodeError& error, const std::string& name) {
  return Failure(FailureKind::Unreadable, name + ": " + platform::DecodeErrorReason(error), name, 0,
                 static_cast<std::int64_t>(error.byteOffset()));
}

// The keys and values in UTF-8, or nothing when one holds a lone surrogate, which UTF-8
// cannot hold (such a dictionary converts through UTF-16).
std::optional<std::vector<std::string>> RulesInUtf8(
    const std::vector<replacement::Rule<char16_t>>& rules) {
  // The strings go in twos, key then value, so an even entry k is a key and k + 1 is its value.
  // Any key or value that does not come back unchanged from UTF-8 to UTF-16 keeps the whole
  // dictionary in UTF-16.
  std::vector<std::string> utf8;
  utf8.reserve(rules.size() * 2);
  for (const auto& rule : rules) {
    for (const std::u16string_view units : {rule.from, rule.to}) {
      utf8.push_back(platform::Utf16ToUtf8(units));
      if (platform::Utf8ToUtf16(utf8.back()) != units) return std::nullopt;
    }
  }
  return utf8;
}

}  // namespace

// The language is set once per process, English or else Japanese; any later call keeps what the
// first one chose.
void ChooseMessageLanguage() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::SetMessageLanguage(cli::ProcessLanguage() == cli::Language::English
                                     ? platform::MessageLanguage::English
                                     : platform::MessageLanguage::Japanese);
  });
}

// No name means the system's encoding; a known name means that code page exactly, with no
// fallback; any other name throws an Argument failure that names it.
platform::TextEncoding ReadingEncoding(const char* name) {
  if (name == nullptr) return platform::TextEncoding::System();
  if (const auto codePage = platform::CodePageFromName(name)) {
    return platform::TextEncoding::Exactly(*codePage);
  }
  throw Failure(FailureKind::Argument,
                platform::Localized(std::string("不明な文字コードです: ") + name,
                                    std::string("unknown encoding: ") + name));
}

platform::CodePage WritingCodePage(const char* name) {
  if (name == nullptr) return platform::SystemCodePage();
  return ReadingEncoding(name).codePage;
}

// What a dictionary holds besides its pairs: the engine's own lists, which the prepared
// rules point into.
struct Dictionary::Tables {
  converter::PairList converterPairs;
  browser::Pairs browserPairs;
};

// Exactly one of utf8 and utf16 is set: converter dictionaries, and browser dictionaries whose
// pairs survive UTF-8, get utf8, the others utf16. Chain picks its path by which of the two is
// set.
struct Dictionary::Prepared {
  std::vector<replacement::Rule<char>> rules;
  std::unique_ptr<replacement::PreparedRules<char>> utf8;
  // The browser's pairs: their UTF-8 forms, which rules views, or when one cannot be
  // UTF-8 the UTF-16 rules.
  std::vector<std::string> browserUtf8;
  std::vector<replacement::Rule<char16_t>> wideRules;
  std::unique_ptr<replacement::PreparedRules<char16_t>> utf16;
};

Dictionary::Dictionary(std::string name, Rules rules)
    : name_(std::move(name)), rules_(rules), tables_(std::make_unique<Tables>()) {}

Dictionary::~Dictionary() = default;

// Resolution errors become NotFound failures. A resolved path that does not exist also gives
// NotFound, with the ENOENT reason; the error_code form of exists makes a failed check count as
// missing instead of throwing. A read error stays a File failure.
std::shared_ptr<const Dictionary> Dictionary::Open(std::string_view nameOrPath, Rules rules,
                                                   const platform::TextEncoding& encoding) {
  std::filesystem::path path;
  try {
    path = cli::ResolveDictionaryArgument(nameOrPath);
  } catch (const platform::FileError& error) {
    Failure failure = FromFileError(error);
    failure.kind = FailureKind::NotFound;
    throw failure;
  }
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    const platform::FileError error = platform::FileError::FromErrno(path, ENOENT);
    throw Failure(FailureKind::NotFound, path.string() + ": " + error.reason(), path.string());
  }
  std::string bytes;
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::FileError& error) {
    throw FromFileError(error);
  }
  return FromBytes(std::move(bytes), path.string(), rules, encoding);
}

// Converter rules cut the bytes at the first 0x1A and decode to UTF-8; browser rules decode
// everything to UTF-16. A decode error becomes an Unreadable failure under the dictionary's name.
std::shared_ptr<const Dictionary> Dictionary::FromBytes(std::string bytes, std::string name,
                                                        Rules rules,
                                                        const platform::TextEncoding& encoding) {
  std::shared_ptr<Dictionary> dictionary(new Dictionary(std::move(name), rules));
  try {
    if (rules == Rules::Converter) {
      // Text mode: 0x1A ends the file.
      const std::size_t end = bytes.find(kEndOfFile);
      if (end != std::string::npos) bytes.resize(end);
      dictionary->ReadConverterRules(platform::DecodeText(bytes, encoding));
    } else {
      dictionary->ReadBrowserRules(platform::DecodeTextToUtf16(bytes, encoding));
    }
  } catch (const platform::DecodeError& error) {
    throw FromDecodeError(error, dictionary->name_);
  }
  return dictionary;
}

// Line numbers count from 1 over every line, skipped ones too. Keys and Values grow together by
// kGrowthStep whenever Count reaches their size, so their size can exceed Count, and the entries
// from Count on are empty strings.
void Dictionary::ReadConverterRules(std::string_view text) {
  const std::vector<std::string_view> lines = platform::SplitTextModeLines(text);
  converter::PairList& list = tables_->converterPairs;
  list.Keys.reserve(std::max<std::size_t>(lines.size(), converter::PairList::kInitialCapacity));
  list.Values.reserve(list.Keys.capacity());
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    converter::DictionaryLine parsed = converter::ParseDictionaryLine(lines[number - 1]);
    if (!parsed.isPair) continue;
    pairs_.push_back({parsed.key, parsed.value, number});
    const auto index = static_cast<std::size_t>(list.Count);
    if (index >= list.Keys.size()) {
      list.Keys.resize(index + converter::PairList::kGrowthStep);
      list.Values.resize(index + converter::PairList::kGrowthStep);
    }
    list.Keys[index] = std::move(parsed.key);
    list.Values[index] = std::move(parsed.value);
    ++list.Count;
  }
}

// Comment lines are skipped but still counted, so number counts every line that
// SplitDictionaryLines yields. A line with neither SPACE nor TAB stops the reading with a
// Dictionary failure for that line.
void Dictionary::ReadBrowserRules(std::u16string_view text) {
  browser::Pairs& list = tables_->browserPairs;
  std::size_t number = 0;
  for (const std::u16string_view line : browser::SplitDictionaryLines(text)) {
    ++number;
    browser::DictionaryLine parsed = browser::ParseDictionaryLine(line);
    if (parsed.kind == browser::DictionaryLine::Kind::Comment) continue;
    if (parsed.kind == browser::DictionaryLine::Kind::NoSeparator) {
      const std::string where = name_ + ": " + std::to_string(number);
      throw Failure(FailureKind::Dictionary,
                    platform::Localized(where + " 行目に区切りの空白もタブもありません" +
                                            (line.empty() ? "(空の行です)。" : "。"),
                                        name_ + ":" + std::to_string(number) +
                                            ": the line has neither a SPACE nor a TAB" +
                                            (line.empty() ? " (it is empty)" : "")),
                    name_, number);
    }
    pairs_.push_back(
        {platform::Utf16ToUtf8(parsed.key), platform::Utf16ToUtf8(parsed.value), number});
    list.Keys.push_back(std::move(parsed.key));
    list.Values.push_back(std::move(parsed.value));
    ++list.Count;
  }
}

// There is one slot and one once_flag for each Order value. The first caller for an order builds
// its rules, callers at the same time wait, and every later call returns the same object, which
// lives as long as the Dictionary.
const Dictionary::Prepared& Dictionary::PreparedFor(Order order) const {
  const auto slot = static_cast<std::size_t>(order);
  std::call_once(preparedOnce_[slot], [&] {
    auto prepared = std::make_unique<Prepared>();
    if (rules_ == Rules::Converter) {
      const converter::PairList& list = tables_->converterPairs;
      // The engine fuzzer checks Forward as keys replaced by values in listed order, Reverse as
      // values replaced by keys from the last pair to the first, and Selection as values replaced
      // by keys in listed order.
      prepared->rules = order == Order::Forward   ? converter::ForwardRules(list)
                        : order == Order::Reverse ? converter::ReverseRules(list)
                                                  : converter::SelectionRules(list);
      prepared->utf8 = std::make_unique<replacement::PreparedRules<char>>(prepared->rules);
    } else {
      prepared->wideRules = browser::RulesOf(tables_->browserPairs);
      if (auto utf8 = RulesInUtf8(prepared->wideRules)) {
        // On well-formed text, pairs of well-formed UTF-16 match the same characters as
        // their UTF-8 forms do: the text converts as it is, without a trip through UTF-16.
        prepared->browserUtf8 = std::move(*utf8);
        // The rules view the strings in browserUtf8, so those strings are moved into Prepared
        // before the rules are made and must not change afterwards.
        for (std::size_t k = 0; k < prepared->browserUtf8.size(); k += 2) {
          prepared->rules.push_back({prepared->browserUtf8[k], prepared->browserUtf8[k + 1]});
        }
        prepared->utf8 = std::make_unique<replacement::PreparedRules<char>>(prepared->rules);
      } else {
        prepared->utf16 =
            std::make_unique<replacement::PreparedRules<char16_t>>(prepared->wideRules);
      }
    }
    prepared_[slot] = std::move(prepared);
  });
  return *prepared_[slot];
}

// A browser dictionary in any order but Forward is refused with an Argument failure. Each link is
// prepared here, so Apply only reuses rules that are already built. keysHoldNoLineFeed_ can stay
// true only while every link's rules hold no line feed, and rewritesChunks_ is set as soon as any
// link's rules rewrite chunks.
Chain::Chain(std::vector<Link> links) : links_(std::move(links)), workers_(UsableCores()) {
  for (const Link& link : links_) {
    if (link.dictionary->rules() == Rules::Browser && link.order != Order::Forward) {
      throw Failure(
          FailureKind::Argument,
          platform::Localized(
              link.dictionary->Name() + ": ブラウザーの規則の辞書は順方向にだけ変換します。",
              link.dictionary->Name() + ": the browser's rules convert forwards only"),
          link.dictionary->Name());
    }
    pairCount_ += link.dictionary->Pairs().size();
    const Dictionary::Prepared& prepared = link.dictionary->PreparedFor(link.order);
    const auto note = [&](const auto& rules) {
      keysHoldNoLineFeed_ = keysHoldNoLineFeed_ && rules.KeysHoldNoLineFeed();
      rewritesChunks_ = rewritesChunks_ || rules.RewritesChunks();
    };
    if (prepared.utf8) {
      note(*prepared.utf8);
    } else {
      note(*prepared.utf16);
    }
  }
}

// counts holds PairCount() counters, and each link's pairs take a run that starts after the
// previous links' pairs; values are added, never set. Example: with links of 3 and 2 pairs, the
// second one in Reverse order, that link's rule 0 adds to counts[3 + 1] and its rule 1 to counts[3
// + 0].
void Chain::Apply(std::string& text, std::uint64_t* counts, bool mayUseSecondThread) const {
  std::size_t firstCounter = 0;
  std::vector<std::size_t> ruleCounts;
  for (const Link& link : links_) {
    const Dictionary::Prepared& prepared = link.dictionary->PreparedFor(link.order);
    replacement::EngineOptions options;
    options.replacementCounts = counts != nullptr ? &ruleCounts : nullptr;
    options.useSecondThread = mayUseSecondThread;
    options.workers = workers_;
    if (prepared.utf8) {
      replacement::ApplyRules(text, *prepared.utf8, nullptr, options);
    } else {
      // A link prepared in UTF-16 turns the whole text into UTF-16 and back for its own rules
      // only; the other links stay in UTF-8.
      std::u16string wide = platform::Utf8ToUtf16(text);
      replacement::ApplyRules(wide, *prepared.utf16, nullptr, options);
      text = platform::Utf16ToUtf8(wide);
    }
    const std::size_t pairs = link.dictionary->Pairs().size();
    if (counts != nullptr) {
      // Rule n of the reverse order is the pair n places from the end.
      for (std::size_t rule = 0; rule < ruleCounts.size() && rule < pairs; ++rule) {
        const std::size_t pair = link.order == Order::Reverse ? pairs - 1 - rule : rule;
        counts[firstCounter + pair] += ruleCounts[rule];
      }
    }
    firstCounter += pairs;
  }
}

namespace {

// A character of a piece that the output code page cannot hold; its index counts from the
// piece's start until the stream knows which piece it was.
struct Unencodable {
  // It is thrown as is, not as a Failure, so that ConvertStream can first add the characters of
  // the pieces already written to the index.
  platform::CodePage codePage;
  char32_t character;
  std::size_t characterIndex;
};

// The converted text as bytes of the code page, written over the text where it can be.
std::string Encode(std::string&& text, platform::CodePage codePage) {
  // UTF-8 output needs no encoding, so nothing can be unwritable here.
  if (codePage == platform::CodePage::Utf8) return std::move(text);
  if (const auto failure = platform::EncodeCodePageInPlace(text, codePage)) {
    throw Unencodable{codePage, failure->character, failure->characterIndex};
  }
  return std::move(text);
}

Failure UnwritableFailure(const Unencodable& unencodable, std::size_t charactersBefore,
                          const std::string& name) {
  // Example: 1000 characters written before, and the character at index 4 of its piece, give the
  // index 1004.
  const std::size_t index = charactersBefore + unencodable.characterIndex;
  const platform::EncodeError error(unencodable.codePage, unencodable.character, index);
  return Failure(
      FailureKind::Unwritable,
      name + ": " +
          cli::Text(cli::MessageId::ConvertedTextUnwritable, {platform::EncodeErrorReason(error)}),
      name, 0, static_cast<std::int64_t>(index));
}

// Counts every byte that is not a 10xxxxxx continuation byte, which on valid UTF-8 is one per
// character: "aé" as 61 C3 A9 gives 2.
std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Reads the next piece of a stream: at least kPieceBytes, cut after the last line feed when
// cutting is allowed (a longer line is kept whole). rest holds what followed the last cut.
// left: the bytes a regular file still holds, 0 when unknown; its piece's buffer is made at
// once at its size, its pages touched ahead of the reads. Returns an empty piece at the end.
std::string ReadPiece(const ReadFn& read, bool cutAtLineFeeds, std::string& rest, bool& ended,
                      std::size_t left) {
  std::string pending;
  if (left != 0) {
    pending.reserve(rest.size() + std::min(left, kPieceBytes) + 1);
    PrefaultForWriting(pending.data(), pending.capacity());
  }
  pending.append(rest);
  // Swapping with an empty string frees the buffer of rest, which may hold most of a piece,
  // instead of only clearing it.
  std::string().swap(rest);
  std::size_t cut = std::string::npos;
  // The loop reads up to target, then cuts after the last line feed. When there is no line feed,
  // or cutting is not allowed, target grows by another piece and reading goes on, so without cuts
  // the whole stream becomes one piece. Example: 4 MiB read with the last line feed at offset 3
  // MiB gives a piece of 3 MiB + 1 byte, and the rest carries over to the next call.
  for (std::size_t target = kPieceBytes; !ended;) {
    while (!ended && pending.size() < target) {
      ended = read(pending, std::min(target - pending.size(), kReadStepBytes)) == 0;
    }
    if (ended) break;
    const std::size_t lineFeed = cutAtLineFeeds ? pending.rfind('\n') : std::string::npos;
    if (lineFeed != std::string::npos) {
      cut = lineFeed + 1;
      break;
    }
    target = pending.size() + kPieceBytes;
  }
  // At the end all of pending is the last piece and rest stays empty; in any other case cut was
  // set before the loop stopped.
  if (!ended) {
    rest.assign(pending, cut, std::string::npos);
    pending.resize(cut);
  }
  return pending;
}

}  // namespace

// The caller's counters are added to only after encoding succeeds, so a failure leaves them
// unchanged; an unwritable character's index counts from the start of the input.
std::string ConvertBytes(const Chain& chain, std::string_view input, const Encodings& encodings,
                         const std::string& inputName, std::uint64_t* counts) {
  std::string text;
  try {
    text = platform::DecodeText(input, encodings.input);
  } catch (const platform::DecodeError& error) {
    throw FromDecodeError(error, inputName);
  }
  std::vector<std::uint64_t> local(counts != nullptr ? chain.PairCount() : 0);
  chain.Apply(text, counts != nullptr ? local.data() : nullptr);
  std::string bytes;
  try {
    bytes = Encode(std::move(text), encodings.output);
  } catch (const Unencodable& unencodable) {
    throw UnwritableFailure(unencodable, 0, inputName);
  }
  for (std::size_t i = 0; i < local.size(); ++i) counts[i] += local[i];
  return bytes;
}

void ConvertStream(const Chain& chain, const ReadFn& read, std::size_t sizeHint,
                   const WriteFn& write, const Encodings& encodings, const std::string& inputName,
                   std::uint64_t* counts) {
  platform::StreamDecoder decoder(encodings.input);
  std::mutex countsMutex;
  // Pieces add their counts into total under countsMutex. The caller's counters receive total only
  // after Finish returns without an exception.
  std::vector<std::uint64_t> total(counts != nullptr ? chain.PairCount() : 0);
  // The converted characters of the pieces written so far: a failure the pipeline throws is
  // that of the first piece not yet written, and its index counts from that piece's start.
  // Each converted piece carries its character count in its last bytes, taken off when it
  // is written.
  std::size_t charactersWritten = 0;
  // The trailer holds the raw bytes of a size_t, written and read back within the same process, so
  // its byte order never matters.
  constexpr std::size_t kCountBytes = sizeof(std::size_t);
  try {
    batch::PiecePipeline pipeline(
        [&](std::string&& text, bool alone) {
          std::vector<std::uint64_t> local(total.size());
          // alone is passed on as mayUseSecondThread. The characters are counted before Encode,
          // which may write over the text.
          chain.Apply(text, counts != nullptr ? local.data() : nullptr, alone);
          const std::size_t characters = CharacterCount(text);
          std::string bytes = Encode(std::move(text), encodings.output);
          bytes.append(reinterpret_cast<const char*>(&characters), kCountBytes);
          if (counts != nullptr) {
            const std::lock_guard lock(countsMutex);
            for (std::size_t i = 0; i < local.size(); ++i) total[i] += local[i];
          }
          return bytes;
        },
        [&](std::string&& bytes) {
          std::size_t characters = 0;
          // The trailer is read from the last kCountBytes and cut off before write is called, so
          // the output never holds it.
          std::memcpy(&characters, bytes.data() + bytes.size() - kCountBytes, kCountBytes);
          bytes.resize(bytes.size() - kCountBytes);
          write(bytes);
          charactersWritten += characters;
        },
        sizeHint != 0);
    std::string rest;
    std::size_t readBytes = 0;  // handed on as pieces, of the input's sizeHint
    bool ended = false;
    while (!ended) {
      pipeline.MakeRoom();
      std::string text;
      try {
        // This is the part of sizeHint not yet handed on: 0 once it is reached or when the size is
        // unknown, and ReadPiece then reserves nothing ahead. Example: a hint of 10 MiB with 8 MiB
        // read gives 2 MiB.
        const std::size_t left = sizeHint > readBytes ? sizeHint - readBytes : 0;
        // Pieces are cut at line feeds only when no key of the chain holds one, so no match can
        // span two pieces.
        std::string piece = ReadPiece(read, chain.KeysHoldNoLineFeed(), rest, ended, left);
        readBytes += piece.size();
        // An empty piece means the input ended with nothing left over; the loop then ends without
        // calling AddLast.
        if (piece.empty()) break;
        try {
          text = decoder.Decode(std::move(piece));
        } catch (const platform::DecodeError& error) {
          throw FromDecodeError(error, inputName);
        }
      } catch (...) {
        pipeline.Finish();  // the pieces before the failure are written first
        throw;
      }
      if (ended) {
        pipeline.AddLast(std::move(text));
      } else {
        pipeline.Add(std::move(text));
      }
    }
    pipeline.Finish();
  } catch (const Unencodable& unencodable) {
    throw UnwritableFailure(unencodable, charactersWritten, inputName);
  }
  for (std::size_t i = 0; i < total.size(); ++i) counts[i] += total[i];
}

// FileErrors from the reader or the output become File failures, and Failures from the conversion
// pass through unchanged. An input of unknown size passes 0 as the hint.
void ConvertFile(const Chain& chain, const std::string& inputPath, const std::string& outputPath,
                 const Encodings& encodings, std::uint64_t* counts) {
  try {
    platform::FileByteReader reader(inputPath);
    // Opened only once the input could be opened, and committed only when all converted.
    std::optional<platform::FileReplacement> output;
    output.emplace(outputPath);
    ConvertStream(
        chain, [&](std::string& bytes, std::size_t count) { return reader.ReadInto(bytes, count); },
        reader.SizeHint().value_or(0), [&](std::string_view bytes) { output->Write(bytes); },
        encodings, inputPath, counts);
    output->Commit();
  } catch (const platform::FileError& error) {
    throw FromFileError(error);
  }
}

}  // namespace vornel::library
