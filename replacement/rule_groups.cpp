#include "replacement/rule_groups.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vornel::replacement {
namespace {

// Runs shorter than this are left to the rule-after-rule engine: a pass over the whole text
// for a handful of rules costs more than it saves.
constexpr std::size_t kMinimumOnePassRules = 8;
// Every run costs a pass over the text: a plan of more runs than this is not taken.
constexpr std::size_t kMaximumSegments = 3;
// Units compared while checking pairs of rules, after which planning gives up.
constexpr std::size_t kComparisonBudget = std::size_t{1} << 25;

constexpr std::uint32_t kOpaque = 0xFFFFFFFF;

// The characters of a string as numbers, so that strings that share no character cannot
// overlap. In UTF-8 two valid strings can only overlap on whole characters; a string that is
// not valid UTF-8 is opaque (kOpaque in tokens) and checked against every rule. UTF-16 units
// are tokens as they are.
void Tokens(std::string_view s, std::vector<std::uint32_t>& tokens) {
  tokens.clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned lead = bytes[i];
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || i + length > s.size()) {
      tokens.assign(1, kOpaque);
      return;
    }
    std::uint32_t code = lead;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) {
        tokens.assign(1, kOpaque);
        return;
      }
      code = code << 8 | bytes[i + k];
    }
    tokens.push_back(code);
    i += length;
  }
}

void Tokens(std::u16string_view s, std::vector<std::uint32_t>& tokens) {
  tokens.assign(s.begin(), s.end());
}

bool IsOpaque(const std::vector<std::uint32_t>& tokens) {
  return tokens.size() == 1 && tokens[0] == kOpaque;
}

// True when the two keys can overlap other than from the same place: one running into the
// other, or one inside the other past its start. Keys that begin at one place (one is the
// other's start, or the same key twice) leave a run sound: the rules applied in order
// replace there the earlier rule's key, and so does the pass, which takes the earliest.
template <typename Char>
bool KeysCanOverlap(std::basic_string_view<Char> key, std::basic_string_view<Char> other) {
  const auto keySize = static_cast<std::ptrdiff_t>(key.size());
  const auto otherSize = static_cast<std::ptrdiff_t>(other.size());
  for (std::ptrdiff_t shift = 1 - keySize; shift < otherSize; ++shift) {
    if (shift == 0) continue;
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(0, shift);
    const std::ptrdiff_t end = std::min(otherSize, shift + keySize);
    const auto length = static_cast<std::size_t>(end - begin);
    if (key.substr(static_cast<std::size_t>(begin - shift), length) ==
        other.substr(static_cast<std::size_t>(begin), length)) {
      return true;
    }
  }
  return false;
}

// Builds one run greedily, rule by rule, keeping for the run's keys and values which rules
// hold each character.
template <typename Char>
class RunBuilder {
 public:
  using View = std::basic_string_view<Char>;

  explicit RunBuilder(std::span<const Rule<Char>> rules)
      : rules_(rules), stamp_(rules.size(), kNone) {}

  void Start(std::size_t begin) {
    inKeys_.clear();
    inValues_.clear();
    opaque_.clear();
    members_.clear();
    anyEmptyValue_ = false;
    begin_ = begin;
  }

  // Adds the rule when it cannot see the output of the run's rules nor overlap their keys.
  // Returns false when it cannot join; sets overBudget_ when the checks cost too much.
  bool TryAdd(std::size_t rule) {
    const View key = rules_[rule].from;
    if (key.empty()) return true;  // does nothing: joins any run
    if (anyEmptyValue_ && key.size() >= 2) return false;
    Tokens(key, keyTokens_);
    const bool opaque = IsOpaque(keyTokens_);
    if (opaque || !opaque_.empty()) {
      for (std::uint32_t member : opaque ? members_ : opaque_) {
        if (Conflicts(rule, member)) return false;
      }
    }
    if (!opaque) {
      for (std::uint32_t token : keyTokens_) {
        for (auto* map : {&inKeys_, &inValues_}) {
          const auto found = map->find(token);
          if (found == map->end()) continue;
          for (std::uint32_t member : found->second) {
            if (stamp_[member] == rule) continue;
            stamp_[member] = static_cast<std::uint32_t>(rule);
            if (Conflicts(rule, member)) return false;
          }
        }
      }
    }
    Note(rule);
    return true;
  }

  bool OverBudget() const { return comparisons_ > kComparisonBudget; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  bool Conflicts(std::size_t rule, std::uint32_t member) {
    const View key = rules_[rule].from;
    const View otherKey = rules_[member].from;
    const View otherValue = rules_[member].to;
    comparisons_ += key.size() * (otherKey.size() + otherValue.size() + 2);
    return KeysCanOverlap(key, otherKey) || CanOverlap(key, otherValue);
  }

  void Note(std::size_t rule) {
    const auto member = static_cast<std::uint32_t>(rule);
    members_.push_back(member);
    Tokens(rules_[rule].from, keyTokens_);
    Tokens(rules_[rule].to, valueTokens_);
    if (rules_[rule].to.empty()) anyEmptyValue_ = true;
    if (IsOpaque(keyTokens_) || IsOpaque(valueTokens_)) {
      opaque_.push_back(member);
      return;
    }
    for (std::uint32_t token : keyTokens_) AddOnce(inKeys_[token], member);
    for (std::uint32_t token : valueTokens_) AddOnce(inValues_[token], member);
  }

  static void AddOnce(std::vector<std::uint32_t>& list, std::uint32_t member) {
    if (list.empty() || list.back() != member) list.push_back(member);
  }

  std::span<const Rule<Char>> rules_;
  std::vector<std::uint32_t> stamp_;  // per rule: the rule it was last checked against
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> inKeys_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> inValues_;
  std::vector<std::uint32_t> opaque_;
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> keyTokens_;
  std::vector<std::uint32_t> valueTokens_;
  bool anyEmptyValue_ = false;
  std::size_t begin_ = 0;
  std::size_t comparisons_ = 0;
};

}  // namespace

template <typename Char>
bool CanOverlap(std::basic_string_view<Char> key, std::basic_string_view<Char> value) {
  // An empty value joins what stood before and after it: any key of two units or more may
  // now run across the join.
  if (value.empty()) return key.size() >= 2;
  // The key placed at every shift that makes it share at least one unit with the value.
  const auto keySize = static_cast<std::ptrdiff_t>(key.size());
  const auto valueSize = static_cast<std::ptrdiff_t>(value.size());
  for (std::ptrdiff_t shift = 1 - keySize; shift < valueSize; ++shift) {
    const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(0, shift);
    const std::ptrdiff_t end = std::min(valueSize, shift + keySize);
    const auto length = static_cast<std::size_t>(end - begin);
    if (key.substr(static_cast<std::size_t>(begin - shift), length) ==
        value.substr(static_cast<std::size_t>(begin), length)) {
      return true;
    }
  }
  return false;
}

template <typename Char>
std::vector<RuleSegment> PlanRuleSegments(std::span<const Rule<Char>> rules) {
  const std::vector<RuleSegment> whole = {{0, rules.size(), false}};
  if (rules.size() < kMinimumOnePassRules) return whole;
  std::vector<RuleSegment> runs;
  RunBuilder<Char> builder(rules);
  builder.Start(0);
  std::size_t begin = 0;
  // Segments of the plan so far (short runs next to each other make one): a count that only
  // grows, so that a plan of too many segments is given up as soon as it has them.
  std::size_t segments = 0;
  bool lastShort = false;
  for (std::size_t rule = 0; rule < rules.size(); ++rule) {
    if (!builder.TryAdd(rule)) {
      runs.push_back({begin, rule, true});
      const bool isShort = rule - begin < kMinimumOnePassRules;
      if (!(isShort && lastShort)) ++segments;
      lastShort = isShort;
      if (segments > kMaximumSegments) return whole;
      begin = rule;
      builder.Start(rule);
      builder.TryAdd(rule);  // a run of one always takes it
    }
    if (builder.OverBudget()) return whole;
  }
  runs.push_back({begin, rules.size(), true});

  // Short runs go back to the rule-after-rule engine, merged with their neighbours.
  std::vector<RuleSegment> plan;
  for (RuleSegment run : runs) {
    run.onePass = run.end - run.begin >= kMinimumOnePassRules;
    if (!plan.empty() && !plan.back().onePass && !run.onePass) {
      plan.back().end = run.end;
    } else {
      plan.push_back(run);
    }
  }
  const bool anyOnePass =
      std::any_of(plan.begin(), plan.end(), [](const RuleSegment& s) { return s.onePass; });
  if (!anyOnePass || plan.size() > kMaximumSegments) return whole;
  return plan;
}

template <typename Char>
std::vector<RuleSegment> SplitIntoOnePassRuns(std::span<const Rule<Char>> rules) {
  std::vector<RuleSegment> runs;
  RunBuilder<Char> builder(rules);
  builder.Start(0);
  std::size_t begin = 0;
  for (std::size_t rule = 0; rule < rules.size(); ++rule) {
    // Past the budget the checks are not trusted: every later rule is a run of its own.
    if (rule > begin && (builder.OverBudget() || !builder.TryAdd(rule))) {
      runs.push_back({begin, rule, true});
      begin = rule;
      builder.Start(rule);
    }
    if (rule == begin) builder.TryAdd(rule);  // a run of one always takes it
  }
  if (begin < rules.size()) runs.push_back({begin, rules.size(), true});
  return runs;
}

template <typename Char>
bool FormOneRun(std::span<const Rule<Char>> rules) {
  RunBuilder<Char> builder(rules);
  builder.Start(0);
  for (std::size_t rule = 0; rule < rules.size(); ++rule) {
    if (!builder.TryAdd(rule) || builder.OverBudget()) return false;
  }
  return true;
}

template std::vector<RuleSegment> PlanRuleSegments<char>(std::span<const Rule<char>>);
template std::vector<RuleSegment> SplitIntoOnePassRuns<char>(std::span<const Rule<char>>);
template std::vector<RuleSegment> SplitIntoOnePassRuns<char16_t>(std::span<const Rule<char16_t>>);
template bool FormOneRun<char>(std::span<const Rule<char>>);
template bool FormOneRun<char16_t>(std::span<const Rule<char16_t>>);
template std::vector<RuleSegment> PlanRuleSegments<char16_t>(std::span<const Rule<char16_t>>);
template bool CanOverlap<char>(std::string_view, std::string_view);
template bool CanOverlap<char16_t>(std::u16string_view, std::u16string_view);

}  // namespace vornel::replacement
