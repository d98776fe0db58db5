// The C interface of libvornel, called as a C program calls it, against the shared library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "vornel.h"

namespace {

using vornel::test_support::TemporaryFolder;

// One deleter overloaded for each handle type, so that each unique_ptr alias below releases its
// object through the library's own free function for that type.
struct Freed {
  void operator()(vornel_dictionary* dictionary) const { vornel_dictionary_free(dictionary); }
  void operator()(vornel_chain* chain) const { vornel_chain_free(chain); }
  void operator()(vornel_error* error) const { vornel_error_free(error); }
};
using DictionaryHandle = std::unique_ptr<vornel_dictionary, Freed>;
using ChainHandle = std::unique_ptr<vornel_chain, Freed>;
using ErrorHandle = std::unique_ptr<vornel_error, Freed>;

// Loads a dictionary from text under the name "test.dic". A failed load is a non-fatal test
// failure and returns an empty handle. gtest builds the streamed message only when the expectation
// fails, so vornel_error_message is read only when a load failed.
DictionaryHandle FromMemory(const std::string& text, vornel_rules rules = VORNEL_RULES_CONVERTER,
                            const char* encoding = "utf-8") {
  vornel_dictionary* dictionary = nullptr;
  vornel_error* error = nullptr;
  const vornel_status status = vornel_dictionary_from_memory(text.data(), text.size(), "test.dic",
                                                             rules, encoding, &dictionary, &error);
  EXPECT_EQ(status, VORNEL_OK) << vornel_error_message(error);
  // The error is released here whatever the status, after its message has been used, because no
  // handle takes it over.
  vornel_error_free(error);
  return DictionaryHandle(dictionary);
}

// dictionaries and orders are parallel: orders[i] applies to dictionaries[i], and the count comes
// from dictionaries alone. Passing nullptr as the last argument asks for no error object.
ChainHandle ChainOf(const std::vector<const vornel_dictionary*>& dictionaries,
                    const std::vector<vornel_order>& orders) {
  vornel_chain* chain = nullptr;
  EXPECT_EQ(
      vornel_chain_new(dictionaries.data(), orders.data(), dictionaries.size(), &chain, nullptr),
      VORNEL_OK);
  return ChainHandle(chain);
}

// Converts UTF-8 to UTF-8 (or the given code pages); the error, if any, in failure.
std::string Convert(const vornel_chain* chain, const std::string& text, uint64_t* counts = nullptr,
                    ErrorHandle* failure = nullptr, const char* output_encoding = "utf-8") {
  // The fields are the input code page, the output code page and the caller's count array. The
  // input is always read as UTF-8 here.
  vornel_options options{"utf-8", output_encoding, counts};
  char* output = nullptr;
  size_t size = 0;
  vornel_error* error = nullptr;
  const vornel_status status =
      vornel_convert(chain, text.data(), text.size(), &options, &output, &size, &error);
  // The failure handle takes whatever error came back, even on success. It is reset on every call,
  // so an earlier error is released.
  if (failure != nullptr) failure->reset(error);
  if (status != VORNEL_OK) {
    // With no handle to own it, the error is reported and freed here, so a failed conversion
    // neither leaks nor passes silently.
    if (failure == nullptr) {
      ADD_FAILURE() << vornel_error_message(error);
      vornel_error_free(error);
    }
    return {};
  }
  EXPECT_EQ(error, nullptr);
  // The output carries a NUL byte one past its size, so C callers can use it as a string.
  EXPECT_EQ(output[size], '\0');
  std::string result(output, size);
  // Output from vornel_convert is released with vornel_free, not with delete or free.
  vornel_free(output);
  return result;
}

TEST(CInterfaceTest, ChainsConvertEachDictionaryInItsOrderAndCountEachPair) {
  // kana: a->b first, then b->c; numbers: the values turn back into keys.
  const DictionaryHandle kana = FromMemory("# letters\na\tb\nb\tc\n");
  const DictionaryHandle numbers = FromMemory("1 one\n2 two\n");
  struct Case {
    std::vector<vornel_order> orders;
    std::string input;
    std::string output;
    std::vector<uint64_t> counts;
  };
  // Counts are indexed by pair position across the whole chain: kana's pairs take 0 and 1,
  // numbers' pairs take 2 and 3. In the first case, "ab" becomes "bb" and then "cc", so pair 1
  // (b->c) counts 2, one for the b the input had and one for the b made from a.
  const Case cases[] = {
      {{VORNEL_ORDER_FORWARD, VORNEL_ORDER_REVERSE}, "ab one two", "cc 1 2", {1, 2, 1, 1}},
      // Values to keys, last pair first: c->b, then b->a.
      {{VORNEL_ORDER_REVERSE, VORNEL_ORDER_FORWARD}, "abc 12", "aaa onetwo", {2, 1, 1, 1}},
      // Values to keys, first pair first: b->a, then c->b.
      {{VORNEL_ORDER_SELECTION, VORNEL_ORDER_FORWARD}, "abc", "aab", {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const ChainHandle chain = ChainOf({kana.get(), numbers.get()}, c.orders);
    // Two pairs from each dictionary, so four counters are needed.
    ASSERT_EQ(vornel_chain_pair_count(chain.get()), 4u);
    std::vector<uint64_t> counts(4, 0);
    EXPECT_EQ(Convert(chain.get(), c.input, counts.data()), c.output) << c.input;
    EXPECT_EQ(counts, c.counts) << c.input;
    // Counts add up over calls.
    Convert(chain.get(), c.input, counts.data());
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], 2 * c.counts[i]);
  }
}

TEST(CInterfaceTest, PairsAreReadByEachReadersRules) {
  const std::string text = "a\tb c\n\\n x\\ny\n";
  const DictionaryHandle converter = FromMemory(text);
  ASSERT_EQ(vornel_dictionary_pair_count(converter.get()), 2u);
  vornel_pair pair{};
  ASSERT_EQ(vornel_dictionary_pair(converter.get(), 0, &pair), VORNEL_OK);
  EXPECT_EQ(std::string(pair.key, pair.key_size), "a");
  EXPECT_EQ(std::string(pair.value, pair.value_size), "b c");
  ASSERT_EQ(vornel_dictionary_pair(converter.get(), 1, &pair), VORNEL_OK);
  // Under the converter's rules, the escape \n in a value becomes CR LF.
  EXPECT_EQ(std::string(pair.value, pair.value_size), "x\r\ny");  // escapes in values
  // Line numbers start at 1, so the second line of the text reports 2.
  EXPECT_EQ(pair.line, 2u);
  // Indexes run from 0 to pair_count - 1; with two pairs, index 2 is refused.
  EXPECT_EQ(vornel_dictionary_pair(converter.get(), 2, &pair), VORNEL_ERROR_ARGUMENT);

  const DictionaryHandle browser = FromMemory(text, VORNEL_RULES_BROWSER);
  ASSERT_EQ(vornel_dictionary_pair(browser.get(), 0, &pair), VORNEL_OK);
  EXPECT_EQ(std::string(pair.key, pair.key_size), "a\tb");  // the SPACE first
  ASSERT_EQ(vornel_dictionary_pair(browser.get(), 1, &pair), VORNEL_OK);
  EXPECT_EQ(std::string(pair.key, pair.key_size), "\\n");  // no escapes
}

TEST(CInterfaceTest, ErrorsCarryTheirStatusAndWhereTheyHappened) {
  TemporaryFolder folder;
  // A path inside a fresh folder, which therefore does not exist.
  const std::string missing = (folder.path() / "missing.dic").string();
  vornel_dictionary* dictionary = nullptr;
  vornel_error* raw = nullptr;

  EXPECT_EQ(
      vornel_dictionary_open(missing.c_str(), VORNEL_RULES_CONVERTER, nullptr, &dictionary, &raw),
      VORNEL_ERROR_NOT_FOUND);
  ErrorHandle error(raw);
  // A failed open leaves the output pointer null.
  EXPECT_EQ(dictionary, nullptr);
  EXPECT_EQ(vornel_error_status(error.get()), VORNEL_ERROR_NOT_FOUND);
  EXPECT_EQ(std::string(vornel_error_file(error.get())), missing);
  EXPECT_NE(std::string(vornel_error_message(error.get())).find(missing), std::string::npos);

  EXPECT_EQ(
      vornel_dictionary_open("no-such-entry", VORNEL_RULES_CONVERTER, nullptr, &dictionary, &raw),
      VORNEL_ERROR_NOT_FOUND);
  // reset frees the previous error before taking the new one.
  error.reset(raw);
  EXPECT_NE(std::string(vornel_error_message(error.get())).find("no-such-entry"),
            std::string::npos);

  // The browser's reader stops at a line without a separator and names it.
  const std::string browserText = "a b\n\nc d\n";
  EXPECT_EQ(vornel_dictionary_from_memory(browserText.data(), browserText.size(), "web.dic",
                                          VORNEL_RULES_BROWSER, "utf-8", &dictionary, &raw),
            VORNEL_ERROR_DICTIONARY);
  error.reset(raw);
  EXPECT_EQ(vornel_error_line(error.get()), 2u);
  EXPECT_EQ(std::string(vornel_error_file(error.get())), "web.dic");

  // Bytes that are not UTF-8, at offset 3 of the dictionary.
  const std::string undecodable = "a b\xff\n";
  // The offset counts bytes from 0: "a b" occupies bytes 0 to 2, and the FF byte is at 3. The name
  // may be nullptr.
  EXPECT_EQ(vornel_dictionary_from_memory(undecodable.data(), undecodable.size(), nullptr,
                                          VORNEL_RULES_CONVERTER, "utf-8", &dictionary, &raw),
            VORNEL_ERROR_UNREADABLE);
  error.reset(raw);
  EXPECT_EQ(vornel_error_offset(error.get()), 3);

  // An unknown code page name is an argument error whose message repeats the name, even for empty
  // text.
  EXPECT_EQ(vornel_dictionary_from_memory("", 0, nullptr, VORNEL_RULES_CONVERTER, "latin-9",
                                          &dictionary, &raw),
            VORNEL_ERROR_ARGUMENT);
  error.reset(raw);
  EXPECT_NE(std::string(vornel_error_message(error.get())).find("latin-9"), std::string::npos);

  // The browser's rules have no reverse order.
  const DictionaryHandle web = FromMemory("a b\n", VORNEL_RULES_BROWSER);
  const vornel_dictionary* dictionaries[] = {web.get()};
  const vornel_order orders[] = {VORNEL_ORDER_REVERSE};
  vornel_chain* chain = nullptr;
  // The refused chain is never created, so the output pointer stays null.
  EXPECT_EQ(vornel_chain_new(dictionaries, orders, 1, &chain, &raw), VORNEL_ERROR_ARGUMENT);
  error.reset(raw);
  EXPECT_EQ(chain, nullptr);

  // A character CP932 cannot hold, the fourth of the converted text (index 3).
  const DictionaryHandle space = FromMemory("z\t\xE2\x80\x8B\n");  // U+200B
  const ChainHandle spaceChain = ChainOf({space.get()}, {VORNEL_ORDER_FORWARD});
  std::vector<uint64_t> counts(1, 0);
  EXPECT_EQ(Convert(spaceChain.get(), "\xE3\x81\x82xyz", counts.data(), &error, "cp932"), "");
  EXPECT_EQ(vornel_error_status(error.get()), VORNEL_ERROR_UNWRITABLE);
  EXPECT_EQ(vornel_error_offset(error.get()), 3);
  EXPECT_NE(std::string(vornel_error_message(error.get())).find("U+200B"), std::string::npos);
  EXPECT_EQ(counts[0], 0u);  // a failed conversion counts nothing

  // Input that is not text of its code page, at byte 2.
  EXPECT_EQ(Convert(spaceChain.get(), "ab\xff", nullptr, &error), "");
  EXPECT_EQ(vornel_error_status(error.get()), VORNEL_ERROR_UNREADABLE);
  EXPECT_EQ(vornel_error_offset(error.get()), 2);

  // A null chain is refused before anything else is used. raw is wrapped by no handle here, so it
  // is freed by hand.
  EXPECT_EQ(vornel_convert(nullptr, "a", 1, nullptr, nullptr, nullptr, &raw),
            VORNEL_ERROR_ARGUMENT);
  vornel_error_free(raw);
  EXPECT_STREQ(vornel_status_name(VORNEL_ERROR_UNWRITABLE), "VORNEL_ERROR_UNWRITABLE");
}

// Each a becomes three bytes. "aaa" needs 9 bytes and the buffer holds 8, so the call reports the
// 9 needed, writes no counts, and "aa" (6 bytes) fits.
TEST(CInterfaceTest, ConvertsIntoTheCallersBufferOrTellsTheSizeNeeded) {
  const DictionaryHandle grow = FromMemory("a\txyz\n");
  const ChainHandle chain = ChainOf({grow.get()}, {VORNEL_ORDER_FORWARD});
  std::vector<uint64_t> counts(1, 0);
  const vornel_options options{"utf-8", "utf-8", counts.data()};
  char buffer[8];
  size_t size = 0;
  vornel_error* error = nullptr;
  EXPECT_EQ(
      vornel_convert_into(chain.get(), "aaa", 3, &options, buffer, sizeof buffer, &size, &error),
      VORNEL_ERROR_BUFFER_TOO_SMALL);
  vornel_error_free(error);
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(counts[0], 0u);
  EXPECT_EQ(
      vornel_convert_into(chain.get(), "aa", 2, &options, buffer, sizeof buffer, &size, nullptr),
      VORNEL_OK);
  EXPECT_EQ(std::string(buffer, size), "xyzxyz");
  EXPECT_EQ(counts[0], 2u);
}

TEST(CInterfaceTest, CodePagesOfInputAndOutput) {
  // "あ" -> "ア" read as EUC-JP, written as CP932.
  const DictionaryHandle kana = FromMemory("\xE3\x81\x82\t\xE3\x82\xA2\n");
  const ChainHandle chain = ChainOf({kana.get()}, {VORNEL_ORDER_FORWARD});
  const vornel_options options{"euc-jp", "cp932", nullptr};
  char* output = nullptr;
  size_t size = 0;
  ASSERT_EQ(vornel_convert(chain.get(), "\xA4\xA2!", 3, &options, &output, &size, nullptr),
            VORNEL_OK);
  EXPECT_EQ(std::string(output, size), "\x83\x41!");
  vornel_free(output);
}

// Hands out bytes to the library's reader callback from at, in pieces of at most step bytes.
struct Source {
  std::string bytes;
  std::size_t at = 0;
  std::size_t step = 0;  // at most this many bytes a read
};

// Copies the smallest of the capacity, step and the bytes left, so once every byte is delivered it
// returns 0.
ptrdiff_t ReadSome(void* context, char* buffer, size_t capacity) {
  auto* source = static_cast<Source*>(context);
  const std::size_t count = std::min({capacity, source->step, source->bytes.size() - source->at});
  std::memcpy(buffer, source->bytes.data() + source->at, count);
  source->at += count;
  return static_cast<ptrdiff_t>(count);
}

// Appends each written piece to the std::string passed as context and reports success with 0.
int Append(void* context, const char* bytes, size_t size) {
  static_cast<std::string*>(context)->append(bytes, size);
  return 0;
}

// Returns 1, which the stream conversion below reports as VORNEL_ERROR_STREAM.
int RefuseToWrite(void*, const char*, size_t) {
  return 1;
}

TEST(CInterfaceTest, StreamsConvertInPiecesAsWholeTextsDo) {
  // More than two pieces of a few MiB, with keys across every line: the same bytes and
  // counts as the buffer conversion.
  const DictionaryHandle words = FromMemory("ab\tX\nXc\tY\n\xE3\x81\x82\t\xE3\x82\xA2\n");
  const ChainHandle chain = ChainOf({words.get()}, {VORNEL_ORDER_FORWARD});
  // Each 14-byte line ("abc ", the 3-byte あ, " abcab\n") is added whole, so the text is a multiple
  // of 14 bytes and at least 10 MiB.
  std::string text;
  while (text.size() < (std::size_t{10} << 20)) text += "abc \xE3\x81\x82 abcab\n";
  std::vector<uint64_t> wholeCounts(3, 0);
  const std::string whole = Convert(chain.get(), text, wholeCounts.data());

  // 100000 is not a multiple of 14 (the remainder is 12), so pieces end inside keys and inside the
  // 3 bytes of あ.
  Source source{text, 0, 100000};
  std::string streamed;
  std::vector<uint64_t> counts(3, 0);
  const vornel_options options{"utf-8", "utf-8", counts.data()};
  vornel_error* error = nullptr;
  ASSERT_EQ(
      vornel_convert_stream(chain.get(), ReadSome, &source, Append, &streamed, &options, &error),
      VORNEL_OK)
      << vornel_error_message(error);
  // EXPECT_TRUE keeps a mismatch from printing two strings of over 10 MiB.
  EXPECT_TRUE(streamed == whole);
  EXPECT_EQ(counts, wholeCounts);

  // A character the output cannot hold, far into the stream: its index counts from the
  // stream's start, not the piece's.
  Source late{text + "\xE2\x80\x8B\n", 0, 1 << 20};
  std::string partial;
  const vornel_options cp932{"utf-8", "cp932", nullptr};
  EXPECT_EQ(vornel_convert_stream(chain.get(), ReadSome, &late, Append, &partial, &cp932, &error),
            VORNEL_ERROR_UNWRITABLE);
  // Each line of 14 bytes converts to "Y ア YX\n", 7 characters.
  const std::size_t characters = 7 * (text.size() / 14);
  EXPECT_EQ(vornel_error_offset(error), static_cast<int64_t>(characters));
  vornel_error_free(error);

  // With nullptr options the call still runs and fails only because the writer returns non-zero.
  Source again{"ab\n", 0, 10};
  EXPECT_EQ(
      vornel_convert_stream(chain.get(), ReadSome, &again, RefuseToWrite, nullptr, nullptr, &error),
      VORNEL_ERROR_STREAM);
  vornel_error_free(error);
}

TEST(CInterfaceTest, FilesConvertInPlaceOrNotAtAll) {
  TemporaryFolder folder;
  const DictionaryHandle kana = FromMemory("\xE3\x81\x82\t\xE3\x82\xA2\nz\t\xE2\x80\x8B\n");
  const ChainHandle chain = ChainOf({kana.get()}, {VORNEL_ORDER_FORWARD});
  // Input and output are the same path: the file is converted in place.
  const std::string file = folder.Write("a.txt", "\xE3\x81\x82\n").string();
  const vornel_options options{"utf-8", "utf-8", nullptr};
  ASSERT_EQ(vornel_convert_file(chain.get(), file.c_str(), file.c_str(), &options, nullptr),
            VORNEL_OK);
  EXPECT_EQ(folder.Read("a.txt"), "\xE3\x82\xA2\n");

  // An unwritable character: the output file keeps its old bytes.
  const std::string bad = folder.Write("b.txt", "z\n").string();
  // Existing contents that a failed conversion must leave in place.
  const std::string out = folder.Write("out.txt", "old").string();
  const vornel_options cp932{"utf-8", "cp932", nullptr};
  vornel_error* error = nullptr;
  EXPECT_EQ(vornel_convert_file(chain.get(), bad.c_str(), out.c_str(), &cp932, &error),
            VORNEL_ERROR_UNWRITABLE);
  vornel_error_free(error);
  EXPECT_EQ(folder.Read("out.txt"), "old");

  const std::string missing = (folder.path() / "none.txt").string();
  // A missing input is a file error that names the input's path.
  EXPECT_EQ(vornel_convert_file(chain.get(), missing.c_str(), out.c_str(), &options, &error),
            VORNEL_ERROR_FILE);
  EXPECT_EQ(std::string(vornel_error_file(error)), missing);
  vornel_error_free(error);
}

// Eight threads converting through one dictionary at once, each its own texts and counts.
TEST(CInterfaceTest, EightThreadsShareOneDictionary) {
  // ka->KA and ki->KI turn "kaki" into "KAKI", which pair 2 then turns into "persimmon". That pair
  // therefore counts once per conversion, 300 per thread.
  const DictionaryHandle kana = FromMemory("ka\tKA\nki\tKI\nKAKI\tpersimmon\n");
  vornel_dictionary* dictionary = kana.get();
  std::vector<std::thread> threads;
  // Each thread writes only its own slot: -1 if its chain could not be made, otherwise the number
  // of wrong conversions.
  std::vector<int> wrong(8, 0);
  std::vector<uint64_t> persimmons(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread makes its own chain of the shared dictionary, so that preparing an order
      // happens from several threads at once too.
      const vornel_order order = VORNEL_ORDER_FORWARD;
      vornel_chain* chain = nullptr;
      if (vornel_chain_new(&dictionary, &order, 1, &chain, nullptr) != VORNEL_OK) {
        wrong[t] = -1;
        return;
      }
      std::vector<uint64_t> counts(3, 0);
      for (int i = 0; i < 300; ++i) {
        // The number differs for each thread and call, matches no key, and must come through
        // unchanged.
        const std::string input = "kaki " + std::to_string(t * 1000 + i) + " ki";
        const std::string expected = "persimmon " + std::to_string(t * 1000 + i) + " KI";
        vornel_options options{"utf-8", "utf-8", counts.data()};
        char* output = nullptr;
        size_t size = 0;
        if (vornel_convert(chain, input.data(), input.size(), &options, &output, &size, nullptr) !=
                VORNEL_OK ||
            std::string(output, size) != expected) {
          ++wrong[t];
        }
        vornel_free(output);
      }
      // Each thread's counts array is its own, so this read needs no locking.
      persimmons[t] = counts[2];
      vornel_chain_free(chain);
    });
  }
  // All threads are joined before wrong and persimmons are read.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(persimmons[t], 300u) << "thread " << t;
  }
}

}  // namespace
