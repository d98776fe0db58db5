#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornel::replacement {

// One hashed gram filter per chunk of text, stored bit-sliced: row r holds bit r of every
// chunk's filter, one bit per chunk. ANDing the rows of a key's grams yields, in a few words,
// the chunks that may hold the key; a key absent from the text usually leaves no chunk at all.
// Bits are only ever set, so a filter stays a superset of its chunk's grams as text changes.
class ChunkFilterMatrix {
 public:
  explicit ChunkFilterMatrix(unsigned rowBits);

  unsigned RowBits() const { return rowBits_; }
  std::size_t RowCount() const { return std::size_t{1} << rowBits_; }
  std::size_t WordsPerRow() const { return wordsPerRow_; }

  // Gives the memory back; the matrix is empty afterwards.
  void Release() {
    std::vector<std::uint64_t>().swap(bits_);
    wordsPerRow_ = 0;
  }

  // Makes room for chunk numbers below `columns`.
  void ReserveColumns(std::size_t columns);

  void Set(std::uint32_t row, std::size_t column) {
    bits_[row * wordsPerRow_ + column / 64] |= std::uint64_t{1} << (column % 64);
  }

  // Sets, for the 64 chunks firstColumn .. firstColumn+63, every bit of their dense filters.
  // filters[i] is the filter of chunk firstColumn+i (RowCount()/64 words, bit r = row r);
  // filters of chunks that do not exist are all zero. firstColumn is a multiple of 64.
  void AddColumnBlock(std::size_t firstColumn, std::span<const std::uint64_t* const, 64> filters);

  // Sets the bits of one chunk's dense filter.
  void AddColumn(std::size_t column, const std::uint64_t* filter);

  // Chunks whose filter holds every one of the rows, into out (WordsPerRow() words).
  // Returns false when there is none.
  bool Intersect(std::span<const std::uint32_t> rows, std::vector<std::uint64_t>& out) const;

 private:
  unsigned rowBits_;
  std::size_t wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace vornel::replacement
