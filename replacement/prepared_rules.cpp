#include "replacement/prepared_rules.h"

#include <algorithm>
#include <vector>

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
  const Strategy forced = options.strategy;
  const std::vector<RuleSegment> whole = {{0, rules.size(), false}};
  std::vector<RuleSegment> plan = whole;
  if (forced == Strategy::OnePass) {
    plan = SplitIntoOnePassRuns<Char>(rules);
  } else if (options.onePassRuns &&
             (forced == Strategy::Automatic || forced == Strategy::CharacterMap)) {
    plan = PlanRuleSegments<Char>(rules);
  }
  // A character map pays where the plan would apply rules one by one; a single pass of the
  // plan already does as well, and a few rules are searched faster on their own.
  const bool onePassAlready = plan.size() == 1 && plan.front().onePass;
  if (forced == Strategy::CharacterMap ||
      (forced == Strategy::Automatic && options.onePassRuns && !onePassAlready &&
       rules.size() >= kMinimumComposedRules)) {
    composed_ = ComposedCharacterRules<Char>::Compose(rules);
  }
  const bool indexAlways = forced == Strategy::Chunks || forced == Strategy::LineBlocks;
  for (const RuleSegment& segment : plan) {
    Run run;
    run.range = segment;
    const auto part = rules.subspan(segment.begin, segment.end - segment.begin);
    if (segment.onePass) {
      run.onePass = std::make_unique<OnePassReplacer<Char>>(part);
    } else if (indexAlways ||
               (forced != Strategy::PlainLoop && part.size() > kMaximumPlainLoopRules)) {
      run.index = std::make_unique<KeyOccurrenceIndex<Char>>(part);
    }
    runs_.push_back(std::move(run));
  }
  if (forced == Strategy::Automatic && options.onePassRuns && plan.size() == 1 &&
      !plan.front().onePass && rules.size() >= 2 && rules.size() <= kMaximumPlainLoopRules &&
      FormOneRun(rules)) {
    fewRulesInOnePass_ = std::make_unique<OnePassReplacer<Char>>(rules);
  }
}

template class PreparedRules<char>;
template class PreparedRules<char16_t>;

}  // namespace vornel::replacement
