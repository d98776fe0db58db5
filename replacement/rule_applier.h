#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/chunked_text.h"
#include "replacement/key_occurrence_index.h"
#include "replacement/later_overlapping_keys.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Applies a list of rules, in order, to a text it holds in chunks (see ApplyRules for the
// meaning of a rule). One pass over the text at the start notes, for every rule, the chunks
// that hold its key. A rule then searches only those chunks; after it rewrites a chunk, the
// stretch around each replacement is scanned again for the keys of the later rules, since a
// key can only newly appear where the text changed. A key is looked for across a chunk
// boundary only when the two units around the boundary occur side by side in it.
// Finish() writes the result into the string given at construction.
template <typename Char>
class RuleApplier {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  // index must be built from the same rules and outlive this object.
  RuleApplier(String& text, std::span<const Rule<Char>> rules,
              const KeyOccurrenceIndex<Char>& index, const EngineOptions& options);

  // Applies rule number `rule`; rules must be applied in order.
  void Apply(std::size_t rule);
  void Finish();

 private:
  // Notes, for every rule, the chunks of the text as it stands that hold its key.
  void ScanWholeText();
  bool MayCrossBoundary(View key) const;
  // Replaces the occurrences lying wholly inside the chunk. Returns where, in the new
  // content, the unscanned rest begins.
  std::size_t ReplaceInsideChunk(std::uint32_t id, View from, View to);
  // Looks for the leftmost occurrence that starts at or after `scanFrom` in the chunk at
  // order position k and runs on into the chunks after it, and replaces it.
  void ReplaceAcrossBoundary(std::size_t k, std::size_t scanFrom, View from, View to);
  // Notes the chunk for the later rules whose keys occur in content[begin, end) of it,
  // widened by the longest key that is not long (see KeyOccurrenceIndex::IsLong).
  void ScanForLaterKeys(std::uint32_t id, std::size_t begin, std::size_t end) {
    ScanForLaterKeys(id, begin, end, current_ + 1);
  }
  void ScanForLaterKeys(std::uint32_t id, std::size_t begin, std::size_t end,
                        std::size_t firstRule);
  void NoteCandidate(std::size_t rule, std::uint32_t id);
  // After ReplaceInsideChunk put `to` at insertedAt_ in the chunk: notes the chunk for the
  // later rules whose keys may now occur there.
  void NoteKeysAroundReplacements(std::uint32_t id, View to);
  // Notes that the chunk changed, for AfterChange and for the long keys.
  void MarkChanged(std::uint32_t id);
  void NoteBoundaryPairs();
  // Notes the pair of units across the boundary between two chunks that follow each other.
  void NotePair(std::uint32_t leftId, std::uint32_t rightId);
  static std::uint32_t PairSlot(Char left, Char right);
  void RebuildPositions();
  void AfterChange();

  std::span<const Rule<Char>> rules_;
  const KeyOccurrenceIndex<Char>& index_;
  std::size_t textBytes_;
  bool useSecondThread_;
  std::size_t workers_;  // shares of the first scan at most; 0: one per core
  ChunkedText<Char> text_;
  std::size_t current_ = 0;                             // the rule being applied
  std::vector<std::vector<std::uint32_t>> candidates_;  // per rule: chunk ids that may hold it
  std::vector<std::uint32_t> positionOf_;     // chunk id -> position in Order(), or kNowhere
  std::vector<std::uint64_t> boundaryPairs_;  // bit per PairSlot; a superset of the pairs
  std::vector<std::uint64_t> marked_;
  std::vector<std::uint32_t> positions_;
  String scratch_;
  String window_;
  std::vector<std::size_t> insertedAt_;
  std::vector<std::size_t> found_;
  std::vector<std::uint32_t> newIds_;
  std::vector<std::uint32_t> changedIds_;   // since the last AfterChange
  std::vector<std::uint64_t> everChanged_;  // bit per chunk id
  std::vector<std::uint32_t> everChangedIds_;
  LaterOverlappingKeys<Char> overlappingKeys_;
  bool changed_ = false;
  bool emptied_ = false;
  std::vector<std::size_t>* replacementCounts_;  // per rule, when the caller asked for them
};

extern template class RuleApplier<char>;
extern template class RuleApplier<char16_t>;

}  // namespace vornel::replacement
