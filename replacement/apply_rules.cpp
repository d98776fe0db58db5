#include "replacement/apply_rules.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "common/fork_join.h"
#include "common/memory_prefault.h"
#include "replacement/conversion_plan.h"
#include "replacement/line_block_applier.h"
#include "replacement/replace_all.h"
#include "replacement/rule_applier.h"

namespace vornel::replacement {
namespace {

// Progress reports are spaced in time so that a window's event queue is never flooded.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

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

// Applies the rules of a Chunks step one after the other, adding each rule's replacements to
// counts (indexed over all the rules) when given. False when stopped.
template <typename Char>
bool ApplyOneByOne(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                   const typename ConversionPlan<Char>::Step& step, ProgressReporter& reporter,
                   const EngineOptions& options, std::vector<std::size_t>* counts) {
  const std::size_t begin = step.begin;
  const std::size_t end = step.end;
  const std::size_t total = prepared.Rules().size();
  std::vector<std::size_t> runCounts;
  EngineOptions runOptions = options;
  runOptions.replacementCounts = counts != nullptr ? &runCounts : nullptr;
  RuleApplier<Char> applier(text, prepared.Rules().subspan(begin, end - begin), *step.index,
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

// Converts view into result with a LineBlocks step; false when nothing changed.
template <typename Char>
bool ConvertInLineBlocks(std::basic_string_view<Char> view, std::basic_string<Char>& result,
                         const PreparedRules<Char>& prepared,
                         const typename ConversionPlan<Char>::Step& step,
                         const EngineOptions& options, std::size_t* counts) {
  LineBlockApplier<Char> applier(prepared.Rules().subspan(step.begin, step.end - step.begin),
                                 *step.index, options.lineBlockUnits);
  return applier.ConvertTo(view, result, counts != nullptr ? counts + step.begin : nullptr);
}

// Applies the rules of a step as a plain loop of replace-alls. False when stopped.
template <typename Char>
bool ApplyAsPlainLoop(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                      const typename ConversionPlan<Char>::Step& step, ProgressReporter& reporter,
                      std::vector<std::size_t>* counts) {
  std::basic_string<Char> spare;
  for (std::size_t i = step.begin; i < step.end; ++i) {
    if (!reporter.Report(i, prepared.Rules().size())) return false;
    const Rule<Char>& rule = prepared.Rules()[i];
    if (rule.from.empty()) continue;
    const std::size_t replaced = ReplaceAll(text, rule.from, rule.to, spare);
    if (counts != nullptr) (*counts)[i] += replaced;
  }
  return true;
}

// Carries out every step of the plan over the whole text on this thread. counts, when given,
// has one entry per rule and receives each rule's replacements. False when stopped.
template <typename Char>
bool ApplySteps(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                const ConversionPlan<Char>& plan, const ProgressFn* progress,
                const EngineOptions& options, std::vector<std::size_t>* counts) {
  ProgressReporter reporter(progress);
  const std::size_t total = prepared.Rules().size();
  for (const auto& step : plan.steps) {
    switch (step.strategy) {
      case Strategy::CharacterMap:
      case Strategy::OnePass:
        if (!reporter.Report(step.begin, total)) return false;
        step.replacer->Apply(text, counts != nullptr && step.strategy == Strategy::OnePass
                                       ? counts->data() + step.begin
                                       : nullptr);
        break;
      case Strategy::PlainLoop:
        if (!ApplyAsPlainLoop(text, prepared, step, reporter, counts)) return false;
        break;
      case Strategy::LineBlocks: {
        std::basic_string<Char> result;
        if (ConvertInLineBlocks<Char>(text, result, prepared, step, options,
                                      counts != nullptr ? counts->data() : nullptr)) {
          text.swap(result);
        }
        break;
      }
      case Strategy::Chunks:
      case Strategy::Automatic:
        if (!ApplyOneByOne(text, prepared, step, reporter, options, counts)) return false;
        break;
    }
  }
  reporter.Finished(total);
  return true;
}

// Applies every step over the units [data, data + size) in place (PartsForm::InPlaceEach);
// returns the result's length. counts, when given, has one entry per rule.
template <typename Char>
std::size_t ApplyStepsInPlace(Char* data, std::size_t size, const PreparedRules<Char>& prepared,
                              const ConversionPlan<Char>& plan, std::size_t* counts) {
  for (const auto& step : plan.steps) {
    if (step.replacer != nullptr) {
      size = step.replacer->ApplyInPlace(
          data, size,
          counts != nullptr && step.strategy == Strategy::OnePass ? counts + step.begin : nullptr);
      continue;
    }
    for (std::size_t i = step.begin; i < step.end; ++i) {
      const Rule<Char>& rule = prepared.Rules()[i];
      if (rule.from.empty()) continue;
      std::size_t replaced = 0;
      size = ReplaceAllInPlace(data, size, rule.from, rule.to, replaced);
      if (counts != nullptr) counts[i] += replaced;
    }
  }
  return size;
}

// Where to cut the text into parts: just after a line feed at or past each even share of it,
// in increasing order, none at 0 or at the end. No key holds a line feed, so no occurrence can
// run across such a line feed, no rule can remove it, and the parts convert on their own.
template <typename Char>
std::vector<std::size_t> PartStarts(const std::basic_string<Char>& text, std::size_t parts) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t from = std::max(starts.back(), text.size() / parts * k);
    const std::size_t lineFeed = text.find(Char('\n'), from);
    if (lineFeed == std::basic_string<Char>::npos || lineFeed + 1 >= text.size()) break;
    if (lineFeed + 1 > starts.back()) starts.push_back(lineFeed + 1);
  }
  return starts;
}

// Converts the parts of text side by side (see PartsForm). counts, when given, has one entry
// per rule.
template <typename Char>
void ApplyInParts(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                  const ConversionPlan<Char>& plan, const std::vector<std::size_t>& starts,
                  const EngineOptions& options, std::vector<std::size_t>* counts) {
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;
  const std::size_t parts = starts.size();
  const std::size_t ruleCount = prepared.Rules().size();
  std::vector<std::vector<std::size_t>> partCounts(counts != nullptr ? parts : 0,
                                                   std::vector<std::size_t>(ruleCount, 0));
  const auto countsOf = [&](std::size_t k) {
    return counts != nullptr ? partCounts[k].data() : nullptr;
  };
  const auto endOf = [&](std::size_t k) { return k + 1 < parts ? starts[k + 1] : text.size(); };
  const auto addCounts = [&] {
    for (const auto& c : partCounts) {
      for (std::size_t i = 0; i < ruleCount; ++i) (*counts)[i] += c[i];
    }
  };
  const OnePassReplacer<Char>* replacer =
      plan.steps.empty() ? nullptr : plan.steps.front().replacer;
  const bool inPlace =
      plan.partsForm == PartsForm::InPlaceEach ||
      (plan.partsForm == PartsForm::OneReplacerEach && replacer->ValuesNeverLonger());
  if (inPlace) {
    std::vector<std::size_t> lengths(parts);
    ForkJoin(parts, [&](std::size_t k) {
      Char* data = text.data() + starts[k];
      const std::size_t size = endOf(k) - starts[k];
      lengths[k] = plan.partsForm == PartsForm::InPlaceEach
                       ? ApplyStepsInPlace(data, size, prepared, plan, countsOf(k))
                       : replacer->ApplyInPlace(data, size, countsOf(k));
    });
    std::size_t length = lengths[0];
    for (std::size_t k = 1; k < parts; ++k) {
      if (length != starts[k]) {
        std::copy(text.data() + starts[k], text.data() + starts[k] + lengths[k],
                  text.data() + length);
      }
      length += lengths[k];
    }
    text.resize(length);
    if (counts != nullptr) addCounts();
    return;
  }
  if (plan.partsForm == PartsForm::CopiedParts) {
    EngineOptions onOneThread = options;
    onOneThread.useSecondThread = false;
    std::vector<String> copies(parts);
    for (std::size_t k = 1; k < parts; ++k) copies[k].assign(text, starts[k], endOf(k) - starts[k]);
    const std::size_t firstEnd = endOf(0);
    text.resize(firstEnd);
    // The later parts' old place is not written again before the parts are joined.
    ReleaseUnusedEnd(text.data(), (firstEnd + 1) * sizeof(Char), text.capacity() * sizeof(Char));
    ForkJoin(parts, [&](std::size_t k) {
      ApplySteps(k == 0 ? text : copies[k], prepared, plan, nullptr, onOneThread,
                 counts != nullptr ? &partCounts[k] : nullptr);
    });
    copies[0].swap(text);
    std::size_t total = 0;
    for (const String& copy : copies) total += copy.size();
    // Joined into a buffer of the final size, made ready at once, instead of growing the
    // first part (a copy of everything, page by page).
    text.reserve(total);
    PrefaultForWriting(text.data(), text.capacity() * sizeof(Char));
    for (const String& copy : copies) text.append(copy);
    if (counts != nullptr) addCounts();
    return;
  }
  // Each part's result apart (the first with room for all), then joined.
  const View whole(text);
  std::vector<String> results(parts);
  std::vector<char> changed(parts, 0);
  results[0].reserve(2 * whole.size() + 64);  // memory reserved but never written costs nothing
  ForkJoin(parts, [&](std::size_t k) {
    const View part = whole.substr(starts[k], endOf(k) - starts[k]);
    changed[k] = plan.partsForm == PartsForm::LineBlocksEach
                     ? ConvertInLineBlocks(part, results[k], prepared, plan.steps.front(), options,
                                           countsOf(k))
                     : replacer->ApplyTo(part, results[k], countsOf(k));
  });
  if (counts != nullptr) addCounts();
  if (std::none_of(changed.begin(), changed.end(), [](char c) { return c != 0; })) return;
  String joined;
  if (changed[0]) {
    joined.swap(results[0]);
  } else {
    joined.reserve(2 * whole.size() + 64);
    joined.append(whole.substr(0, endOf(0)));
  }
  for (std::size_t k = 1; k < parts; ++k) {
    if (changed[k]) {
      joined.append(results[k]);
      String().swap(results[k]);
    } else {
      joined.append(whole.substr(starts[k], endOf(k) - starts[k]));
    }
  }
  text.swap(joined);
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
  const bool reportsProgress = progress != nullptr && *progress;
  const ConversionPlan<Char> plan =
      ChoosePlan<Char>(prepared, text, reportsProgress, counts != nullptr, options);
  if (plan.parts > 1) {
    const std::vector<std::size_t> starts = PartStarts(text, plan.parts);
    if (starts.size() > 1) {
      ApplyInParts(text, prepared, plan, starts, options, counts);
      return true;
    }
  }
  return ApplySteps(text, prepared, plan, progress, options, counts);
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
