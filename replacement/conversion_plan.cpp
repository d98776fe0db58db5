/*
 * Decides how one text is converted with a set of prepared rules: a list of steps, each applying a
 * range of rules by one strategy, then whether the text is cut into parts converted side by side,
 * and in what form. ChoosePlan settles the steps first: a composed character map, else the
 * few-rules replacer if a sample shows it pays, else one step per run of the prepared rules. It
 * then decides the split from the text's size, the options and the cores. The steps hold pointers
 * to replacers and indexes taken from the prepared rules. DescribePlan turns a finished plan into
 * lines for a reader, naming each strategy through StrategyName.
 */
#include "replacement/conversion_plan.h"

#include <algorithm>

#include "common/usable_cores.h"
#include "replacement/line_block_applier.h"

namespace vornel::replacement {
namespace {

// The default split threshold in bytes. It is divided by the unit size where the minimum is worked
// out, so for char16_t it is 524288 units.
constexpr std::size_t kSplitAboveBytes = std::size_t{1} << 20;
// A few rules in one pass are tried on a sample from the start of a text this many times its
// size and more.
constexpr std::size_t kSampleUnits = std::size_t{32} << 10;
// 8 × 32768 = 262144 units: the sample pass then costs at most an eighth of the text's length.
constexpr std::size_t kSampledTextUnits = 8 * kSampleUnits;

// How many of the few rules occur in a sample from the text's start.
template <typename Char>
std::size_t RulesOccurringInSample(const OnePassReplacer<Char>& replacer, std::size_t rules,
                                   std::basic_string_view<Char> text) {
  std::basic_string<Char> sample(text.substr(0, kSampleUnits));
  // One count per rule, filled by Apply. Only whether a count is nonzero is used here.
  std::vector<std::size_t> counts(rules, 0);
  replacer.Apply(sample, counts.data());
  return static_cast<std::size_t>(
      std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n != 0; }));
}

// Returns false for any LineBlocks or Chunks step, and for a replacer or plain-loop step that can
// lengthen the text. A plan with no steps returns true.
template <typename Char>
bool StepsWriteInPlace(const ConversionPlan<Char>& plan, std::span<const Rule<Char>> rules) {
  for (const auto& step : plan.steps) {
    if (step.replacer != nullptr) {
      if (!step.replacer->ValuesNeverLonger()) return false;
    } else if (step.strategy != Strategy::PlainLoop) {
      return false;
    } else {
      for (std::size_t i = step.begin; i < step.end; ++i) {
        if (rules[i].to.size() > rules[i].from.size()) return false;
      }
    }
  }
  return true;
}

}  // namespace

// The steps are fixed before the split is considered, and the split's form depends on those steps.
template <typename Char>
ConversionPlan<Char> ChoosePlan(const PreparedRules<Char>& prepared,
                                std::basic_string_view<Char> text, bool reportsProgress,
                                bool countsWanted, const EngineOptions& options) {
  using Plan = ConversionPlan<Char>;
  Plan plan;
  const std::size_t ruleCount = prepared.Rules().size();
  const Strategy forced = options.strategy;
  const OnePassReplacer<Char>* map = prepared.Composed() != nullptr && !countsWanted
                                         ? prepared.Composed()->ReplacerFor(text)
                                         : nullptr;
  const OnePassReplacer<Char>* few = prepared.FewRulesInOnePass();
  if (map != nullptr) {
    plan.steps.push_back({Strategy::CharacterMap, 0, ruleCount,
                          "every key is one character: the rules compose into one map", map,
                          nullptr});
  } else if (few != nullptr && text.size() >= kSampledTextUnits &&
             RulesOccurringInSample(*few, ruleCount, text) >= 2) {
    plan.steps.push_back({Strategy::OnePass, 0, ruleCount,
                          "a few rules that cannot see one another's output, two or more of "
                          "them in a sample of the text",
                          few, nullptr});
  } else {
    // With progress reported, a forced LineBlocks still becomes Chunks, with "progress is
    // reported" as the reason.
    const bool blocksHold = !reportsProgress && prepared.KeysHoldNoLineFeed();
    for (const auto& run : prepared.Runs()) {
      typename Plan::Step step{
          Strategy::PlainLoop, run.range.begin, run.range.end, "", nullptr, nullptr};
      if (run.onePass) {
        step = {Strategy::OnePass, run.range.begin,
                run.range.end,     "no rule of the run can see another's output",
                run.onePass.get(), nullptr};
      } else if (!run.index) {
        step.why = forced == Strategy::PlainLoop ? "forced" : "few rules: a search each";
      } else if (blocksHold &&
                 (forced == Strategy::LineBlocks ||
                  (forced != Strategy::Chunks &&
                   !LineBlockApplier<Char>::IsOneLongLine(text, options.lineBlockUnits)))) {
        step = {Strategy::LineBlocks,
                run.range.begin,
                run.range.end,
                "key index; no key holds a line feed, so blocks of lines convert on their own",
                nullptr,
                run.index.get()};
      } else {
        step = {Strategy::Chunks,
                run.range.begin,
                run.range.end,
                forced == Strategy::Chunks       ? "forced"
                : reportsProgress                ? "key index; progress is reported rule by rule"
                : !prepared.KeysHoldNoLineFeed() ? "key index; a key holds a line feed"
                                                 : "key index; the text is one long line",
                nullptr,
                run.index.get()};
      }
      plan.steps.push_back(step);
    }
  }

  // Zero in options.splitAboveUnits means the default: 1048576 units for char, 524288 for
  // char16_t.
  const std::size_t minimum =
      options.splitAboveUnits != 0 ? options.splitAboveUnits : kSplitAboveBytes / sizeof(Char);
  if (reportsProgress || !options.useSecondThread || !prepared.KeysHoldNoLineFeed() ||
      text.size() < minimum || text.size() < 2) {
    return plan;
  }
  // Asked only for a text large enough to cut, so that many small files cost no system call.
  const std::size_t cores = options.workers != 0 ? options.workers : UsableCores();
  if (cores < 2) return plan;
  // Example: minimum 1048576 and text 3000000 units gives 3000000 / 524289 = 5. With 8 cores that
  // makes 5 parts; with 4 cores, 4 parts.
  plan.parts =
      std::min<std::size_t>(cores, std::max<std::size_t>(2, text.size() / (minimum / 2 + 1)));
  // The order matters: a single replacer step takes OneReplacerEach even when its values never
  // grow.
  if (plan.steps.size() == 1 && plan.steps.front().replacer != nullptr) {
    plan.partsForm = PartsForm::OneReplacerEach;
    plan.partsWhy = "one replacer for the whole plan";
  } else if (StepsWriteInPlace(plan, prepared.Rules())) {
    plan.partsForm = PartsForm::InPlaceEach;
    plan.partsWhy = "every step writes over the text";
  } else if (plan.steps.size() == 1 && plan.steps.front().strategy == Strategy::LineBlocks) {
    plan.partsForm = PartsForm::LineBlocksEach;
    plan.partsWhy = "one step of line blocks";
  } else {
    plan.partsForm = PartsForm::CopiedParts;
    plan.partsWhy = "the later parts copied out, each given every step";
  }
  return plan;
}

std::string_view StrategyName(Strategy strategy) {
  switch (strategy) {
    case Strategy::Automatic:
      return "automatic";
    case Strategy::CharacterMap:
      return "character-map";
    case Strategy::OnePass:
      return "one-pass";
    case Strategy::PlainLoop:
      return "plain-loop";
    case Strategy::LineBlocks:
      return "line-blocks";
    case Strategy::Chunks:
      return "chunks";
  }
  // Reached only for a value outside the named enumerators.
  return "?";
}

template <typename Char>
std::string DescribePlan(const ConversionPlan<Char>& plan, std::size_t textUnits) {
  std::string text;
  for (const auto& step : plan.steps) {
    // Rules are shown counted from 1 with an inclusive end, so step [0, 40) prints "rules 1-40".
    text += "  rules " + std::to_string(step.begin + 1) + "-" + std::to_string(step.end) + " " +
            std::string(StrategyName(step.strategy)) + ": " + std::string(step.why) + "\n";
  }
  if (plan.parts > 1) {
    text += "  " + std::to_string(textUnits) + " units in " + std::to_string(plan.parts) +
            " parts side by side: " + std::string(plan.partsWhy) + "\n";
  } else {
    text += "  " + std::to_string(textUnits) + " units on one thread\n";
  }
  return text;
}

// These match the extern template declarations in the header, so other files use these two
// instances instead of making their own.
template ConversionPlan<char> ChoosePlan<char>(const PreparedRules<char>&, std::string_view, bool,
                                               bool, const EngineOptions&);
template ConversionPlan<char16_t> ChoosePlan<char16_t>(const PreparedRules<char16_t>&,
                                                       std::u16string_view, bool, bool,
                                                       const EngineOptions&);
template std::string DescribePlan<char>(const ConversionPlan<char>&, std::size_t);
template std::string DescribePlan<char16_t>(const ConversionPlan<char16_t>&, std::size_t);

}  // namespace vornel::replacement
