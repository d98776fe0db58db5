/*
 * Replays replacement rules on a text while recording where each byte of the working text came
 * from, then turns that record into changed ranges. The working text is a string plus a list of
 * Pieces whose lengths add up to its size; ApplyRule rebuilds both for each rule, using a
 * PieceCursor to copy untouched stretches and skip matches, and ChangesOf reads the final pieces
 * once.
 */
#include "converter/engine/conversion_changes.h"

#include <cstring>
#include <limits>
#include <optional>

namespace vornel::converter {
namespace {

// No source offset reaches this value, so it marks rule output.
constexpr std::size_t kInserted = std::numeric_limits<std::size_t>::max();

// A run of the working text: bytes copied unchanged from the source starting at
// sourceBegin, or bytes a rule put in (sourceBegin == kInserted).
struct Piece {
  std::size_t length = 0;
  std::size_t sourceBegin = kInserted;
};

// Returns npos when the key cannot fit after from, which is checked before memmem is called.
std::size_t Find(std::string_view text, std::string_view key, std::size_t from) {
  if (from > text.size() || text.size() - from < key.size()) return std::string_view::npos;
  const void* found = memmem(text.data() + from, text.size() - from, key.data(), key.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Copies the pieces that cover the working text's bytes [from, to) onto out, cutting the
// first and last where needed; `piece` and `pieceStart` walk the old pieces forward.
class PieceCursor {
 public:
  // index_ is the piece holding position_, and pieceStart_ is where that piece begins; the cursor
  // only moves forward, through one pass of ApplyRule.
  explicit PieceCursor(const std::vector<Piece>& pieces) : pieces_(pieces) {}

  void CopyUpTo(std::size_t to, std::vector<Piece>& out) {
    while (position_ < to) {
      const Piece& piece = pieces_[index_];
      const std::size_t offset = position_ - pieceStart_;
      // A source piece entered at an offset keeps its origin: piece {5, 10} copied from offset 2
      // to its end gives {3, 12}.
      const std::size_t take = std::min(piece.length - offset, to - position_);
      Append(out, {take, piece.sourceBegin == kInserted ? kInserted : piece.sourceBegin + offset});
      Advance(take);
    }
  }

  void SkipUpTo(std::size_t to) {
    while (position_ < to) {
      const std::size_t take =
          std::min(pieces_[index_].length - (position_ - pieceStart_), to - position_);
      Advance(take);
    }
  }

  // Source pieces that do not follow on in the source stay apart, and that gap is how ChangesOf
  // sees deleted source bytes.
  static void Append(std::vector<Piece>& out, Piece piece) {
    if (piece.length == 0) return;
    if (!out.empty()) {
      Piece& last = out.back();
      const bool bothInserted = last.sourceBegin == kInserted && piece.sourceBegin == kInserted;
      const bool contiguous = last.sourceBegin != kInserted && piece.sourceBegin != kInserted &&
                              last.sourceBegin + last.length == piece.sourceBegin;
      if (bothInserted || contiguous) {
        last.length += piece.length;
        return;
      }
    }
    out.push_back(piece);
  }

 private:
  void Advance(std::size_t take) {
    position_ += take;
    if (position_ - pieceStart_ == pieces_[index_].length) {
      pieceStart_ += pieces_[index_].length;
      ++index_;
    }
  }

  const std::vector<Piece>& pieces_;
  std::size_t index_ = 0;
  std::size_t pieceStart_ = 0;
  std::size_t position_ = 0;
};

// Applies one rule to text and pieces; false when it found nothing.
bool ApplyRule(const replacement::Rule<char>& rule, std::string& text, std::vector<Piece>& pieces) {
  // An empty key would match at the same place forever.
  if (rule.from.empty()) return false;
  std::size_t match = Find(text, rule.from, 0);
  if (match == std::string_view::npos) return false;

  std::string nextText;
  std::vector<Piece> nextPieces;
  nextPieces.reserve(pieces.size() + 16);
  PieceCursor cursor(pieces);
  std::size_t copied = 0;
  // The next search starts after the match, so matches never overlap and the value just put in is
  // not searched again by this rule.
  while (match != std::string_view::npos) {
    nextText.append(text, copied, match - copied);
    cursor.CopyUpTo(match, nextPieces);
    nextText.append(rule.to);
    PieceCursor::Append(nextPieces, {rule.to.size(), kInserted});
    copied = match + rule.from.size();
    cursor.SkipUpTo(copied);
    match = Find(text, rule.from, copied);
  }
  nextText.append(text, copied, std::string::npos);
  cursor.CopyUpTo(text.size(), nextPieces);
  text = std::move(nextText);
  pieces = std::move(nextPieces);
  return true;
}

// A change opens at an inserted piece or at a jump in source offsets, and closes before the next
// source piece. Example: "abc" through (b, empty) leaves pieces {1, 0} and {1, 2}; the jump from 1
// to 2 records {1, 2, 1, 1}.
std::vector<TextChange> ChangesOf(const std::vector<Piece>& pieces, std::size_t sourceSize) {
  std::vector<TextChange> changes;
  std::optional<TextChange> open;
  std::size_t source = 0;
  std::size_t result = 0;
  const auto openAt = [&] {
    if (!open) open = TextChange{source, source, result, result};
  };
  for (const Piece& piece : pieces) {
    if (piece.sourceBegin == kInserted) {
      openAt();
      result += piece.length;
      continue;
    }
    if (piece.sourceBegin != source) openAt();
    if (open) {
      open->sourceEnd = piece.sourceBegin;
      open->resultEnd = result;
      changes.push_back(*open);
      open.reset();
    }
    source = piece.sourceBegin + piece.length;
    result += piece.length;
  }
  // Source bytes deleted at the very end close one last change there.
  if (source != sourceSize) openAt();
  if (open) {
    open->sourceEnd = sourceSize;
    open->resultEnd = result;
    changes.push_back(*open);
  }
  return changes;
}

}  // namespace

bool TrackConversion(std::string_view source, std::span<const replacement::Rule<char>> rules,
                     std::span<const std::size_t> ruleCounts, const ProgressFn* progress,
                     TrackedConversion& out) {
  out.result.assign(source);
  out.changes.clear();
  std::vector<Piece> pieces;
  // An empty source gets no piece, so no piece has length zero.
  if (!source.empty()) pieces.push_back({source.size(), 0});
  for (std::size_t n = 0; n < rules.size(); ++n) {
    if (progress != nullptr && *progress && !(*progress)(n, rules.size())) return false;
    // Rules past the end of ruleCounts are still applied.
    if (!ruleCounts.empty() && n < ruleCounts.size() && ruleCounts[n] == 0) continue;
    ApplyRule(rules[n], out.result, pieces);
  }
  out.changes = ChangesOf(pieces, source.size());
  return true;
}

}  // namespace vornel::converter
