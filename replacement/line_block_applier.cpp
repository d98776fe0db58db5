#include "replacement/line_block_applier.h"

#include <algorithm>
#include <functional>

#include "common/grow_for_overwrite.h"
#include "common/memory_prefault.h"
#include "replacement/rule_applier.h"
#include "replacement/substring_search.h"

namespace vornel::replacement {
namespace {

// Small enough that a rule's search and rewrite of a block stay in the first-level cache,
// large enough that a block's fixed costs are spread over many lines.
constexpr std::size_t kDefaultBlockBytes = 2 << 10;
// A block this many times the usual size is one long line, which a search per rule would
// read whole for every rule that occurs in it.
constexpr std::size_t kLongLineBlocks = 32;

}  // namespace

template <typename Char>
LineBlockApplier<Char>::LineBlockApplier(std::span<const Rule<Char>> rules,
                                         const KeyOccurrenceIndex<Char>& index,
                                         std::size_t blockUnits)
    : rules_(rules),
      index_(index),
      blockUnits_(std::max<std::size_t>(
          blockUnits != 0 ? blockUnits : kDefaultBlockBytes / sizeof(Char), 1)),
      overlappingKeys_(rules, index),
      queued_(rules.size(), 0) {}

template <typename Char>
bool LineBlockApplier<Char>::IsOneLongLine(View text, std::size_t blockUnits) {
  const std::size_t units = blockUnits != 0 ? blockUnits : kDefaultBlockBytes / sizeof(Char);
  return text.size() > kLongLineBlocks * units && text.find(Char('\n')) == View::npos;
}

template <typename Char>
bool LineBlockApplier<Char>::ConvertTo(View text, String& result, std::size_t* counts) {
  result.clear();
  const std::size_t expected = text.size() + text.size() / 8 + 64;
  if (result.capacity() < expected) {
    String fresh;
    fresh.reserve(expected);
    PrefaultForWriting(fresh.data(), fresh.capacity() * sizeof(Char));
    result.swap(fresh);
  }
  bool changed = false;
  const std::size_t size = text.size();
  for (std::size_t start = 0; start < size;) {
    std::size_t end = size;
    if (size - start > blockUnits_ + blockUnits_ / 2) {
      const std::size_t lineFeed = text.find(Char('\n'), start + blockUnits_ - 1);
      if (lineFeed != View::npos) end = lineFeed + 1;
    }
    const View block = text.substr(start, end - start);
    if (block.size() > kLongLineBlocks * blockUnits_) {
      changed = ConvertLongLine(block, result, counts) || changed;
    } else {
      changed = ConvertBlock(block, result, counts) || changed;
    }
    start = end;
  }
  return changed;
}

template <typename Char>
bool LineBlockApplier<Char>::ConvertBlock(View block, String& result, std::size_t* counts) {
  content_ = block;
  current_ = -1;
  longQueued_ = false;
  rule_ = 0;
  queue_.clear();
  index_.Scan(block, 0, block.size(), 0, [this](std::size_t rule) { Queue(rule); });
  for (std::uint32_t rule : index_.UnanchoredRules()) Queue(rule);
  bool changed = false;
  while (!queue_.empty()) {
    std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
    const std::size_t rule = queue_.back();
    queue_.pop_back();
    queued_[rule] = 0;
    rule_ = rule;
    changed = ApplyRule(rule, counts) || changed;
  }
  result.append(content_);
  // A block that values made huge leaves no huge buffers behind for the rest of the text.
  for (String& buffer : buffers_) {
    if (buffer.capacity() > kLongLineBlocks * blockUnits_) String().swap(buffer);
  }
  return changed;
}

template <typename Char>
bool LineBlockApplier<Char>::ConvertLongLine(View block, String& result, std::size_t* counts) {
  String line(block);
  std::vector<std::size_t> lineCounts;
  EngineOptions options;
  options.useSecondThread = false;
  options.replacementCounts = counts != nullptr ? &lineCounts : nullptr;
  RuleApplier<Char> applier(line, rules_, index_, options);
  for (std::size_t rule = 0; rule < rules_.size(); ++rule) applier.Apply(rule);
  applier.Finish();
  for (std::size_t rule = 0; rule < lineCounts.size(); ++rule) {
    counts[rule] += lineCounts[rule];
  }
  const bool changed = View(line) != block;
  result.append(line);
  return changed;
}

template <typename Char>
void LineBlockApplier<Char>::Queue(std::size_t rule) {
  if (queued_[rule] != 0) return;
  queued_[rule] = 1;
  queue_.push_back(static_cast<std::uint32_t>(rule));
  std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
}

template <typename Char>
bool LineBlockApplier<Char>::ApplyRule(std::size_t rule, std::size_t* counts) {
  const View from = rules_[rule].from;
  const View to = rules_[rule].to;
  if (from.empty() || content_.size() < from.size()) return false;
  found_.clear();
  FindAllUnits(content_, from, found_);
  if (found_.empty()) return false;
  const std::size_t newSize =
      content_.size() - found_.size() * from.size() + found_.size() * to.size();
  const int next = current_ == 0 ? 1 : 0;
  String& out = buffers_[next];
  GrowForOverwrite(out, newSize);
  insertedAt_.clear();
  Char* write = out.data();
  const Char* in = content_.data();
  std::size_t done = 0;
  for (const std::size_t at : found_) {
    write = std::copy(in + done, in + at, write);
    insertedAt_.push_back(static_cast<std::size_t>(write - out.data()));
    write = std::copy(to.begin(), to.end(), write);
    done = at + from.size();
  }
  std::copy(in + done, in + content_.size(), write);
  current_ = next;
  content_ = View(out);
  if (counts != nullptr) counts[rule] += found_.size();
  QueueKeysAroundReplacements(to);
  // Rescans leave long keys out: such a key may now occur anywhere in the block. Rules are
  // applied in ascending order, so the long rules queued at the first change stay queued
  // for every later one.
  if (!longQueued_) {
    longQueued_ = true;
    const std::vector<std::uint32_t>& longRules = index_.LongRules();
    for (auto it = std::upper_bound(longRules.begin(), longRules.end(), rule);
         it != longRules.end(); ++it) {
      Queue(*it);
    }
  }
  return true;
}

template <typename Char>
void LineBlockApplier<Char>::QueueLaterKeys(std::size_t begin, std::size_t end) {
  const std::size_t reach = index_.RescanReach(rule_ + 1);
  begin = begin > reach ? begin - reach : 0;
  end = std::min(content_.size(), end + reach);
  index_.Scan(content_, begin, end, rule_ + 1, [this](std::size_t rule) { Queue(rule); });
}

template <typename Char>
void LineBlockApplier<Char>::QueueKeysAroundReplacements(View to) {
  if (insertedAt_.size() >= kManyReplacements) {
    if (const std::vector<std::uint32_t>* keys = overlappingKeys_.For(rule_)) {
      for (std::uint32_t key : *keys) {
        const std::size_t rule = index_.FirstRuleWithKey(key, rule_ + 1);
        if (rule != static_cast<std::size_t>(-1)) Queue(rule);
      }
      return;
    }
  }
  // Stretches around nearby replacements are scanned as one; when together they would cover
  // most of the block, the whole block is scanned once.
  const std::size_t gap = 2 * index_.RescanReach(rule_ + 1);
  if (insertedAt_.size() * (to.size() + gap) >= content_.size()) {
    QueueLaterKeys(0, content_.size());
    return;
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i <= insertedAt_.size(); ++i) {
    if (i == insertedAt_.size() || insertedAt_[i] > insertedAt_[i - 1] + to.size() + gap) {
      QueueLaterKeys(insertedAt_[first], insertedAt_[i - 1] + to.size());
      first = i;
    }
  }
}

template class LineBlockApplier<char>;
template class LineBlockApplier<char16_t>;

}  // namespace vornel::replacement
