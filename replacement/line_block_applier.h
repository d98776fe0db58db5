#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/key_occurrence_index.h"
#include "replacement/later_overlapping_keys.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Applies a list of rules, in order, to a text when no key holds a line feed: such a text is
// cut after line feeds into blocks of a few KiB, and every block is converted on its own, all
// its rules before the next block. No occurrence can run across a line feed and no rule can
// remove one, so the blocks' results joined are the text's result, while each block stays in
// the processor's caches through all its rules and nothing but the result is ever written.
// A block starts with the rules whose keys the index finds in it; after a rule rewrote it,
// the stretch around each replacement is scanned again for the keys of the later rules.
// Example: with the rules (a, b), (b, c), "ab\nb" gives "cc\nc".
template <typename Char>
class LineBlockApplier {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  // No key may hold a line feed; index must be built from the same rules. Both must outlive
  // this object. blockUnits 0 takes the default.
  LineBlockApplier(std::span<const Rule<Char>> rules, const KeyOccurrenceIndex<Char>& index,
                   std::size_t blockUnits = 0);

  // True for a text of one line longer than a few blocks: as one block it would be copied
  // whole, and each rule would read it whole; RuleApplier converts it in place instead.
  static bool IsOneLongLine(View text, std::size_t blockUnits = 0);

  // Writes the text's conversion into result (its old content dropped) and returns true, or
  // returns false, leaving result in an unspecified state, when no rule changed the text.
  // counts, when given, has one entry per rule and receives each rule's replacements.
  bool ConvertTo(View text, String& result, std::size_t* counts);

 private:
  // Converts one block (no longer than a few blocks) and appends its result; false when no
  // rule changed it.
  bool ConvertBlock(View block, String& result, std::size_t* counts);
  // A block that is one very long line: converted over chunks, as a whole text is.
  bool ConvertLongLine(View block, String& result, std::size_t* counts);
  // Replaces every occurrence of the rule's key in the block's content; false when none.
  bool ApplyRule(std::size_t rule, std::size_t* counts);
  void Queue(std::size_t rule);
  // Queues the later rules whose keys occur in content[begin, end), widened by the longest
  // key that is not long (see KeyOccurrenceIndex::IsLong).
  void QueueLaterKeys(std::size_t begin, std::size_t end);
  // After ApplyRule put `to` at insertedAt_: queues the later rules whose keys may now occur.
  void QueueKeysAroundReplacements(View to);

  std::span<const Rule<Char>> rules_;
  const KeyOccurrenceIndex<Char>& index_;
  std::size_t blockUnits_;
  LaterOverlappingKeys<Char> overlappingKeys_;

  // The block being converted: its content is `content_`, a view of the text until a rule
  // changes it, then of one of the two buffers.
  View content_;
  String buffers_[2];
  int current_ = -1;      // buffer holding the content, or -1 for the text itself
  std::size_t rule_ = 0;  // the rule being applied
  bool longQueued_ = false;
  std::vector<std::uint32_t> queue_;  // min-heap of rule numbers
  std::vector<std::uint8_t> queued_;  // per rule
  std::vector<std::size_t> found_;
  std::vector<std::size_t> insertedAt_;
};

extern template class LineBlockApplier<char>;
extern template class LineBlockApplier<char16_t>;

}  // namespace vornel::replacement
