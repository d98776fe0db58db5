#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/chunk_filter_matrix.h"
#include "replacement/chunked_text.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Applies rules one at a time to a text it holds in chunks (see ApplyRules for the meaning
// of a rule). Each chunk has a gram filter; a rule searches only the chunks whose filter may
// hold its `from`, and looks across a chunk boundary only when the two units around it occur
// side by side in `from`. Finish() writes the result into the string given at construction.
template <typename Char>
class RuleApplier {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  RuleApplier(String& text, const EngineOptions& options);

  void Apply(View from, View to);
  void Finish();

 private:
  // Rows to probe for a key: a spread of its grams, longest first.
  void CollectProbeRows(View key);
  bool MayCrossBoundary(View key) const;
  bool IsCandidate(std::uint32_t id) const;
  // Replaces the occurrences lying wholly inside the chunk. Returns where, in the new
  // content, the unscanned rest begins.
  std::size_t ReplaceInsideChunk(std::uint32_t id, View from, View to);
  // Looks for the leftmost occurrence that starts at or after `scanFrom` in the chunk at
  // order position k and runs on into the chunks after it, and replaces it.
  void ReplaceAcrossBoundary(std::size_t k, std::size_t scanFrom, View from, View to);
  // Notes, in the chunk's filter, the grams of content[begin, end) widened by a gram's length.
  void AddGramsAround(std::uint32_t id, std::size_t begin, std::size_t end);
  // Sets the rows gathered by AddGramsAround in the chunk's filter.
  void SetPendingRows(std::uint32_t id);
  void BuildFilters();
  void BuildFilter(std::uint32_t id, std::vector<std::uint64_t>& dense) const;
  void NoteBoundaryPairs();
  static std::uint32_t PairSlot(Char left, Char right);
  void AfterChange();

  std::size_t textBytes_;
  ChunkedText<Char> text_;
  ChunkFilterMatrix filters_;
  std::vector<std::uint64_t> boundaryPairs_;  // bit per PairSlot; a superset of the pairs
  std::vector<std::uint32_t> probeRows_;
  std::vector<std::size_t> gramStarts_;
  std::vector<std::uint32_t> pendingRows_;
  std::vector<std::uint64_t> candidates_;
  bool everyChunkCandidate_ = false;
  String scratch_;
  String window_;
  std::vector<std::size_t> insertedAt_;
  std::vector<std::uint32_t> changed_;
  std::vector<std::uint32_t> newIds_;
  bool emptied_ = false;
};

extern template class RuleApplier<char>;
extern template class RuleApplier<char16_t>;

}  // namespace vornel::replacement
