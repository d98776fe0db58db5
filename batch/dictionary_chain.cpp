#include "batch/dictionary_chain.h"

#include <utility>

#include "batch/conversion_error.h"
#include "browser/engine/apply_pairs.h"
#include "browser/engine/dictionary_reader.h"
#include "browser/engine/pairs.h"
#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/text_codec.h"
#include "replacement/apply_rules.h"
#include "replacement/conversion_plan.h"

namespace vornel::batch {

namespace {

// The keys and values in UTF-8, two strings a rule, or false when one of them holds a lone
// surrogate, which UTF-8 cannot hold (the conversion then reads back otherwise).
bool RulesInUtf8(const std::vector<replacement::Rule<char16_t>>& rules,
                 std::vector<std::string>& utf8) {
  for (const auto& rule : rules) {
    for (const std::u16string_view units : {rule.from, rule.to}) {
      utf8.push_back(platform::Utf16ToUtf8(units));
      if (platform::Utf8ToUtf16(utf8.back()) != units) return false;
    }
  }
  return true;
}

// Which pair rule n of an order applies: the reverse order takes the last pair first.
std::size_t PairOfRule(std::size_t rule, std::size_t ruleCount, ConversionOrder order) {
  return order == ConversionOrder::Reverse ? ruleCount - 1 - rule : rule;
}

}  // namespace

std::vector<replacement::Rule<char>> RulesInOrder(const converter::PairList& pairs,
                                                  ConversionOrder order) {
  switch (order) {
    case ConversionOrder::Forward:
      return converter::ForwardRules(pairs);
    case ConversionOrder::Reverse:
      return converter::ReverseRules(pairs);
    case ConversionOrder::Selection:
      return converter::SelectionRules(pairs);
  }
  return {};
}

struct DictionaryChain::Link {
  std::filesystem::path path;
  ConversionOrder order = ConversionOrder::Forward;
  bool browserRules = false;
  converter::PairList pairs;
  browser::Pairs browserPairs;
  std::vector<std::size_t> counts;           // per pair, added up over every text
  std::vector<std::size_t> pairLineNumbers;  // for statistics, with the converter's reader
  // The rules are prepared once for all inputs: with many small files, building the key
  // index for each would cost more than converting them.
  std::vector<replacement::Rule<char>> rules;
  std::unique_ptr<replacement::PreparedRules<char>> prepared;
  std::vector<replacement::Rule<char16_t>> browserRuleList;
  std::unique_ptr<replacement::PreparedRules<char16_t>> browserPrepared;
  // The browser's pairs in UTF-8, which `rules` then views.
  std::vector<std::string> browserUtf8;
};

// Consecutive dictionaries applied as one list of rules (their rules in order, each
// dictionary's in its own order), or one dictionary on its own.
struct DictionaryChain::Group {
  std::size_t firstLink = 0;
  std::size_t endLink = 0;
  std::vector<replacement::Rule<char>> rules;  // of all its links, viewing their pairs
  std::unique_ptr<replacement::PreparedRules<char>> prepared;  // null: the link's own
  std::string plan;  // with explain, how the first text was converted
};

namespace {

// True when a dictionary is applied through the key index alone: a chain of such
// dictionaries costs what one dictionary with all their pairs costs when applied as one list
// (the key index finds every key in one pass), while a dictionary that goes in one pass or as
// a few searches is best left to its own plan.
bool AppliedThroughIndexAlone(const replacement::PreparedRules<char>& prepared) {
  return prepared.Composed() == nullptr && prepared.Runs().size() == 1 &&
         prepared.Runs().front().index != nullptr;
}

}  // namespace

DictionaryChain::DictionaryChain(const ChainOptions& options)
    : engine_(options.engine), counting_(options.countReplacements), explaining_(options.explain) {
  links_.resize(options.dictionaries.size());
  for (std::size_t i = 0; i < links_.size(); ++i) {
    Link& link = links_[i];
    const DictionarySource& source = options.dictionaries[i];
    link.path =
        options.resolve ? options.resolve(source.argument) : std::filesystem::path(source.argument);
    link.order = source.order;
    link.browserRules = options.browserRules;
    if (link.browserRules) {
      if (auto failure =
              browser::ReadDictionary(link.path, link.browserPairs, {}, options.encoding)) {
        throw ConversionError(ConversionError::Kind::BrowserDictionary, "", failure->reason);
      }
      link.browserRuleList = browser::RulesOf(link.browserPairs);
      if (RulesInUtf8(link.browserRuleList, link.browserUtf8)) {
        // On well-formed text, pairs of well-formed UTF-16 match the same characters as their
        // UTF-8 forms do, so the text is converted as it is, without a round trip to UTF-16.
        for (std::size_t k = 0; k < link.browserUtf8.size(); k += 2) {
          link.rules.push_back({link.browserUtf8[k], link.browserUtf8[k + 1]});
        }
        link.prepared = std::make_unique<replacement::PreparedRules<char>>(link.rules, engine_);
      } else {
        link.browserUtf8.clear();
        link.browserPrepared =
            std::make_unique<replacement::PreparedRules<char16_t>>(link.browserRuleList, engine_);
      }
    } else {
      converter::LoadDictionary(link.pairs, link.path, options.encoding, link.pairLineNumbers);
      link.rules = RulesInOrder(link.pairs, link.order);
      link.prepared = std::make_unique<replacement::PreparedRules<char>>(link.rules, engine_);
    }
    const auto note = [&](const auto& prepared) {
      keysHoldNoLineFeed_ = keysHoldNoLineFeed_ && prepared.KeysHoldNoLineFeed();
      rewritesChunks_ = rewritesChunks_ || prepared.RewritesChunks();
    };
    if (link.prepared) {
      note(*link.prepared);
    } else {
      note(*link.browserPrepared);
    }
  }
  // A chain of dictionaries that go through the key index is applied as one list: the result
  // is the same, rule after rule, and the text is indexed and rewritten once.
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const bool joins = links_[i].prepared && AppliedThroughIndexAlone(*links_[i].prepared);
    if (joins && !groups_.empty() && groups_.back().endLink == i && i > 0 &&
        links_[i - 1].prepared && AppliedThroughIndexAlone(*links_[i - 1].prepared)) {
      groups_.back().endLink = i + 1;
      continue;
    }
    Group group;
    group.firstLink = i;
    group.endLink = i + 1;
    groups_.push_back(std::move(group));
  }
  for (Group& group : groups_) {
    if (group.endLink - group.firstLink < 2) continue;
    for (std::size_t i = group.firstLink; i < group.endLink; ++i) {
      group.rules.insert(group.rules.end(), links_[i].rules.begin(), links_[i].rules.end());
      links_[i].prepared.reset();
    }
    group.prepared = std::make_unique<replacement::PreparedRules<char>>(group.rules, engine_);
    keysHoldNoLineFeed_ = keysHoldNoLineFeed_ && group.prepared->KeysHoldNoLineFeed();
    rewritesChunks_ = rewritesChunks_ || group.prepared->RewritesChunks();
  }
}

DictionaryChain::~DictionaryChain() = default;

void DictionaryChain::Apply(std::string& text, bool mayUseSecondThread) {
  for (Group& group : groups_) {
    Link& first = links_[group.firstLink];
    const replacement::PreparedRules<char>* prepared =
        group.prepared ? group.prepared.get() : first.prepared.get();
    std::vector<std::size_t> ruleCounts;
    replacement::EngineOptions options = engine_;
    options.replacementCounts = counting_ ? &ruleCounts : nullptr;
    options.useSecondThread = options.useSecondThread && mayUseSecondThread;
    if (explaining_) {
      const std::lock_guard lock(countsMutex_);
      if (group.plan.empty()) {
        if (prepared == nullptr) {
          const std::u16string html = platform::Utf8ToUtf16(text);
          group.plan = replacement::DescribePlan(
              replacement::ChoosePlan<char16_t>(*first.browserPrepared, html, false, counting_,
                                                options),
              html.size());
        } else {
          group.plan = replacement::DescribePlan(
              replacement::ChoosePlan<char>(*prepared, text, false, counting_, options),
              text.size());
        }
      }
    }
    if (prepared == nullptr) {
      std::u16string html = platform::Utf8ToUtf16(text);
      replacement::ApplyRules(html, *first.browserPrepared, nullptr, options);
      text = platform::Utf16ToUtf8(html);
    } else {
      replacement::ApplyRules(text, *prepared, nullptr, options);
    }
    if (!counting_) continue;
    const std::lock_guard lock(countsMutex_);
    std::size_t offset = 0;
    for (std::size_t l = group.firstLink; l < group.endLink; ++l) {
      Link& link = links_[l];
      const std::size_t ruleCount = prepared == nullptr ? ruleCounts.size() : link.rules.size();
      link.counts.resize(ruleCount, 0);
      const ConversionOrder order = link.browserRules ? ConversionOrder::Forward : link.order;
      for (std::size_t rule = 0; rule < ruleCount; ++rule) {
        link.counts[PairOfRule(rule, ruleCount, order)] += ruleCounts[offset + rule];
      }
      offset += ruleCount;
    }
  }
}

std::string DictionaryChain::PlanDescription() const {
  std::string text;
  for (const Group& group : groups_) {
    if (group.plan.empty()) continue;
    for (std::size_t l = group.firstLink; l < group.endLink; ++l) {
      text += links_[l].path.string() + (l + 1 < group.endLink ? ",\n" : ":\n");
    }
    if (group.endLink - group.firstLink > 1) text += "  (as one list of rules)\n";
    text += group.plan;
  }
  return text;
}

std::vector<PairCount> DictionaryChain::ReplacementCounts() const {
  std::vector<PairCount> counts;
  for (std::size_t d = 0; d < links_.size(); ++d) {
    const Link& link = links_[d];
    for (std::size_t i = 0; i < link.counts.size(); ++i) {
      if (link.counts[i] == 0) continue;
      PairCount count;
      count.dictionary = d;
      count.path = link.path;
      count.pair = i;
      count.count = link.counts[i];
      if (!link.browserRules && i < link.pairLineNumbers.size()) {
        count.line = link.pairLineNumbers[i];
        count.key = link.pairs.Keys[i];
        count.value = link.pairs.Values[i];
      }
      counts.push_back(std::move(count));
    }
  }
  return counts;
}

}  // namespace vornel::batch
