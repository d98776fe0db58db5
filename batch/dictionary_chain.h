#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/conversion_order.h"
#include "converter/engine/pair_list.h"
#include "platform/code_page.h"
#include "replacement/rule.h"

namespace vornel::batch {

// One dictionary of a chain and the order it converts in.
struct DictionarySource {
  std::string argument;  // a path, or what ChainOptions::resolve turns into one
  ConversionOrder order = ConversionOrder::Forward;
};

struct ChainOptions {
  // Applied in this order, each to the result of the one before.
  std::vector<DictionarySource> dictionaries;
  // Read the dictionaries and convert as the browser's Convert does (forward only).
  bool browserRules = false;
  // The code page the dictionary files are read in.
  platform::TextEncoding encoding;
  // Count each pair's replacements (see ReplacementCounts).
  bool countReplacements = false;
  // Keep how the engine converted the first text of each dictionary (see PlanDescription).
  bool explain = false;
  // Turns a DictionarySource::argument into the file to read, when it is met (so that a
  // failure to find one is reported after the dictionaries before it have loaded); may throw.
  // Unset: the argument is the path.
  std::function<std::filesystem::path(const std::string& argument)> resolve;
  // The engine's tuning for every text (replacementCounts and useSecondThread are set by
  // Apply).
  replacement::EngineOptions engine;
};

// How often one pair replaced something, over every text the chain converted.
struct PairCount {
  std::size_t dictionary = 0;  // its place in ChainOptions::dictionaries
  std::filesystem::path path;  // the dictionary's file
  std::size_t pair = 0;        // the pair's place among the dictionary's pairs
  // The pair's line in the file, its key and its value; 0 and empty when the reader keeps no
  // lines (the browser's rules).
  std::size_t line = 0;
  std::string key;
  std::string value;
  std::size_t count = 0;
};

// The rules one of the three orders applies (pointing into pairs).
std::vector<replacement::Rule<char>> RulesInOrder(const converter::PairList& pairs,
                                                  ConversionOrder order);

// The dictionaries of a batch run, loaded and prepared once and applied one after another to
// each text.
// Example: DictionaryChain chain({.dictionaries = {{"kana.dic"}}, .encoding = utf8});
//          chain.Apply(text);
class DictionaryChain {
 public:
  // Loads every dictionary (with the browser's reader for browserRules). Throws
  // platform::FileError when one cannot be found or read, ConversionError (BrowserDictionary)
  // for a browser dictionary that the browser would stop at.
  explicit DictionaryChain(const ChainOptions& options);
  ~DictionaryChain();
  DictionaryChain(const DictionaryChain&) = delete;
  DictionaryChain& operator=(const DictionaryChain&) = delete;

  // Converts one UTF-8 text through every dictionary in order. Consecutive dictionaries that
  // go through the key index are applied as one list of rules (the same result). Several
  // texts may be converted at once on several threads; mayUseSecondThread false keeps the
  // work of one on its thread.
  void Apply(std::string& text, bool mayUseSecondThread = true);

  // True when no key of any dictionary holds a line feed: a text can then be converted in
  // pieces cut after line feeds, with the same result as converted whole.
  bool KeysHoldNoLineFeed() const { return keysHoldNoLineFeed_; }
  // True when some dictionary is applied rule by rule over chunks of the text, which holds
  // copies of the chunks it changes: such a text is better converted in smaller pieces.
  bool RewritesChunks() const { return rewritesChunks_; }

  // With countReplacements: every pair that replaced something, dictionary after dictionary
  // in the order of their pairs. Empty without it.
  std::vector<PairCount> ReplacementCounts() const;

  // With explain: for each dictionary, its file and how the engine converted the first text
  // it was applied to (see replacement::DescribePlan), in English. Empty without it.
  std::string PlanDescription() const;

 private:
  struct Link;
  struct Group;
  std::vector<Link> links_;
  std::vector<Group> groups_;
  std::mutex countsMutex_;  // the counts of texts converted at once are added one at a time
  replacement::EngineOptions engine_;
  bool counting_;
  bool explaining_;
  bool keysHoldNoLineFeed_ = true;
  bool rewritesChunks_ = false;
};

}  // namespace vornel::batch
