#include "replacement/prepared_rules.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "replacement/replace_all.h"

namespace vornel::replacement {
namespace {

constexpr std::size_t kMinimumComposedRules = 8;
// A run of at most this many rules is applied as plain replace-alls: each costs one search of
// the text, less than indexing every key and rewriting the text chunk by chunk.
constexpr std::size_t kMaximumPlainLoopRules = 16;

}  // namespace

template <typename Char>
PreparedRules<Char>::PreparedRules(std::span<const Rule<Char>> rules, const EngineOptions& options)
    : rules_(rules) {
  for (const Rule<Char>& rule : rules) {
    if (rule.from.find(Char('\n')) != std::basic_string_view<Char>::npos) {
      keysHoldNoLineFeed_ = false;
    }
  }
  const std::vector<RuleSegment> plan = options.onePassRuns
                                            ? PlanRuleSegments<Char>(rules)
                                            : std::vector<RuleSegment>{{0, rules.size(), false}};
  // A character map pays where the plan would apply rules one by one; a single pass of the
  // plan already does as well, and a few rules are searched faster on their own.
  const bool onePassAlready = plan.size() == 1 && plan.front().onePass;
  if (options.onePassRuns && !onePassAlready && rules.size() >= kMinimumComposedRules) {
    composed_ = ComposedCharacterRules<Char>::Compose(rules);
  }
  for (const RuleSegment& segment : plan) {
    Run run;
    run.range = segment;
    const auto part = rules.subspan(segment.begin, segment.end - segment.begin);
    if (segment.onePass) {
      run.onePass = std::make_unique<OnePassReplacer<Char>>(part);
    } else if (part.size() > kMaximumPlainLoopRules) {
      run.index = std::make_unique<KeyOccurrenceIndex<Char>>(part);
    }
    runs_.push_back(std::move(run));
  }
  if (options.onePassRuns && plan.size() == 1 && !plan.front().onePass && rules.size() >= 2 &&
      rules.size() <= kMaximumPlainLoopRules && FormOneRun(rules)) {
    fewRulesInOnePass_ = std::make_unique<OnePassReplacer<Char>>(rules);
  }
}

template <typename Char>
const OnePassReplacer<Char>* PreparedRules<Char>::OnePassWhenFaster(
    std::basic_string_view<Char> text) const {
  if (!fewRulesInOnePass_) return nullptr;
  // Which is faster depends on how densely the keys occur and on what the values do to the
  // text's length, so both are timed on a sample from the text's start, the best of three
  // tries each so that a moment's interruption does not decide; either gives the same
  // result. A small text is not worth the sample.
  constexpr std::size_t kSampleUnits = std::size_t{32} << 10;
  constexpr int kTries = 3;
  if (text.size() < 8 * kSampleUnits) return nullptr;
  using Clock = std::chrono::steady_clock;
  const std::basic_string_view<Char> sample = text.substr(0, kSampleUnits);
  std::basic_string<Char> converted(sample);
  // Where two rules or more occur, the rules one by one rewrite the whole text once each and
  // the pass once: the pass is faster on the whole text, even where a sample small enough for
  // the cache says otherwise.
  std::vector<std::size_t> counts(rules_.size(), 0);
  fewRulesInOnePass_->Apply(converted, counts.data());
  if (std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n != 0; }) >= 2) {
    return fewRulesInOnePass_.get();
  }
  std::basic_string<Char> spare;
  Clock::duration bySearches = Clock::duration::max();
  Clock::duration inOnePass = Clock::duration::max();
  for (int trial = 0; trial < kTries; ++trial) {
    converted.assign(sample);
    const auto start = Clock::now();
    for (const Rule<Char>& rule : rules_) {
      if (!rule.from.empty()) ReplaceAll(converted, rule.from, rule.to, spare);
    }
    const auto searched = Clock::now();
    converted.assign(sample);
    const auto copied = Clock::now();
    fewRulesInOnePass_->Apply(converted);
    const auto passed = Clock::now();
    bySearches = std::min(bySearches, searched - start);
    inOnePass = std::min(inOnePass, passed - copied);
  }
  return inOnePass < bySearches ? fewRulesInOnePass_.get() : nullptr;
}

template class PreparedRules<char>;
template class PreparedRules<char16_t>;

}  // namespace vornel::replacement
