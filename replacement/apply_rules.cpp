#include "replacement/apply_rules.h"

#include <chrono>

#include "replacement/rule_applier.h"

namespace vornel::replacement {
namespace {

// Progress reports are spaced in time so that a window's event queue is never flooded.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

}  // namespace

template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, std::span<const Rule<Char>> rules,
                const ProgressFn* progress, const EngineOptions& options) {
  RuleApplier<Char> applier(text, rules, options);
  auto lastReport = std::chrono::steady_clock::now() - kProgressInterval;
  bool finished = true;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (progress != nullptr && *progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= kProgressInterval) {
        lastReport = now;
        if (!(*progress)(i, rules.size())) {
          finished = false;
          break;
        }
      }
    }
    applier.Apply(i);
  }
  applier.Finish();
  if (finished && progress != nullptr && *progress) (*progress)(rules.size(), rules.size());
  return finished;
}

template bool ApplyRules<char>(std::string&, std::span<const Rule<char>>, const ProgressFn*,
                               const EngineOptions&);
template bool ApplyRules<char16_t>(std::u16string&, std::span<const Rule<char16_t>>,
                                   const ProgressFn*, const EngineOptions&);

}  // namespace vornel::replacement
