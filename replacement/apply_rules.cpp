#include "replacement/apply_rules.h"

#include <chrono>
#include <vector>

#include "replacement/one_pass_replacer.h"
#include "replacement/rule_applier.h"
#include "replacement/rule_groups.h"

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

// Applies rules[begin, end) one after the other. False when stopped.
template <typename Char>
bool ApplyOneByOne(std::basic_string<Char>& text, std::span<const Rule<Char>> rules,
                   std::size_t begin, std::size_t end, ProgressReporter& reporter,
                   const EngineOptions& options) {
  RuleApplier<Char> applier(text, rules.subspan(begin, end - begin), options);
  bool finished = true;
  for (std::size_t i = begin; i < end; ++i) {
    if (!reporter.Report(i, rules.size())) {
      finished = false;
      break;
    }
    applier.Apply(i - begin);
  }
  applier.Finish();
  return finished;
}

}  // namespace

template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, std::span<const Rule<Char>> rules,
                const ProgressFn* progress, const EngineOptions& options) {
  ProgressReporter reporter(progress);
  const std::vector<RuleSegment> plan = options.onePassRuns
                                            ? PlanRuleSegments<Char>(rules)
                                            : std::vector<RuleSegment>{{0, rules.size(), false}};
  for (const RuleSegment& segment : plan) {
    if (segment.onePass) {
      if (!reporter.Report(segment.begin, rules.size())) return false;
      OnePassReplacer<Char>(rules.subspan(segment.begin, segment.end - segment.begin)).Apply(text);
    } else if (!ApplyOneByOne(text, rules, segment.begin, segment.end, reporter, options)) {
      return false;
    }
  }
  reporter.Finished(rules.size());
  return true;
}

template bool ApplyRules<char>(std::string&, std::span<const Rule<char>>, const ProgressFn*,
                               const EngineOptions&);
template bool ApplyRules<char16_t>(std::u16string&, std::span<const Rule<char16_t>>,
                                   const ProgressFn*, const EngineOptions&);

}  // namespace vornel::replacement
