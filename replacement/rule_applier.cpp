#include "replacement/rule_applier.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "replacement/gram_hash.h"
#include "replacement/substring_search.h"

namespace vornel::replacement {
namespace {

constexpr std::size_t kPairSlotBits = 16;
constexpr std::size_t kTrimAboveTextBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxProbesPerLength = 8;

template <typename Char>
std::size_t ChooseChunkUnits(std::size_t textUnits, const EngineOptions& options) {
  if (options.chunkUnits != 0) return options.chunkUnits;
  // About 512 chunks: few enough to walk for every rule that may match, small enough that
  // rewriting one is cheap.
  const std::size_t bytes = std::clamp<std::size_t>(textUnits * sizeof(Char) / 512,
                                                    std::size_t{16} << 10, std::size_t{1} << 20);
  return bytes / sizeof(Char);
}

template <typename Char>
unsigned ChooseRowBits(std::size_t textUnits, std::size_t chunkUnits,
                       const EngineOptions& options) {
  const std::size_t unitsPerChunk = std::max<std::size_t>(std::min(chunkUnits, textUnits), 1);
  const std::size_t bits =
      unitsPerChunk * sizeof(Char) * std::max<std::size_t>(options.filterBitsPerByte, 1);
  return std::clamp<unsigned>(static_cast<unsigned>(std::bit_width(bits - 1)), 6, 26);
}

template <typename Char>
bool HasAdjacentPair(std::basic_string_view<Char> key, Char left, Char right) {
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    if (key[i] == left && key[i + 1] == right) return true;
  }
  return false;
}

}  // namespace

template <typename Char>
RuleApplier<Char>::RuleApplier(String& text, const EngineOptions& options)
    : textBytes_(text.size() * sizeof(Char)),
      text_(text, ChooseChunkUnits<Char>(text.size(), options)),
      filters_(ChooseRowBits<Char>(text.size(), text_.TargetUnits(), options)),
      boundaryPairs_((std::size_t{1} << kPairSlotBits) / 64, 0) {
  BuildFilters();
  NoteBoundaryPairs();
}

template <typename Char>
std::uint32_t RuleApplier<Char>::PairSlot(Char left, Char right) {
  if constexpr (sizeof(Char) == 1) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(left)) << 8 |
           static_cast<unsigned char>(right);
  } else {
    const std::uint64_t pair = static_cast<std::uint64_t>(left) << 16 | right;
    return static_cast<std::uint32_t>((pair * 0x9E3779B97F4A7C15ULL) >> (64 - kPairSlotBits));
  }
}

template <typename Char>
void RuleApplier<Char>::BuildFilter(std::uint32_t id, std::vector<std::uint64_t>& dense) const {
  dense.assign(filters_.RowCount() / 64, 0);
  const View content = text_.Content(id);
  ForEachGramRow(content.data(), content.size(), filters_.RowBits(), [&dense](std::uint32_t row) {
    dense[row / 64] |= std::uint64_t{1} << (row % 64);
  });
}

template <typename Char>
void RuleApplier<Char>::BuildFilters() {
  filters_.ReserveColumns(text_.IdCount());
  const std::size_t words = filters_.RowCount() / 64;
  std::vector<std::uint64_t> block(words * 64);
  std::vector<std::uint64_t> dense;
  for (std::size_t first = 0; first < text_.IdCount(); first += 64) {
    std::array<const std::uint64_t*, 64> filters{};
    for (std::size_t i = 0; i < 64 && first + i < text_.IdCount(); ++i) {
      BuildFilter(static_cast<std::uint32_t>(first + i), dense);
      std::copy(dense.begin(), dense.end(), block.begin() + static_cast<std::ptrdiff_t>(i * words));
      filters[i] = block.data() + i * words;
    }
    filters_.AddColumnBlock(first, filters);
  }
}

template <typename Char>
void RuleApplier<Char>::NoteBoundaryPairs() {
  const auto& order = text_.Order();
  bool haveLeft = false;
  Char left{};
  for (std::uint32_t id : order) {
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
bool RuleApplier<Char>::MayCrossBoundary(View key) const {
  for (std::size_t i = 0; i + 1 < key.size(); ++i) {
    const std::uint32_t slot = PairSlot(key[i], key[i + 1]);
    if ((boundaryPairs_[slot / 64] >> (slot % 64)) & 1) return true;
  }
  return false;
}

template <typename Char>
void RuleApplier<Char>::CollectProbeRows(View key) {
  probeRows_.clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t totalBytes = key.size() * sizeof(Char);
  for (std::size_t gramBytes : GramLengths<Char>::kBytes) {
    if (gramBytes > totalBytes) continue;
    gramStarts_.clear();
    for (std::size_t i = 0; (i * sizeof(Char)) + gramBytes <= totalBytes; ++i) {
      if (IsGramStart(key[i])) gramStarts_.push_back(i);
    }
    const std::size_t starts = gramStarts_.size();
    const std::size_t probes = std::min(starts, kMaxProbesPerLength);
    for (std::size_t j = 0; j < probes; ++j) {
      // Spread over the key, first and last gram included: a near miss of a present word
      // differs from it at one end.
      const std::size_t start = gramStarts_[probes == 1 ? 0 : j * (starts - 1) / (probes - 1)];
      const std::size_t offset = start * sizeof(Char);
      const std::uint64_t value =
          LowBytes(LoadGramBytes(bytes + offset, totalBytes - offset), gramBytes);
      const std::uint32_t row = GramRow(value, gramBytes, filters_.RowBits());
      if (std::find(probeRows_.begin(), probeRows_.end(), row) == probeRows_.end()) {
        probeRows_.push_back(row);
      }
    }
  }
}

template <typename Char>
bool RuleApplier<Char>::IsCandidate(std::uint32_t id) const {
  return everyChunkCandidate_ || ((candidates_[id / 64] >> (id % 64)) & 1);
}

template <typename Char>
void RuleApplier<Char>::Apply(View from, View to) {
  if (from.empty() || text_.Order().empty()) return;
  CollectProbeRows(from);
  everyChunkCandidate_ = probeRows_.empty();
  const bool inside = everyChunkCandidate_ || filters_.Intersect(probeRows_, candidates_);
  const bool across = from.size() >= 2 && text_.Order().size() >= 2 && MayCrossBoundary(from);
  if (!inside && !across) return;

  const std::vector<std::uint32_t>& order = text_.Order();
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::uint32_t id = order[k];
    const View content = text_.Content(id);
    if (content.empty()) continue;
    std::size_t scanFrom = 0;
    if (inside && content.size() >= from.size() && IsCandidate(id)) {
      scanFrom = ReplaceInsideChunk(id, from, to);
    }
    if (across && k + 1 < order.size()) ReplaceAcrossBoundary(k, scanFrom, from, to);
  }
  if (!changed_.empty() || emptied_) AfterChange();
}

template <typename Char>
std::size_t RuleApplier<Char>::ReplaceInsideChunk(std::uint32_t id, View from, View to) {
  const View content = text_.Content(id);
  std::size_t at = FindUnits(content, from, 0);
  if (at == View::npos) return 0;
  scratch_.clear();
  std::vector<std::size_t>& inserted = insertedAt_;
  inserted.clear();
  std::size_t done = 0;
  while (at != View::npos) {
    scratch_.append(content.substr(done, at - done));
    inserted.push_back(scratch_.size());
    scratch_.append(to);
    done = at + from.size();
    at = FindUnits(content, from, done);
  }
  scratch_.append(content.substr(done));
  const std::size_t rest = scratch_.size() - (content.size() - done);
  text_.AssignContent(id, scratch_);
  for (std::size_t position : inserted) AddGramsAround(id, position, position + to.size());
  SetPendingRows(id);
  changed_.push_back(id);
  if (text_.Content(id).empty()) emptied_ = true;
  return rest;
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
  if (!HasAdjacentPair(from, content.back(), text_.Content(order[next]).front())) return;

  window_.assign(content.substr(tailStart));
  const std::size_t tailLength = window_.size();
  const std::size_t wanted = tailLength + length - 1;
  for (std::size_t j = next; j < order.size() && window_.size() < wanted; ++j) {
    window_.append(text_.Content(order[j]).substr(0, wanted - window_.size()));
  }
  const View window(window_);
  std::size_t start = 0;
  while (start < tailLength &&
         !(start + length <= window.size() && window.substr(start, length) == from)) {
    ++start;
  }
  if (start == tailLength) return;

  const std::size_t insertAt = tailStart + start;
  scratch_.assign(content.substr(0, insertAt));
  scratch_.append(to);
  text_.AssignContent(id, scratch_);
  AddGramsAround(id, insertAt, insertAt + to.size());
  SetPendingRows(id);
  changed_.push_back(id);
  if (text_.Content(id).empty()) emptied_ = true;
  std::size_t consume = length - (tailLength - start);
  for (std::size_t j = next; consume > 0 && j < order.size(); ++j) {
    const std::size_t dropped = std::min(consume, text_.Content(order[j]).size());
    text_.DropFront(order[j], dropped);
    consume -= dropped;
    changed_.push_back(order[j]);
    if (text_.Content(order[j]).empty()) emptied_ = true;
  }
}

template <typename Char>
void RuleApplier<Char>::AddGramsAround(std::uint32_t id, std::size_t begin, std::size_t end) {
  constexpr std::size_t reach = kLongestGramBytes / sizeof(Char) - 1;
  const View content = text_.Content(id);
  const std::size_t low = begin > reach ? begin - reach : 0;
  const std::size_t high = std::min(content.size(), end + reach);
  if (low >= high) return;
  ForEachGramRow(content.data() + low, high - low, filters_.RowBits(),
                 [this](std::uint32_t row) { pendingRows_.push_back(row); });
}

template <typename Char>
void RuleApplier<Char>::SetPendingRows(std::uint32_t id) {
  // The same `to` in the same surroundings gives the same grams again; sorting also walks
  // the filter rows in memory order.
  std::sort(pendingRows_.begin(), pendingRows_.end());
  pendingRows_.erase(std::unique(pendingRows_.begin(), pendingRows_.end()), pendingRows_.end());
  for (std::uint32_t row : pendingRows_) filters_.Set(row, id);
  pendingRows_.clear();
}

template <typename Char>
void RuleApplier<Char>::AfterChange() {
  if (emptied_) text_.RemoveEmptyFromOrder();
  newIds_.clear();
  for (std::size_t k = 0; k < text_.Order().size(); ++k) {
    const std::size_t before = newIds_.size();
    text_.SplitIfLarge(k, newIds_);
    k += newIds_.size() - before;
  }
  if (!newIds_.empty()) {
    filters_.ReserveColumns(text_.IdCount());
    std::vector<std::uint64_t> dense;
    for (std::uint32_t id : newIds_) {
      BuildFilter(id, dense);
      filters_.AddColumn(id, dense.data());
    }
  }
  NoteBoundaryPairs();
  changed_.clear();
  emptied_ = false;
}

template <typename Char>
void RuleApplier<Char>::Finish() {
  filters_.Release();
  text_.WriteBack();
#if defined(__GLIBC__)
  // The chunks were many small blocks that the allocator would otherwise keep; giving them
  // back lets the caller's next copies of a large text reuse the memory.
  if (textBytes_ >= kTrimAboveTextBytes) malloc_trim(0);
#endif
}

template class RuleApplier<char>;
template class RuleApplier<char16_t>;

}  // namespace vornel::replacement
