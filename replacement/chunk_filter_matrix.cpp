/*
 * Stores the bit-sliced chunk filters and answers candidate queries. ReserveColumns widens every
 * row, and it must cover a chunk number before Set, AddColumn or AddColumnBlock writes it.
 * AddColumnBlock transposes 64 dense filters into their rows in one go, while AddColumn sets one
 * filter's bits one at a time. Intersect ANDs the rows of a key's grams.
 */
#include "replacement/chunk_filter_matrix.h"

#include <algorithm>
#include <array>

namespace vornel::replacement {
namespace {

// In-place transpose of a 64x64 bit block: afterwards block[63 - r] bit (63 - c) is what
// block[c] bit r was.
void TransposeBlockReflected(std::array<std::uint64_t, 64>& block) {
  std::uint64_t mask = 0x00000000FFFFFFFFULL;
  for (unsigned j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    // k visits each index whose bit j is clear and pairs it with k|j; for j = 32 that is 0..31
    // with 32..63, and for j = 16 it is 0..15 and 32..47.
    for (unsigned k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = (block[k] ^ (block[k | j] >> j)) & mask;
      block[k] ^= t;
      block[k | j] ^= t << j;
    }
  }
}

}  // namespace

ChunkFilterMatrix::ChunkFilterMatrix(unsigned rowBits) : rowBits_(rowBits) {}

void ChunkFilterMatrix::ReserveColumns(std::size_t columns) {
  const std::size_t neededWords = (columns + 63) / 64;
  if (neededWords <= wordsPerRow_) return;
  // At least doubling keeps repeated one-block widenings at linear total copying; for example,
  // needing 3 words when 2 are held gives 4.
  const std::size_t newWords = std::max(neededWords, wordsPerRow_ * 2);
  std::vector<std::uint64_t> wider(RowCount() * newWords, 0);
  // Each old row keeps its words at the start of its wider row, and the new words are zero.
  for (std::size_t row = 0; row < RowCount() && wordsPerRow_ > 0; ++row) {
    std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(row * wordsPerRow_), wordsPerRow_,
                wider.begin() + static_cast<std::ptrdiff_t>(row * newWords));
  }
  bits_.swap(wider);
  wordsPerRow_ = newWords;
}

void ChunkFilterMatrix::AddColumnBlock(std::size_t firstColumn,
                                       std::span<const std::uint64_t* const, 64> filters) {
  const std::size_t wordIndex = firstColumn / 64;
  const std::size_t filterWords = RowCount() / 64;
  std::array<std::uint64_t, 64> block{};
  for (std::size_t q = 0; q < filterWords; ++q) {
    // Fed in reverse chunk order so that the reflected transpose lands chunk c on bit c.
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint64_t* filter = filters[63 - i];
      block[i] = filter != nullptr ? filter[q] : 0;
    }
    TransposeBlockReflected(block);
    for (std::size_t r = 0; r < 64; ++r) {
      const std::uint64_t chunks = block[63 - r];
      if (chunks != 0) bits_[(q * 64 + r) * wordsPerRow_ + wordIndex] |= chunks;
    }
  }
}

void ChunkFilterMatrix::AddColumn(std::size_t column, const std::uint64_t* filter) {
  const std::size_t filterWords = RowCount() / 64;
  for (std::size_t q = 0; q < filterWords; ++q) {
    std::uint64_t word = filter[q];
    while (word != 0) {
      // Each pass takes the lowest set bit and clears it, so the loop runs once per set bit.
      const auto bit = static_cast<unsigned>(__builtin_ctzll(word));
      word &= word - 1;
      Set(static_cast<std::uint32_t>(q * 64 + bit), column);
    }
  }
}

bool ChunkFilterMatrix::Intersect(std::span<const std::uint32_t> rows,
                                  std::vector<std::uint64_t>& out) const {
  // Starting from all ones, an empty rows list leaves every chunk a candidate; a row that clears
  // everything stops the scan early.
  out.assign(wordsPerRow_, ~std::uint64_t{0});
  for (std::uint32_t row : rows) {
    const std::uint64_t* bits = bits_.data() + row * wordsPerRow_;
    std::uint64_t any = 0;
    for (std::size_t w = 0; w < wordsPerRow_; ++w) {
      out[w] &= bits[w];
      any |= out[w];
    }
    if (any == 0) return false;
  }
  return true;
}

}  // namespace vornel::replacement
