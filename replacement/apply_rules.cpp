#include "replacement/apply_rules.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "common/memory_prefault.h"
#include "common/usable_cores.h"
#include "replacement/line_block_applier.h"
#include "replacement/replace_all.h"
#include "replacement/rule_applier.h"

namespace vornel::replacement {
namespace {

// Progress reports are spaced in time so that a window's event queue is never flooded.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
constexpr std::size_t kSplitAboveBytes = std::size_t{1} << 20;

class ProgressReporter {
 public:
  explicit ProgressReporter(const ProgressFn* progress)
      : progress_(progress != nullptr && *progress ? progress : nullptr),
        lastReport_(std::chrono::steady_clock::now() - kProgressInterval) {}

  // False when the caller asked to stop.
  bool Report(std::size_t done, std::size_t total) {
    if (progress_ == nullptr) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport_ < kProgressInterval) return true;
    lastReport_ = now;
    return (*progress_)(done, total);
  }
  void Finished(std::size_t total) {
    if (progress_ != nullptr) (*progress_)(total, total);
  }

 private:
  const ProgressFn* progress_;
  std::chrono::steady_clock::time_point lastReport_;
};

// Applies the rules of a run one after the other, adding each rule's replacements to counts
// (indexed over all the rules) when given. False when stopped.
template <typename Char>
bool ApplyOneByOne(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                   const typename PreparedRules<Char>::Run& run, ProgressReporter& reporter,
                   const EngineOptions& options, std::vector<std::size_t>* counts) {
  const std::size_t begin = run.range.begin;
  const std::size_t end = run.range.end;
  const std::size_t total = prepared.Rules().size();
  std::vector<std::size_t> runCounts;
  EngineOptions runOptions = options;
  runOptions.replacementCounts = counts != nullptr ? &runCounts : nullptr;
  RuleApplier<Char> applier(text, prepared.Rules().subspan(begin, end - begin), *run.index,
                            runOptions);
  bool finished = true;
  for (std::size_t i = begin; i < end; ++i) {
    if (!reporter.Report(i, total)) {
      finished = false;
      break;
    }
    applier.Apply(i - begin);
  }
  applier.Finish();
  if (counts != nullptr) {
    for (std::size_t i = 0; i < runCounts.size(); ++i) (*counts)[begin + i] += runCounts[i];
  }
  return finished;
}

// Applies the rules of a run block by block (see LineBlockApplier); no key may hold a line
// feed.
template <typename Char>
void ApplyInLineBlocks(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                       const typename PreparedRules<Char>::Run& run, const EngineOptions& options,
                       std::vector<std::size_t>* counts) {
  const std::size_t begin = run.range.begin;
  LineBlockApplier<Char> applier(prepared.Rules().subspan(begin, run.range.end - begin), *run.index,
                                 options.chunkUnits);
  std::basic_string<Char> result;
  if (applier.ConvertTo(text, result, counts != nullptr ? counts->data() + begin : nullptr)) {
    text.swap(result);
  }
}

// Applies the rules of a run as a plain loop of replace-alls. False when stopped.
template <typename Char>
bool ApplyAsPlainLoop(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                      const typename PreparedRules<Char>::Run& run, ProgressReporter& reporter,
                      std::vector<std::size_t>* counts) {
  std::basic_string<Char> spare;
  for (std::size_t i = run.range.begin; i < run.range.end; ++i) {
    if (!reporter.Report(i, prepared.Rules().size())) return false;
    const Rule<Char>& rule = prepared.Rules()[i];
    if (rule.from.empty()) continue;
    const std::size_t replaced = ReplaceAll(text, rule.from, rule.to, spare);
    if (counts != nullptr) (*counts)[i] += replaced;
  }
  return true;
}

// Where to cut the text in two for two threads: just after a line feed near its middle, or 0.
// No key holds a line feed, so no occurrence can run across that line feed, no rule can
// remove it, and the halves convert on their own to the same result.
template <typename Char>
std::size_t CutForTwoThreads(const std::basic_string<Char>& text,
                             const PreparedRules<Char>& prepared, const ProgressFn* progress,
                             const EngineOptions& options) {
  const std::size_t minimum =
      options.splitAboveUnits != 0 ? options.splitAboveUnits : kSplitAboveBytes / sizeof(Char);
  if (progress != nullptr || !options.useSecondThread || text.size() < minimum || text.size() < 2 ||
      UsableCores() < 2 || !prepared.KeysHoldNoLineFeed()) {
    return 0;
  }
  const std::size_t lineFeed = text.find(Char('\n'), text.size() / 2);
  return lineFeed == std::basic_string<Char>::npos || lineFeed + 1 >= text.size() ? 0
                                                                                  : lineFeed + 1;
}

// counts, when given, has one entry per rule and receives each rule's replacements.
template <typename Char>
bool ApplyOnOneThread(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                      const ProgressFn* progress, const EngineOptions& options,
                      std::vector<std::size_t>* counts) {
  ProgressReporter reporter(progress);
  const std::size_t total = prepared.Rules().size();
  if (prepared.Composed() != nullptr && counts == nullptr) {
    if (!reporter.Report(0, total)) return false;
    if (prepared.Composed()->Apply(text)) {
      reporter.Finished(total);
      return true;
    }
  }
  if (const OnePassReplacer<Char>* fewRules = prepared.OnePassWhenFaster(text)) {
    if (!reporter.Report(0, total)) return false;
    fewRules->Apply(text, counts != nullptr ? counts->data() : nullptr);
    reporter.Finished(total);
    return true;
  }
  for (const auto& run : prepared.Runs()) {
    if (run.onePass) {
      if (!reporter.Report(run.range.begin, total)) return false;
      run.onePass->Apply(text, counts != nullptr ? counts->data() + run.range.begin : nullptr);
    } else if (!run.index) {
      if (!ApplyAsPlainLoop(text, prepared, run, reporter, counts)) return false;
    } else if (progress == nullptr && prepared.KeysHoldNoLineFeed() &&
               !LineBlockApplier<Char>::IsOneLongLine(text, options.chunkUnits)) {
      // Without progress reports the rules need not be done one after the other over the
      // whole text.
      ApplyInLineBlocks(text, prepared, run, options, counts);
    } else if (!ApplyOneByOne(text, prepared, run, reporter, options, counts)) {
      return false;
    }
  }
  reporter.Finished(total);
  return true;
}

// The one replacer that gives the whole conversion of text (the composed character map, or
// a plan of a single one-pass run), or null. Counts, when wanted, must be the run's own.
template <typename Char>
const OnePassReplacer<Char>* WholeConversionInOnePass(const std::basic_string<Char>& text,
                                                      const PreparedRules<Char>& prepared,
                                                      bool countsWanted) {
  if (prepared.Composed() != nullptr && !countsWanted) {
    if (const OnePassReplacer<Char>* replacer = prepared.Composed()->ReplacerFor(text)) {
      return replacer;
    }
  }
  const auto& runs = prepared.Runs();
  if (runs.size() == 1 && runs.front().onePass) return runs.front().onePass.get();
  return prepared.OnePassWhenFaster(text);
}

// True when every run can write its result over the text: one-pass runs and plain loops
// whose values are never longer than their keys.
template <typename Char>
bool RunsWriteInPlace(const PreparedRules<Char>& prepared) {
  for (const auto& run : prepared.Runs()) {
    if (run.onePass) {
      if (!run.onePass->ValuesNeverLonger()) return false;
    } else if (run.index) {
      return false;
    } else {
      for (std::size_t i = run.range.begin; i < run.range.end; ++i) {
        if (prepared.Rules()[i].to.size() > prepared.Rules()[i].from.size()) return false;
      }
    }
  }
  return true;
}

// Applies every run over the units [data, data + size) in place (RunsWriteInPlace must
// hold); returns the result's length. counts, when given, has one entry per rule.
template <typename Char>
std::size_t ApplyRunsInPlace(Char* data, std::size_t size, const PreparedRules<Char>& prepared,
                             std::size_t* counts) {
  for (const auto& run : prepared.Runs()) {
    if (run.onePass) {
      size = run.onePass->ApplyInPlace(data, size,
                                       counts != nullptr ? counts + run.range.begin : nullptr);
      continue;
    }
    for (std::size_t i = run.range.begin; i < run.range.end; ++i) {
      const Rule<Char>& rule = prepared.Rules()[i];
      if (rule.from.empty()) continue;
      std::size_t replaced = 0;
      size = ReplaceAllInPlace(data, size, rule.from, rule.to, replaced);
      if (counts != nullptr) counts[i] += replaced;
    }
  }
  return size;
}

// Converts the halves [0, cut) and [cut, size) of text on two threads without copying them
// first. In place, convertInPlace(data, size, counts) writes over each half and returns its
// result's length, and the gap between the results is closed; otherwise
// convertTo(half, result, counts) writes each half's result apart (returning false when the
// half is unchanged) and the two are joined, the text's own memory going first when it is
// read no more.
template <typename Char, typename InPlace, typename To>
void ApplyHalvesOnTwoThreads(std::basic_string<Char>& text, std::size_t cut, bool inPlace,
                             InPlace convertInPlace, To convertTo,
                             std::vector<std::size_t>* counts) {
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;
  std::vector<std::size_t> secondCounts(counts != nullptr ? counts->size() : 0, 0);
  std::size_t* wantedSecondCounts = counts != nullptr ? secondCounts.data() : nullptr;
  std::size_t* wantedCounts = counts != nullptr ? counts->data() : nullptr;
  const View whole(text);
  String first;
  String second;
  bool secondChanged = false;
  std::size_t secondLength = 0;
  std::exception_ptr secondError;
  const auto convertSecond = [&] {
    try {
      if (inPlace) {
        secondLength = convertInPlace(text.data() + cut, text.size() - cut, wantedSecondCounts);
      } else {
        secondChanged = convertTo(whole.substr(cut), second, wantedSecondCounts);
      }
    } catch (...) {
      secondError = std::current_exception();  // out of memory: passed on to the caller
    }
  };
  std::thread helper;
  try {
    helper = std::thread(convertSecond);
  } catch (const std::system_error&) {
    convertSecond();  // no thread to be had
  }
  std::size_t firstLength = cut;
  bool firstChanged = false;
  try {
    if (inPlace) {
      firstLength = convertInPlace(text.data(), cut, wantedCounts);
    } else {
      // Room for the second half's result too, so that it is appended where it is instead of
      // both being copied into a new buffer: memory reserved but never written costs nothing.
      first.reserve(2 * whole.size() + 64);
      firstChanged = convertTo(whole.substr(0, cut), first, wantedCounts);
    }
  } catch (...) {
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (secondError) std::rethrow_exception(secondError);
  for (std::size_t i = 0; i < secondCounts.size(); ++i) (*counts)[i] += secondCounts[i];
  if (inPlace) {
    if (firstLength != cut) {
      std::copy(text.data() + cut, text.data() + cut + secondLength, text.data() + firstLength);
    }
    text.resize(firstLength + secondLength);
    return;
  }
  if (!firstChanged && !secondChanged) return;
  if (!firstChanged) {
    second.insert(0, whole.substr(0, cut));
    text.swap(second);
    return;
  }
  if (!secondChanged) {
    first.append(whole.substr(cut));
    text.swap(first);
    return;
  }
  String().swap(text);
  if (first.capacity() < first.size() + second.size()) {
    String joined;
    joined.reserve(first.size() + second.size());
    PrefaultForWriting(joined.data(), joined.capacity() * sizeof(Char));
    joined.append(first);
    first.swap(joined);
  }
  first.append(second);
  text.swap(first);
}

}  // namespace

template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, std::span<const Rule<Char>> rules,
                const ProgressFn* progress, const EngineOptions& options) {
  return ApplyRules(text, PreparedRules<Char>(rules, options), progress, options);
}

template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                const ProgressFn* progress, const EngineOptions& options) {
  std::vector<std::size_t>* counts = options.replacementCounts;
  if (counts != nullptr) counts->assign(prepared.Rules().size(), 0);
  const std::size_t cut = CutForTwoThreads(text, prepared, progress, options);
  if (cut == 0) return ApplyOnOneThread(text, prepared, progress, options, counts);
  using View = std::basic_string_view<Char>;
  if (const OnePassReplacer<Char>* replacer =
          WholeConversionInOnePass(text, prepared, counts != nullptr)) {
    ApplyHalvesOnTwoThreads(
        text, cut, replacer->ValuesNeverLonger(),
        [replacer](Char* data, std::size_t size, std::size_t* c) {
          return replacer->ApplyInPlace(data, size, c);
        },
        [replacer](View half, std::basic_string<Char>& result, std::size_t* c) {
          return replacer->ApplyTo(half, result, c);
        },
        counts);
    return true;
  }
  if (RunsWriteInPlace(prepared)) {
    ApplyHalvesOnTwoThreads(
        text, cut, true,
        [&prepared](Char* data, std::size_t size, std::size_t* c) {
          return ApplyRunsInPlace(data, size, prepared, c);
        },
        [](View, std::basic_string<Char>&, std::size_t*) { return false; }, counts);
    return true;
  }
  const auto& runs = prepared.Runs();
  if (runs.size() == 1 && runs.front().index) {
    const auto& run = runs.front();
    const auto rules = prepared.Rules().subspan(run.range.begin, run.range.end - run.range.begin);
    ApplyHalvesOnTwoThreads(
        text, cut, false, [](Char*, std::size_t size, std::size_t*) { return size; },
        [&](View half, std::basic_string<Char>& result, std::size_t* c) {
          LineBlockApplier<Char> applier(rules, *run.index, options.chunkUnits);
          return applier.ConvertTo(half, result, c != nullptr ? c + run.range.begin : nullptr);
        },
        counts);
    return true;
  }
  EngineOptions onOneThread = options;
  onOneThread.useSecondThread = false;
  std::basic_string<Char> second(text, cut);
  text.resize(cut);
  // The second half's old place is not written again before the halves are joined.
  ReleaseUnusedEnd(text.data(), (cut + 1) * sizeof(Char), text.capacity() * sizeof(Char));
  std::vector<std::size_t> secondCounts(counts != nullptr ? counts->size() : 0, 0);
  std::vector<std::size_t>* wantedSecondCounts = counts != nullptr ? &secondCounts : nullptr;
  std::exception_ptr secondError;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        ApplyOnOneThread(second, prepared, nullptr, onOneThread, wantedSecondCounts);
      } catch (...) {
        secondError = std::current_exception();  // out of memory: passed on to the caller
      }
    });
  } catch (const std::system_error&) {
    // no thread to be had
    ApplyOnOneThread(second, prepared, nullptr, onOneThread, wantedSecondCounts);
  }
  try {
    ApplyOnOneThread(text, prepared, nullptr, onOneThread, counts);
  } catch (...) {
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (secondError) std::rethrow_exception(secondError);
  // Joined into a buffer of the final size, made ready at once, instead of growing the first
  // half (a copy of everything, page by page).
  std::basic_string<Char> joined;
  joined.reserve(text.size() + second.size());
  PrefaultForWriting(joined.data(), joined.capacity() * sizeof(Char));
  joined.append(text).append(second);
  text.swap(joined);
  for (std::size_t i = 0; i < secondCounts.size(); ++i) (*counts)[i] += secondCounts[i];
  return true;
}

template bool ApplyRules<char>(std::string&, std::span<const Rule<char>>, const ProgressFn*,
                               const EngineOptions&);
template bool ApplyRules<char16_t>(std::u16string&, std::span<const Rule<char16_t>>,
                                   const ProgressFn*, const EngineOptions&);
template bool ApplyRules<char>(std::string&, const PreparedRules<char>&, const ProgressFn*,
                               const EngineOptions&);
template bool ApplyRules<char16_t>(std::u16string&, const PreparedRules<char16_t>&,
                                   const ProgressFn*, const EngineOptions&);

}  // namespace vornel::replacement
