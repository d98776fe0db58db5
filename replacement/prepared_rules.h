#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "replacement/composed_character_rules.h"
#include "replacement/key_occurrence_index.h"
#include "replacement/one_pass_replacer.h"
#include "replacement/rule.h"
#include "replacement/rule_groups.h"

namespace vornel::replacement {

// A list of rules made ready to apply: split into runs (PlanRuleSegments), with the one-pass
// table or the key index of each run built. Building it reads every key once; a caller that
// converts many texts with one dictionary builds it once and passes it to ApplyRules for
// each. It only reads the rules, which must outlive it, and may be shared between threads.
// Example: PreparedRules<char> prepared(rules); for (auto& text : texts) ApplyRules(text,
// prepared);
template <typename Char>
class PreparedRules {
 public:
  struct Run {
    RuleSegment range;
    std::unique_ptr<OnePassReplacer<Char>> onePass;   // for a one-pass run
    std::unique_ptr<KeyOccurrenceIndex<Char>> index;  // for runs applied rule by rule
    // Neither: a run of so few rules that each is applied as a plain replace-all over the
    // whole text (see ReplaceAll), which costs less than building an index.
  };

  // options.onePassRuns and options.strategy decide what is built; a forced strategy gets
  // what it needs (see ChoosePlan).
  explicit PreparedRules(std::span<const Rule<Char>> rules, const EngineOptions& options = {});

  std::span<const Rule<Char>> Rules() const { return rules_; }
  // All the rules composed into one character map (see ComposedCharacterRules), or null.
  // It gives the same text as the runs, but no count per rule.
  const ComposedCharacterRules<Char>* Composed() const { return composed_.get(); }
  const std::vector<Run>& Runs() const { return runs_; }
  // For a list of a few rules that form one run but are too few to be planned as one (see
  // PlanRuleSegments): the one-pass replacer of them all, which ChoosePlan takes for a text
  // dense with their keys; null otherwise.
  const OnePassReplacer<Char>* FewRulesInOnePass() const { return fewRulesInOnePass_.get(); }
  // True when some run is applied rule by rule over chunks of the text (see RuleApplier).
  bool RewritesChunks() const {
    for (const Run& run : runs_) {
      if (run.index) return true;
    }
    return false;
  }
  // True when no key holds a line feed, so that a text can be cut after any line feed.
  bool KeysHoldNoLineFeed() const { return keysHoldNoLineFeed_; }

 private:
  std::span<const Rule<Char>> rules_;
  std::vector<Run> runs_;
  std::unique_ptr<ComposedCharacterRules<Char>> composed_;
  std::unique_ptr<OnePassReplacer<Char>> fewRulesInOnePass_;
  bool keysHoldNoLineFeed_ = true;
};

extern template class PreparedRules<char>;
extern template class PreparedRules<char16_t>;

}  // namespace vornel::replacement
