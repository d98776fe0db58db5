#pragma once

// The one place where the library meets the engine: how dictionaries are read and prepared,
// how a chain converts a text, a buffer, a stream. vornel_api.cpp turns the C interface's
// handles and errors into calls of these.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace vornel::library {

enum class Rules { Converter, Browser };
enum class Order { Forward, Reverse, Selection };

// What went wrong, as the C interface reports it (vornel_status without OK).
enum class FailureKind {
  Argument = 1,
  NotFound,
  File,
  Dictionary,
  Unreadable,
  Unwritable,
  BufferTooSmall,
  Stream,
  NoMemory,
  Internal,
};

// A failure with a complete message in the process's language (English or Japanese, as the
// vornel command chooses) and where it happened.
class Failure : public std::runtime_error {
 public:
  Failure(FailureKind failureKind, const std::string& message, std::string where = {},
          std::uint64_t lineNumber = 0, std::int64_t byteOrCharacter = -1)
      : std::runtime_error(message),
        kind(failureKind),
        file(std::move(where)),
        line(lineNumber),
        offset(byteOrCharacter) {}

  FailureKind kind;
  std::string file;
  std::uint64_t line;
  std::int64_t offset;
};

// Sets the platform's message language from the locale as the vornel command does; called
// once before the first message is made.
void ChooseMessageLanguage();

// The encoding a name stands for; nullopt (no name) gives the command's choice for reading
// (the system code page with its CP932 fallback). Throws Failure (Argument) for an unknown
// name.
platform::TextEncoding ReadingEncoding(const char* name);
platform::CodePage WritingCodePage(const char* name);

struct DictionaryPair {
  std::string key;
  std::string value;
  std::size_t line = 0;
};

// A dictionary read once and never changed, its orders prepared for conversion on first
// use; safe to share between threads.
class Dictionary {
 public:
  // As the vornel command reads its DICTIONARY argument (a path or an entry name). Throws
  // Failure.
  static std::shared_ptr<const Dictionary> Open(std::string_view nameOrPath, Rules rules,
                                                const platform::TextEncoding& encoding);
  // From bytes of a dictionary file; name is how messages name it. Throws Failure.
  static std::shared_ptr<const Dictionary> FromBytes(std::string bytes, std::string name,
                                                     Rules rules,
                                                     const platform::TextEncoding& encoding);
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  const std::string& Name() const { return name_; }
  Rules rules() const { return rules_; }
  const std::vector<DictionaryPair>& Pairs() const { return pairs_; }

  struct Prepared;
  // The rules of the order, prepared the first time they are asked for (by any thread).
  const Prepared& PreparedFor(Order order) const;

 private:
  Dictionary(std::string name, Rules rules);
  void ReadConverterRules(std::string_view text);
  void ReadBrowserRules(std::u16string_view text);

  std::string name_;
  Rules rules_;
  std::vector<DictionaryPair> pairs_;
  struct Tables;
  std::unique_ptr<Tables> tables_;
  mutable std::array<std::once_flag, 3> preparedOnce_;
  mutable std::array<std::unique_ptr<Prepared>, 3> prepared_;
};

// Dictionaries applied one after another, each in its order. Immutable; shared by threads.
class Chain {
 public:
  struct Link {
    std::shared_ptr<const Dictionary> dictionary;
    Order order = Order::Forward;
  };
  // Throws Failure (Argument) for an order the browser's rules do not have.
  explicit Chain(std::vector<Link> links);

  std::size_t PairCount() const { return pairCount_; }
  bool KeysHoldNoLineFeed() const { return keysHoldNoLineFeed_; }
  bool RewritesChunks() const { return rewritesChunks_; }

  // Converts decoded UTF-8 text through every link. counts: PairCount() counters added to,
  // or null. mayUseSecondThread false keeps the work on the calling thread.
  void Apply(std::string& text, std::uint64_t* counts, bool mayUseSecondThread = true) const;

 private:
  std::vector<Link> links_;
  std::size_t pairCount_ = 0;
  // The cores the process may use, asked once: asking costs a system call, more than
  // converting a short string.
  std::size_t workers_ = 1;
  bool keysHoldNoLineFeed_ = true;
  bool rewritesChunks_ = false;
};

// The code pages of one conversion.
struct Encodings {
  platform::TextEncoding input;
  platform::CodePage output = platform::CodePage::Utf8;
};

// Converts bytes of the input's code page into bytes of the output's. Throws Failure naming
// inputName. counts as for Chain::Apply, added to only when the conversion succeeds.
std::string ConvertBytes(const Chain& chain, std::string_view input, const Encodings& encodings,
                         const std::string& inputName, std::uint64_t* counts);

// Appends up to count bytes of the input to bytes; returns how many came (0 at its end).
using ReadFn = std::function<std::size_t(std::string& bytes, std::size_t count)>;
using WriteFn = std::function<void(std::string_view bytes)>;

// Converts a stream in pieces, as the command converts its inputs (see vornel_convert_stream).
// sizeHint: the bytes expected (a regular file), 0 when unknown. Throws Failure.
void ConvertStream(const Chain& chain, const ReadFn& read, std::size_t sizeHint,
                   const WriteFn& write, const Encodings& encodings, const std::string& inputName,
                   std::uint64_t* counts);

// Converts a file into a file (the same one converts it in place), replacing the output
// atomically once everything converted. Throws Failure.
void ConvertFile(const Chain& chain, const std::string& inputPath, const std::string& outputPath,
                 const Encodings& encodings, std::uint64_t* counts);

}  // namespace vornel::library
