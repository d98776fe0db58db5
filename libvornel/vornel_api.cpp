// The C interface: handles, arguments and errors. Everything that decides a result is in
// engine_link.cpp.

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "libvornel/engine_link.h"
#include "platform/message_language.h"
#include "vornel.h"
#include "vornel_version.h"

using vornel::library::Chain;
using vornel::library::Dictionary;
using vornel::library::Failure;
using vornel::library::FailureKind;

// Owns a shared reference to the Dictionary, so chains built from it keep the Dictionary alive
// after this handle is freed.
struct vornel_dictionary {
  std::shared_ptr<const Dictionary> dictionary;
};

struct vornel_chain {
  std::unique_ptr<const Chain> chain;
};

struct vornel_error {
  vornel_status status = VORNEL_ERROR_INTERNAL;
  std::string message;
  std::string file;
  std::uint64_t line = 0;
  std::int64_t offset = -1;
};

namespace {

std::string ArgumentMessage(const char* what) {
  return vornel::platform::Localized(std::string(what) + " がありません。",
                                     std::string(what) + " is missing");
}

// Returns status unchanged, so callers can write return Report(...). If building the error object
// itself throws, the caller gets the status with *error left null.
vornel_status Report(vornel_error** error, vornel_status status, std::string message,
                     std::string file = {}, std::uint64_t line = 0, std::int64_t offset = -1) {
  if (error != nullptr) {
    try {
      *error = new vornel_error{status, std::move(message), std::move(file), line, offset};
    } catch (...) {
      *error = nullptr;
    }
  }
  return status;
}

// Runs body, turning every exception into a status and an error; no exception ever leaves
// the library.
template <typename Body>
vornel_status Guarded(vornel_error** error, Body body) {
  // Cleared first, so on VORNEL_OK the caller always finds *error null and has nothing to free.
  if (error != nullptr) *error = nullptr;
  try {
    // Runs before body on every call, so messages built inside body follow the language chosen
    // here.
    vornel::library::ChooseMessageLanguage();
    body();
    return VORNEL_OK;
  } catch (const Failure& failure) {
    // FailureKind is cast straight to vornel_status, so each FailureKind must keep the number of
    // its matching status.
    return Report(error, static_cast<vornel_status>(failure.kind), failure.what(), failure.file,
                  failure.line, failure.offset);
  } catch (const std::bad_alloc&) {
    return Report(error, VORNEL_ERROR_NO_MEMORY,
                  vornel::platform::Localized("メモリーが足りません。", "out of memory"));
  } catch (const std::exception& exception) {
    return Report(error, VORNEL_ERROR_INTERNAL, exception.what());
  } catch (...) {
    return Report(error, VORNEL_ERROR_INTERNAL, "unknown failure");
  }
}

// The null check throws instead of returning, so Guarded turns it into VORNEL_ERROR_ARGUMENT along
// with a message that names the argument.
void Require(const void* pointer, const char* what) {
  if (pointer == nullptr) throw Failure(FailureKind::Argument, ArgumentMessage(what));
}

vornel::library::Rules RulesOf(vornel_rules rules) {
  switch (rules) {
    case VORNEL_RULES_CONVERTER:
      return vornel::library::Rules::Converter;
    case VORNEL_RULES_BROWSER:
      return vornel::library::Rules::Browser;
  }
  // Reached for an integer outside the enumeration; a rules value of 7, for example, gives
  // VORNEL_ERROR_ARGUMENT with the message "rules: 7".
  throw Failure(FailureKind::Argument, "rules: " + std::to_string(static_cast<int>(rules)));
}

vornel::library::Order OrderOf(vornel_order order) {
  switch (order) {
    case VORNEL_ORDER_FORWARD:
      return vornel::library::Order::Forward;
    case VORNEL_ORDER_REVERSE:
      return vornel::library::Order::Reverse;
    case VORNEL_ORDER_SELECTION:
      return vornel::library::Order::Selection;
  }
  throw Failure(FailureKind::Argument, "order: " + std::to_string(static_cast<int>(order)));
}

vornel::library::Encodings EncodingsOf(const vornel_options* options) {
  vornel::library::Encodings encodings;
  // With null options, null names are passed on to ReadingEncoding and WritingCodePage.
  encodings.input =
      vornel::library::ReadingEncoding(options != nullptr ? options->input_encoding : nullptr);
  encodings.output =
      vornel::library::WritingCodePage(options != nullptr ? options->output_encoding : nullptr);
  return encodings;
}

std::uint64_t* CountsOf(const vornel_options* options) {
  return options != nullptr ? options->counts : nullptr;
}

// The file name that errors from vornel_convert and vornel_convert_into report.
const std::string kBufferName = "<buffer>";

}  // namespace

extern "C" {

const char* vornel_version(void) {
  return vornel::kVersion;
}

vornel_status vornel_error_status(const vornel_error* error) {
  return error != nullptr ? error->status : VORNEL_OK;
}

// The returned string belongs to the error and stays valid until vornel_error_free.
const char* vornel_error_message(const vornel_error* error) {
  return error != nullptr ? error->message.c_str() : "";
}

const char* vornel_error_file(const vornel_error* error) {
  return error != nullptr ? error->file.c_str() : "";
}

uint64_t vornel_error_line(const vornel_error* error) {
  return error != nullptr ? error->line : 0;
}

int64_t vornel_error_offset(const vornel_error* error) {
  return error != nullptr ? error->offset : -1;
}

void vornel_error_free(vornel_error* error) {
  delete error;
}

const char* vornel_status_name(vornel_status status) {
  switch (status) {
    case VORNEL_OK:
      return "VORNEL_OK";
    case VORNEL_ERROR_ARGUMENT:
      return "VORNEL_ERROR_ARGUMENT";
    case VORNEL_ERROR_NOT_FOUND:
      return "VORNEL_ERROR_NOT_FOUND";
    case VORNEL_ERROR_FILE:
      return "VORNEL_ERROR_FILE";
    case VORNEL_ERROR_DICTIONARY:
      return "VORNEL_ERROR_DICTIONARY";
    case VORNEL_ERROR_UNREADABLE:
      return "VORNEL_ERROR_UNREADABLE";
    case VORNEL_ERROR_UNWRITABLE:
      return "VORNEL_ERROR_UNWRITABLE";
    case VORNEL_ERROR_BUFFER_TOO_SMALL:
      return "VORNEL_ERROR_BUFFER_TOO_SMALL";
    case VORNEL_ERROR_STREAM:
      return "VORNEL_ERROR_STREAM";
    case VORNEL_ERROR_NO_MEMORY:
      return "VORNEL_ERROR_NO_MEMORY";
    case VORNEL_ERROR_INTERNAL:
      return "VORNEL_ERROR_INTERNAL";
  }
  // Values outside the enumeration give this name instead of a null pointer.
  return "VORNEL_ERROR_UNKNOWN";
}

vornel_status vornel_dictionary_open(const char* name_or_path, vornel_rules rules,
                                     const char* encoding, vornel_dictionary** dictionary,
                                     vornel_error** error) {
  return Guarded(error, [&] {
    // The output pointer is checked and cleared before any other argument, so every later failure
    // leaves *dictionary null.
    Require(dictionary, "dictionary");
    *dictionary = nullptr;
    Require(name_or_path, "name_or_path");
    auto opened = std::make_unique<vornel_dictionary>();
    opened->dictionary =
        Dictionary::Open(name_or_path, RulesOf(rules), vornel::library::ReadingEncoding(encoding));
    *dictionary = opened.release();
  });
}

vornel_status vornel_dictionary_from_memory(const char* bytes, size_t size, const char* name,
                                            vornel_rules rules, const char* encoding,
                                            vornel_dictionary** dictionary, vornel_error** error) {
  return Guarded(error, [&] {
    Require(dictionary, "dictionary");
    *dictionary = nullptr;
    // A zero size lets bytes be null; the null is then replaced by an empty string, so the
    // dictionary is read from no bytes at all.
    if (size != 0) Require(bytes, "bytes");
    auto read = std::make_unique<vornel_dictionary>();
    read->dictionary = Dictionary::FromBytes(std::string(bytes != nullptr ? bytes : "", size),
                                             name != nullptr ? name : "<memory>", RulesOf(rules),
                                             vornel::library::ReadingEncoding(encoding));
    *dictionary = read.release();
  });
}

void vornel_dictionary_free(vornel_dictionary* dictionary) {
  delete dictionary;
}

size_t vornel_dictionary_pair_count(const vornel_dictionary* dictionary) {
  // A null handle counts as zero pairs; otherwise the shared Dictionary is assumed to be set, as
  // both open functions set it.
  return dictionary != nullptr ? dictionary->dictionary->Pairs().size() : 0;
}

vornel_status vornel_dictionary_pair(const vornel_dictionary* dictionary, size_t index,
                                     vornel_pair* pair) {
  // Errors here come back only as a status, with no vornel_error.
  if (dictionary == nullptr || pair == nullptr || index >= dictionary->dictionary->Pairs().size()) {
    return VORNEL_ERROR_ARGUMENT;
  }
  const vornel::library::DictionaryPair& found = dictionary->dictionary->Pairs()[index];
  *pair = {found.key.data(), found.key.size(), found.value.data(), found.value.size(), found.line};
  return VORNEL_OK;
}

const char* vornel_dictionary_name(const vornel_dictionary* dictionary) {
  return dictionary != nullptr ? dictionary->dictionary->Name().c_str() : "";
}

vornel_status vornel_chain_new(const vornel_dictionary* const* dictionaries,
                               const vornel_order* orders, size_t count, vornel_chain** chain,
                               vornel_error** error) {
  return Guarded(error, [&] {
    Require(chain, "chain");
    *chain = nullptr;
    // With count 0 both arrays may be null, and the result is a chain with no links.
    if (count != 0) {
      Require(dictionaries, "dictionaries");
      Require(orders, "orders");
    }
    std::vector<Chain::Link> links;
    for (size_t i = 0; i < count; ++i) {
      Require(dictionaries[i], "dictionaries[i]");
      // Copying the shared_ptr gives the chain its own reference, so the caller may free each
      // vornel_dictionary right after this call.
      links.push_back({dictionaries[i]->dictionary, OrderOf(orders[i])});
    }
    auto made = std::make_unique<vornel_chain>();
    made->chain = std::make_unique<const Chain>(std::move(links));
    *chain = made.release();
  });
}

void vornel_chain_free(vornel_chain* chain) {
  delete chain;
}

size_t vornel_chain_pair_count(const vornel_chain* chain) {
  return chain != nullptr ? chain->chain->PairCount() : 0;
}

vornel_status vornel_convert(const vornel_chain* chain, const char* input, size_t size,
                             const vornel_options* options, char** output, size_t* output_size,
                             vornel_error** error) {
  return Guarded(error, [&] {
    // output is checked and cleared first so that it is null after any failure that follows.
    Require(output, "output");
    *output = nullptr;
    Require(chain, "chain");
    Require(output_size, "output_size");
    if (size != 0) Require(input, "input");
    const std::string bytes =
        vornel::library::ConvertBytes(*chain->chain, std::string_view(input, size),
                                      EncodingsOf(options), kBufferName, CountsOf(options));
    // One byte more than the result, for a NUL terminator, so the text can also be read as a C
    // string; the memory comes from malloc and must go back through vornel_free.
    auto* memory = static_cast<char*>(std::malloc(bytes.size() + 1));
    // A failed malloc is turned into bad_alloc so that Guarded reports VORNEL_ERROR_NO_MEMORY.
    if (memory == nullptr) throw std::bad_alloc();
    std::memcpy(memory, bytes.data(), bytes.size());
    memory[bytes.size()] = '\0';
    *output = memory;
    *output_size = bytes.size();
  });
}

vornel_status vornel_convert_into(const vornel_chain* chain, const char* input, size_t size,
                                  const vornel_options* options, char* buffer, size_t capacity,
                                  size_t* output_size, vornel_error** error) {
  return Guarded(error, [&] {
    Require(chain, "chain");
    Require(output_size, "output_size");
    if (size != 0) Require(input, "input");
    // A zero capacity lets buffer be null; any non-empty result then fails as too small.
    if (capacity != 0) Require(buffer, "buffer");
    // Counted into a copy first: counts change only when the result is handed over.
    std::vector<std::uint64_t> counts(CountsOf(options) != nullptr ? chain->chain->PairCount() : 0);
    const std::string bytes = vornel::library::ConvertBytes(
        *chain->chain, std::string_view(input, size), EncodingsOf(options), kBufferName,
        counts.empty() && CountsOf(options) == nullptr ? nullptr : counts.data());
    *output_size = bytes.size();
    if (bytes.size() > capacity) {
      throw Failure(
          FailureKind::BufferTooSmall,
          vornel::platform::Localized("変換した結果は " + std::to_string(bytes.size()) +
                                          " バイトで、バッファーに入りません。",
                                      "the converted text takes " + std::to_string(bytes.size()) +
                                          " bytes, more than the buffer holds"));
    }
    // Skipped for an empty result, since buffer may then be null.
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
    for (std::size_t i = 0; i < counts.size(); ++i) options->counts[i] += counts[i];
  });
}

void vornel_free(void* memory) {
  // Pairs with the malloc in vornel_convert.
  std::free(memory);
}

vornel_status vornel_convert_stream(const vornel_chain* chain, vornel_read_fn read,
                                    void* read_context, vornel_write_fn write, void* write_context,
                                    const vornel_options* options, vornel_error** error) {
  return Guarded(error, [&] {
    Require(chain, "chain");
    // The function pointers are cast only so that Require can test them for null.
    Require(reinterpret_cast<const void*>(read), "read");
    Require(reinterpret_cast<const void*>(write), "write");
    const std::string name = "<stream>";
    // The read callback must return the bytes it wrote, from 0 up to count, or a negative number
    // for failure. The string grows by count for the call and is then cut back to what came in:
    // asked for 4096 bytes and given 100, it ends 100 bytes longer.
    const auto readInto = [&](std::string& bytes, std::size_t count) -> std::size_t {
      const std::size_t start = bytes.size();
      bytes.resize(start + count);
      const ptrdiff_t got = read(read_context, bytes.data() + start, count);
      if (got < 0 || static_cast<std::size_t>(got) > count) {
        // The unfilled room is dropped before the throw, so the string holds only bytes really
        // read.
        bytes.resize(start);
        throw Failure(FailureKind::Stream,
                      vornel::platform::Localized(name + ": 読み込みに失敗しました。",
                                                  name + ": reading failed"),
                      name);
      }
      bytes.resize(start + static_cast<std::size_t>(got));
      return static_cast<std::size_t>(got);
    };
    const auto writeOut = [&](std::string_view bytes) {
      // Any return other than 0 from the write callback counts as a failed write.
      if (write(write_context, bytes.data(), bytes.size()) != 0) {
        throw Failure(FailureKind::Stream,
                      vornel::platform::Localized(name + ": 書き込みに失敗しました。",
                                                  name + ": writing failed"),
                      name);
      }
    };
    vornel::library::ConvertStream(*chain->chain, readInto, 0, writeOut, EncodingsOf(options), name,
                                   CountsOf(options));
  });
}

vornel_status vornel_convert_file(const vornel_chain* chain, const char* input_path,
                                  const char* output_path, const vornel_options* options,
                                  vornel_error** error) {
  return Guarded(error, [&] {
    Require(chain, "chain");
    Require(input_path, "input_path");
    Require(output_path, "output_path");
    // The files are opened and closed by ConvertFile; here only the paths are checked for null.
    vornel::library::ConvertFile(*chain->chain, input_path, output_path, EncodingsOf(options),
                                 CountsOf(options));
  });
}

}  // extern "C"
