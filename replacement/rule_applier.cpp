/*
 * Applies rules in order to a text held as ChunkedText, searching each rule's key only where it
 * can occur. The constructor scans every chunk once, on several threads for a large text, and
 * records per rule the chunks holding its key. Apply then rewrites those chunks (every chunk for a
 * rule the index does not anchor), also looks across a chunk boundary when the boundary bitset
 * says the key may span it, and after each rewrite rescans the changed stretch for later rules'
 * keys. AfterChange drops emptied chunks, splits large ones and refreshes positions and boundary
 * pairs. Callers construct, call Apply for rules 0, 1, 2, … in turn, then call Finish once.
 */
#include "replacement/rule_applier.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common/fork_join.h"
#include "common/usable_cores.h"
#include "replacement/substring_search.h"

namespace vornel::replacement {
namespace {

// With 16 bits there are 65536 slots, so boundaryPairs_ holds 65536 / 64 = 1024 words.
constexpr std::size_t kPairSlotBits = 16;
constexpr std::size_t kTrimAboveTextBytes = std::size_t{1} << 20;
// Marks a chunk id absent from Order() in positionOf_, and a rule not yet seen in a scan share's
// `last`.
constexpr std::uint32_t kNowhere = 0xFFFFFFFF;
// A text is split into scan shares only from 1 MiB upward; below that, threading costs more than
// it saves.
constexpr std::size_t kTwoThreadScanBytes = std::size_t{1} << 20;
// Small enough that rewriting a chunk for a rare key is cheap, large enough that the chunk
// list stays short.
constexpr std::size_t kDefaultChunkBytes = 8 << 10;

// A match crossing a boundary must contain the boundary's last and first units side by side; a key
// shorter than 2 never does, so the loop returns false. Example: key "abc" with 'b','c' is true at
// i = 1.
template <typename Char>
bool HasAdjacentPair(std::basic_string_view<Char> key, Char left, Char right) {
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] == left && key[i + 1] == right) return true;
  }
  return false;
}

}  // namespace

template <typename Char>
RuleApplier<Char>::RuleApplier(String& text, std::span<const Rule<Char>> rules,
                               const KeyOccurrenceIndex<Char>& index, const EngineOptions& options)
    : rules_(rules),
      index_(index),
      textBytes_(text.size() * sizeof(Char)),
      useSecondThread_(options.useSecondThread),
      workers_(options.workers),
      text_(text, options.chunkUnits != 0 ? options.chunkUnits : kDefaultChunkBytes / sizeof(Char)),
      candidates_(rules.size()),
      boundaryPairs_((std::size_t{1} << kPairSlotBits) / 64, 0),
      overlappingKeys_(rules, index),
      replacementCounts_(options.replacementCounts) {
  // One zero per rule, so ReplaceInsideChunk and ReplaceAcrossBoundary can add to the slot of
  // current_.
  if (replacementCounts_ != nullptr) replacementCounts_->assign(rules.size(), 0);
  ScanWholeText();
  RebuildPositions();
  NoteBoundaryPairs();
}

template <typename Char>
void RuleApplier<Char>::ScanWholeText() {
  const std::vector<std::uint32_t>& order = text_.Order();
  // The first pass reads the whole text, so on a large text every core takes a share of the
  // chunks. Only reads are shared: the first share notes what it finds at once, the others'
  // findings are noted in order once all are done.
  std::size_t shares = 1;
  // Shares are capped at the chunk count, so none is empty by construction.
  if (useSecondThread_ && textBytes_ >= kTwoThreadScanBytes && order.size() >= 2) {
    shares = std::min<std::size_t>(workers_ != 0 ? workers_ : UsableCores(), order.size());
  }
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> found(shares);  // rule, chunk
  ForkJoin(shares, [&](std::size_t share) {
    // Each share takes an even slice of Order(); with 10 chunks and 3 shares they are [0,3),
    // [3,6), [6,10).
    const std::size_t from = order.size() * share / shares;
    const std::size_t to = order.size() * (share + 1) / shares;
    if (share == 0) {
      for (std::size_t k = from; k < to; ++k) {
        ScanForLaterKeys(order[k], 0, text_.Content(order[k]).size(), 0);
      }
      return;
    }
    // Scan may report one rule several times in a chunk; `last` keeps one (rule, chunk) pair per
    // chunk.
    std::vector<std::uint32_t> last(rules_.size(), kNowhere);
    for (std::size_t k = from; k < to; ++k) {
      const std::uint32_t id = order[k];
      const View content = text_.Content(id);
      index_.Scan(content, 0, content.size(), 0, [&](std::size_t rule) {
        if (last[rule] != id) {
          last[rule] = id;
          found[share].emplace_back(static_cast<std::uint32_t>(rule), id);
        }
      });
    }
  });
  // Merging in share order after share 0's own notes keeps each rule's chunk list in text order.
  for (const auto& share : found) {
    for (const auto& [rule, id] : share) NoteCandidate(rule, id);
  }
}

template <typename Char>
std::uint32_t RuleApplier<Char>::PairSlot(Char left, Char right) {
  // For one-byte units the slot is exact: left 0x61, right 0x62 gives 0x6162, so no two pairs
  // share a bit.
  if constexpr (sizeof(Char) == 1) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(left)) << 8 |
           static_cast<unsigned char>(right);
  } else {
    // Two 16-bit units do not fit 16 bits, so the pair is hashed to its top 16 bits; distinct
    // pairs may share a slot, so a set bit only means "may occur".
    const std::uint64_t pair = static_cast<std::uint64_t>(left) << 16 | right;
    return static_cast<std::uint32_t>((pair * 0x9E3779B97F4A7C15ULL) >> (64 - kPairSlotBits));
  }
}

template <typename Char>
void RuleApplier<Char>::NoteBoundaryPairs() {
  // Empty chunks are skipped, so the pair is taken across them. Bits are only ever set, never
  // cleared, so stale pairs stay and the set remains a superset.
  bool haveLeft = false;
  Char left{};
  for (std::uint32_t id : text_.Order()) {
    const View content = text_.Content(id);
    if (content.empty()) continue;
    if (haveLeft) {
      const std::uint32_t slot = PairSlot(left, content.front());
      boundaryPairs_[slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
    left = content.back();
    haveLeft = true;
  }
}

template <typename Char>
void RuleApplier<Char>::NotePair(std::uint32_t leftId, std::uint32_t rightId) {
  const View left = text_.Content(leftId);
  const View right = text_.Content(rightId);
  // An empty side has no unit to pair.
  if (left.empty() || right.empty()) return;
  const std::uint32_t slot = PairSlot(left.back(), right.front());
  boundaryPairs_[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

template <typename Char>
bool RuleApplier<Char>::MayCrossBoundary(View key) const {
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    const std::uint32_t slot = PairSlot(key[i], key[i + 1]);
    if ((boundaryPairs_[slot / 64] >> (slot % 64)) & 1) return true;
  }
  return false;
}

template <typename Char>
void RuleApplier<Char>::RebuildPositions() {
  // Chunks dropped from the order keep kNowhere, so Apply's candidate path skips them.
  positionOf_.assign(text_.IdCount(), kNowhere);
  const auto& order = text_.Order();
  for (std::size_t k = 0; k < order.size(); ++k)
    positionOf_[order[k]] = static_cast<std::uint32_t>(k);
}

template <typename Char>
void RuleApplier<Char>::NoteCandidate(std::size_t rule, std::uint32_t id) {
  std::vector<std::uint32_t>& chunks = candidates_[rule];
  // Consecutive duplicates are the common case and are dropped here without a search.
  if (!chunks.empty() && chunks.back() == id) return;
  // Rules that change chunk after chunk note the same chunks for a later rule again and
  // again: duplicates are dropped before they can outnumber the chunks.
  if (chunks.size() >= 2 * text_.IdCount() + 64) {
    std::sort(chunks.begin(), chunks.end());
    chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
  }
  chunks.push_back(id);
}

template <typename Char>
void RuleApplier<Char>::MarkChanged(std::uint32_t id) {
  // changedIds_ may repeat an id; everChangedIds_ holds each id once, guarded by the bitset grown
  // on demand.
  changedIds_.push_back(id);
  if (id >= everChanged_.size() * 64) everChanged_.resize(id / 64 + 1, 0);
  std::uint64_t& word = everChanged_[id / 64];
  const std::uint64_t bit = std::uint64_t{1} << (id % 64);
  if ((word & bit) == 0) {
    word |= bit;
    everChangedIds_.push_back(id);
  }
}

template <typename Char>
void RuleApplier<Char>::ScanForLaterKeys(std::uint32_t id, std::size_t begin, std::size_t end,
                                         std::size_t firstRule) {
  // Widening by the reach catches later keys that overlap the edited stretch: begin 10, end 14,
  // reach 3 scans [7, 17), clipped to the content.
  const std::size_t reach = index_.RescanReach(firstRule);
  const View content = text_.Content(id);
  begin = begin > reach ? begin - reach : 0;
  end = std::min(content.size(), end + reach);
  index_.Scan(content, begin, end, firstRule,
              [this, id](std::size_t rule) { NoteCandidate(rule, id); });
}

template <typename Char>
void RuleApplier<Char>::Apply(std::size_t rule) {
  current_ = rule;
  std::vector<std::uint32_t> chunks;
  // Taking the list leaves the rule's slot empty; rules run in order, so it is not read again.
  chunks.swap(candidates_[rule]);
  const View from = rules_[rule].from;
  const View to = rules_[rule].to;
  const std::vector<std::uint32_t>& order = text_.Order();
  if (from.empty() || order.empty()) return;
  // Rescans leave long keys out: such a key may now occur in any chunk that changed.
  if (index_.IsLong(rule))
    chunks.insert(chunks.end(), everChangedIds_.begin(), everChangedIds_.end());
  const bool everywhere = !index_.IsAnchored(rule);
  const bool across = from.size() >= 2 && order.size() >= 2 && MayCrossBoundary(from);
  // An anchored key with no candidate chunk and no possible boundary pair has no occurrence.
  if (!everywhere && !across && chunks.empty()) return;

  if (everywhere || across) {
    // A bitset of candidate chunks, so the walk over the whole order tests membership in constant
    // time.
    marked_.assign((text_.IdCount() + 63) / 64, 0);
    for (std::uint32_t id : chunks) marked_[id / 64] |= std::uint64_t{1} << (id % 64);
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::uint32_t id = order[k];
      const View content = text_.Content(id);
      if (content.empty()) continue;
      std::size_t scanFrom = 0;
      // scanFrom becomes the end of the last inserted value, so the boundary search never matches
      // inside replaced text.
      if (content.size() >= from.size() && (everywhere || ((marked_[id / 64] >> (id % 64)) & 1))) {
        scanFrom = ReplaceInsideChunk(id, from, to);
      }
      // Chunk k's inside matches are replaced before its boundary, keeping leftmost-first order
      // along the text.
      if (across && k + 1 < order.size()) ReplaceAcrossBoundary(k, scanFrom, from, to);
    }
  } else {
    // Candidate ids are turned into positions, sorted and deduplicated, so each chunk is rewritten
    // once, in text order.
    positions_.clear();
    for (std::uint32_t id : chunks) {
      if (positionOf_[id] != kNowhere) positions_.push_back(positionOf_[id]);
    }
    std::sort(positions_.begin(), positions_.end());
    positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
    for (std::uint32_t position : positions_) {
      const std::uint32_t id = order[position];
      if (text_.Content(id).size() >= from.size()) ReplaceInsideChunk(id, from, to);
    }
  }
  // Run once per rule, after all its rewrites, so chunks are removed or split only between rules.
  if (changed_ || emptied_) AfterChange();
}

template <typename Char>
std::size_t RuleApplier<Char>::ReplaceInsideChunk(std::uint32_t id, View from, View to) {
  const View content = text_.Content(id);
  found_.clear();
  FindAllUnits(content, from, found_);
  if (found_.empty()) return 0;
  // Built with plain copies into a buffer of the final size: appends cost more than the
  // copying when the chunk is dense with matches.
  const std::size_t newSize =
      content.size() - found_.size() * from.size() + found_.size() * to.size();
  // Swapping in an empty string before reserving avoids copying the old contents into the larger
  // buffer.
  if (scratch_.capacity() < newSize) {
    String().swap(scratch_);
    scratch_.reserve(newSize);
  }
  scratch_.resize(newSize);
  insertedAt_.clear();
  Char* out = scratch_.data();
  const Char* in = content.data();
  std::size_t done = 0;
  for (const std::size_t at : found_) {
    std::copy(in + done, in + at, out);
    out += at - done;
    // Positions of each inserted value in the new content, for the rescans of later keys.
    insertedAt_.push_back(static_cast<std::size_t>(out - scratch_.data()));
    std::copy(to.begin(), to.end(), out);
    out += to.size();
    done = at + from.size();
  }
  const std::size_t rest = static_cast<std::size_t>(out - scratch_.data());
  std::copy(in + done, in + content.size(), out);
  if (replacementCounts_ != nullptr) (*replacementCounts_)[current_] += found_.size();
  text_.TakeContent(id, scratch_);
  NoteKeysAroundReplacements(id, to);
  changed_ = true;
  MarkChanged(id);
  // Happens when the chunk held only keys and `to` is empty.
  if (text_.Content(id).empty()) emptied_ = true;
  return rest;
}

template <typename Char>
void RuleApplier<Char>::NoteKeysAroundReplacements(std::uint32_t id, View to) {
  // Reach of the later rules' keys, used to widen the rescans.
  const std::size_t reach = index_.RescanReach(current_ + 1);
  const std::size_t size = text_.Content(id).size();
  // With many replacements in the chunk, noting the later keys that can overlap `to` at all
  // costs less than looking around each replacement (a cycle a -> b, b -> c, c -> a rewrites
  // a third of the text with every rule).
  if (insertedAt_.size() >= kManyReplacements) {
    const std::vector<std::uint32_t>* keys = overlappingKeys_.For(current_);
    if (keys != nullptr) {
      for (std::uint32_t key : *keys) {
        // -1 means no later rule has this key, so nothing is noted.
        const std::size_t rule = index_.FirstRuleWithKey(key, current_ + 1);
        if (rule != static_cast<std::size_t>(-1)) NoteCandidate(rule, id);
      }
      return;
    }
  }
  // Stretches around nearby replacements are scanned as one; when together they would cover
  // most of the chunk, the whole chunk is scanned once.
  const std::size_t gap = 2 * reach;
  // Example: 10 replacements, to of 2 units, reach 3 (gap 6): 10 * 8 = 80 ≥ a 64-unit chunk, so
  // the whole chunk is scanned once.
  if (insertedAt_.size() * (to.size() + gap) >= size) {
    ScanForLaterKeys(id, 0, size);
    return;
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i <= insertedAt_.size(); ++i) {
    // A new group starts when an insertion begins further than to.size() + gap past the previous
    // one; starts 5 and 12 with to 2 and gap 6 stay together, since 12 ≤ 13.
    if (i == insertedAt_.size() || insertedAt_[i] > insertedAt_[i - 1] + to.size() + gap) {
      ScanForLaterKeys(id, insertedAt_[first], insertedAt_[i - 1] + to.size());
      first = i;
    }
  }
}

template <typename Char>
void RuleApplier<Char>::ReplaceAcrossBoundary(std::size_t k, std::size_t scanFrom, View from,
                                              View to) {
  const std::vector<std::uint32_t>& order = text_.Order();
  const std::uint32_t id = order[k];
  const View content = text_.Content(id);
  const std::size_t length = from.size();
  if (content.empty()) return;
  // Occurrences starting before size - (length - 1) fit inside the chunk and were handled.
  const std::size_t tailStart =
      std::max(scanFrom, content.size() >= length ? content.size() - length + 1 : 0);
  if (tailStart >= content.size()) return;
  std::size_t next = k + 1;
  while (next < order.size() && text_.Content(order[next]).empty()) ++next;
  if (next == order.size()) return;
  // The pair around this boundary must occur in the key, or no match can span it.
  if (!HasAdjacentPair(from, content.back(), text_.Content(order[next]).front())) return;

  window_.assign(content.substr(tailStart));
  const std::size_t tailLength = window_.size();
  // The tail plus length - 1 further units is enough to hold any match starting in the tail; e.g.
  // tail 3 and key 4 need 6.
  const std::size_t wanted = tailLength + length - 1;
  for (std::size_t j = next; j < order.size() && window_.size() < wanted; ++j) {
    window_.append(text_.Content(order[j]).substr(0, wanted - window_.size()));
  }
  const View window(window_);
  std::size_t start = 0;
  // Leftmost start inside the tail whose whole key fits the window and equals `from`.
  while (start < tailLength &&
         !(start + length <= window.size() && window.substr(start, length) == from)) {
    ++start;
  }
  if (start == tailLength) return;

  const std::size_t insertAt = tailStart + start;
  if (replacementCounts_ != nullptr) ++(*replacementCounts_)[current_];
  // Everything from insertAt to the chunk's end belongs to the match, so the chunk becomes its
  // prefix followed by `to`.
  scratch_.assign(content.substr(0, insertAt));
  scratch_.append(to);
  text_.AssignContent(id, scratch_);
  ScanForLaterKeys(id, insertAt, insertAt + to.size());
  changed_ = true;
  MarkChanged(id);
  if (text_.Content(id).empty()) emptied_ = true;
  // The match's units lying in the following chunks; key 4, tail 3, start 1 gives 4 - 2 = 2.
  std::size_t consume = length - (tailLength - start);
  // The consumed units may span several following chunks and empty them; each is marked changed.
  for (std::size_t j = next; consume > 0 && j < order.size(); ++j) {
    const std::size_t dropped = std::min(consume, text_.Content(order[j]).size());
    text_.DropFront(order[j], dropped);
    MarkChanged(order[j]);
    consume -= dropped;
    if (text_.Content(order[j]).empty()) emptied_ = true;
  }
}

template <typename Char>
void RuleApplier<Char>::AfterChange() {
  bool orderChanged = false;
  if (emptied_) {
    text_.RemoveEmptyFromOrder();
    orderChanged = true;
  }
  newIds_.clear();
  // SplitIfLarge inserts new chunks after position k; advancing k past them keeps them from being
  // split again here.
  for (std::size_t k = 0; k < text_.Order().size(); ++k) {
    const std::size_t before = newIds_.size();
    text_.SplitIfLarge(k, newIds_);
    k += newIds_.size() - before;
  }
  // New chunks are scanned whole, since their ids are not yet in any candidate list.
  for (std::uint32_t id : newIds_) {
    ScanForLaterKeys(id, 0, text_.Content(id).size());
    MarkChanged(id);
  }
  if (!newIds_.empty()) orderChanged = true;
  // A changed order invalidates positions and the pairs of new neighbours; otherwise positionOf_
  // is still valid for the changed chunks.
  if (orderChanged) {
    RebuildPositions();
    NoteBoundaryPairs();
  } else {
    // Only the boundaries beside a changed chunk can hold a new pair.
    const auto& order = text_.Order();
    for (std::uint32_t id : changedIds_) {
      const std::size_t k = positionOf_[id];
      if (k > 0) NotePair(order[k - 1], id);
      if (k + 1 < order.size()) NotePair(id, order[k + 1]);
    }
  }
  changedIds_.clear();
  changed_ = false;
  emptied_ = false;
}

template <typename Char>
void RuleApplier<Char>::Finish() {
  // Writes the chunks back into the string passed to the constructor.
  text_.WriteBack();
#if defined(__GLIBC__)
  // The chunks were many small blocks that the allocator would otherwise keep; giving them
  // back lets the caller's next copies of a large text reuse the memory.
  if (textBytes_ >= kTrimAboveTextBytes) malloc_trim(0);
#endif
}

// These instantiations back the extern template declarations in the header.
template class RuleApplier<char>;
template class RuleApplier<char16_t>;

}  // namespace vornel::replacement
