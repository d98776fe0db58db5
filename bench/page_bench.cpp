// vornel_page_bench: times the browser's page conversion (ApplyPairs) of a generated HTML body
// against one ReplaceText call per pair, and checks that both give the same HTML.
// Usage: vornel_page_bench [BODY_BYTES [PAIRS [PRESENT_FRACTION [FAST_RUNS [PLAIN_RUNS]]]]]
// Prints one line of key=value fields; exits 1 when the results differ.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench/benchmark_dictionary.h"
#include "bench/japanese_text_generator.h"
#include "browser/engine/apply_pairs.h"
#include "browser/engine/replace_text.h"
#include "platform/text_codec.h"

namespace {

// A body of paragraphs, one per generated line, with some markup for keys to meet.
std::string MakeBody(const std::string& text) {
  std::string body;
  body.reserve(text.size() + text.size() / 4);
  std::size_t start = 0;
  std::size_t line = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    body += line % 7 == 0 ? "<p class=\"note\">" : "<p>";
    body.append(text, start, end - start);
    body += "</p>\n";
    start = end + 2;
    ++line;
  }
  return body;
}

template <typename Run>
double MedianSeconds(int runs, Run&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t bodyBytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::size_t pairCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5000;
  const double present = argc > 3 ? std::strtod(argv[3], nullptr) : 0.05;
  const int fastRuns = argc > 4 ? std::atoi(argv[4]) : 5;
  const int plainRuns = argc > 5 ? std::atoi(argv[5]) : 1;
  if (bodyBytes == 0 || fastRuns < 1 || plainRuns < 1) {
    std::cerr << "vornel_page_bench: sizes and run counts must be positive\n";
    return 2;
  }

  vornel::bench::JapaneseTextGenerator generator(3);
  // Markup adds about 6% to the text.
  const std::string text = generator.Generate(bodyBytes * 94 / 100);
  const std::string body = MakeBody(text);
  const auto dictionary =
      vornel::bench::MakeBenchmarkDictionary(generator, text, pairCount, present, 4);
  vornel::browser::Pairs pairs;
  for (const auto& [key, value] : dictionary) {
    pairs.Keys.push_back(vornel::platform::Utf8ToUtf16(key));
    pairs.Values.push_back(vornel::platform::Utf8ToUtf16(value));
  }
  pairs.Count = static_cast<std::int32_t>(dictionary.size());
  const std::u16string html = vornel::platform::Utf8ToUtf16(body);

  std::u16string fast;
  const double fastSeconds = MedianSeconds(fastRuns, [&] {
    fast = html;
    vornel::browser::ApplyPairs(fast, pairs);
  });
  std::u16string plain;
  const double plainSeconds = MedianSeconds(plainRuns, [&] {
    plain = html;
    for (std::int32_t i = 0; i < pairs.Count; ++i) {
      plain = vornel::browser::ReplaceText(plain, pairs.Keys[i], pairs.Values[i], 1, -1,
                                           vornel::browser::kCompareExact);
    }
  });
  const bool identical = fast == plain;
  std::cout << "body_bytes=" << body.size() << " body_units=" << html.size()
            << " pairs=" << pairs.Count << " fast_s=" << fastSeconds << " plain_s=" << plainSeconds
            << " ratio=" << plainSeconds / fastSeconds
            << " identical=" << (identical ? "yes" : "no") << "\n";
  return identical ? 0 : 1;
}
