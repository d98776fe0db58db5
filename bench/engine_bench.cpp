// Google Benchmark timings of the rule engine against the plain loop of ReplaceAll, on
// generated Japanese-like text. Arguments: text size in KiB, pairs, percent of keys present.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/benchmark_dictionary.h"
#include "bench/japanese_text_generator.h"
#include "converter/engine/replace_all.h"
#include "platform/text_codec.h"
#include "replacement/apply_rules.h"

namespace {

using vornel::bench::KeyValuePairs;

// One generated text with its dictionary, shared by every benchmark run with the same arguments.
struct Workload {
  std::string text;
  KeyValuePairs pairs;
};

// Generated once per (KiB, pairs, percent) and kept in a static map; std::map nodes do not move,
// so the returned reference stays valid as other entries are added. The fixed seeds 1 and 2 give
// every benchmark the same text and keys for the same arguments.
const Workload& GetWorkload(std::size_t kib, std::size_t pairs, std::size_t percent) {
  static std::map<std::tuple<std::size_t, std::size_t, std::size_t>, Workload> cache;
  auto [it, inserted] = cache.try_emplace({kib, pairs, percent});
  if (inserted) {
    vornel::bench::JapaneseTextGenerator generator(1);
    // A kib of 1024 asks for at least 1,048,576 bytes; finishing whole lines makes it slightly
    // more.
    it->second.text = generator.Generate(kib * 1024);
    it->second.pairs = vornel::bench::MakeBenchmarkDictionary(
        generator, it->second.text, pairs, static_cast<double>(percent) / 100.0, 2);
  }
  return it->second;
}

// Copies each key/value pair into a Rule, keeping the pairs' order.
template <typename Char>
std::vector<vornel::replacement::Rule<Char>> MakeRules(
    const std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>& pairs) {
  std::vector<vornel::replacement::Rule<Char>> rules;
  for (const auto& [key, value] : pairs) rules.push_back({key, value});
  return rules;
}

// Bytes per iteration times iterations lets the library report throughput.
void SetCounters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Engine(benchmark::State& state) {
  const Workload& work = GetWorkload(static_cast<std::size_t>(state.range(0)),
                                     static_cast<std::size_t>(state.range(1)),
                                     static_cast<std::size_t>(state.range(2)));
  const auto rules = MakeRules<char>(work.pairs);
  for (auto _ : state) {
    // A fresh copy each iteration, so every run starts from the original text; the copy's time is
    // included.
    std::string text = work.text;
    vornel::replacement::ApplyRules<char>(text, rules);
    // Keeps the compiler from dropping the result as unused.
    benchmark::DoNotOptimize(text.data());
  }
  SetCounters(state, work.text.size());
}

void BM_EngineUtf16(benchmark::State& state) {
  const Workload& work = GetWorkload(static_cast<std::size_t>(state.range(0)),
                                     static_cast<std::size_t>(state.range(1)),
                                     static_cast<std::size_t>(state.range(2)));
  // Keys, values and text are converted once outside the timed loop, so the conversion to UTF-16
  // is not measured.
  std::vector<std::pair<std::u16string, std::u16string>> wide;
  for (const auto& [key, value] : work.pairs) {
    wide.emplace_back(vornel::platform::Utf8ToUtf16(key), vornel::platform::Utf8ToUtf16(value));
  }
  const auto rules = MakeRules<char16_t>(wide);
  const std::u16string original = vornel::platform::Utf8ToUtf16(work.text);
  for (auto _ : state) {
    std::u16string text = original;
    vornel::replacement::ApplyRules<char16_t>(text, rules);
    benchmark::DoNotOptimize(text.data());
  }
  // original.size() counts char16_t units of two bytes each.
  SetCounters(state, original.size() * 2);
}

void BM_PlainLoop(benchmark::State& state) {
  const Workload& work = GetWorkload(static_cast<std::size_t>(state.range(0)),
                                     static_cast<std::size_t>(state.range(1)),
                                     static_cast<std::size_t>(state.range(2)));
  for (auto _ : state) {
    std::string text = work.text;
    // One full pass over the text per pair in dictionary order, so text written by an earlier pair
    // can be matched by later ones.
    for (const auto& [key, value] : work.pairs) vornel::converter::ReplaceAll(text, key, value);
    benchmark::DoNotOptimize(text.data());
  }
  SetCounters(state, work.text.size());
}

}  // namespace

// Args are text KiB, pairs and percent of keys present; the rows vary text size, dictionary size
// and hit rate around the 1024/5000/5 case.
BENCHMARK(BM_Engine)
    ->Args({1024, 5000, 5})
    ->Args({8192, 5000, 5})
    ->Args({8192, 500, 5})
    ->Args({8192, 500, 100})
    ->Args({1024, 50000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineUtf16)->Args({2048, 5000, 5})->Unit(benchmark::kMillisecond);
// The plain loop is the baseline: (pairs x text) work, so it runs on the smaller workloads.
BENCHMARK(BM_PlainLoop)
    ->Args({1024, 500, 5})
    ->Args({1024, 5000, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Supplies main, which parses benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
