#include "replacement/chunked_text.h"

#include <algorithm>

#include "platform/memory_prefault.h"

namespace vornel::replacement {
namespace {

bool IsContinuationUnit(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}
bool IsContinuationUnit(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

template <typename Char>
ChunkedText<Char>::ChunkedText(String& text, std::size_t targetUnits)
    : text_(text), targetUnits_(std::max<std::size_t>(targetUnits, 1)) {
  const View all(text_);
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = PieceEnd(all, start);
    order_.push_back(static_cast<std::uint32_t>(chunks_.size()));
    chunks_.push_back(Chunk{start, end - start, String(), true});
    start = end;
  }
}

template <typename Char>
std::size_t ChunkedText<Char>::PieceEnd(View units, std::size_t start) const {
  const std::size_t size = units.size();
  if (size - start <= targetUnits_ + targetUnits_ / 2) return size;
  const std::size_t wanted = start + targetUnits_;
  // A cut after a line feed leaves the pair of units across the cut unlikely to be part of
  // a key, so few keys ever need a look across chunk boundaries.
  const std::size_t searchEnd = std::min(size, wanted + targetUnits_ / 2);
  const std::size_t lineFeed = units.substr(0, searchEnd).find(Char('\n'), wanted - 1);
  if (lineFeed != View::npos && lineFeed + 1 < size) return lineFeed + 1;
  std::size_t cut = wanted;
  for (int step = 0; step < 3 && cut < size && IsContinuationUnit(units[cut]); ++step) ++cut;
  return cut;
}

template <typename Char>
void ChunkedText<Char>::AssignContent(std::uint32_t id, View content) {
  Chunk& chunk = chunks_[id];
  chunk.isView = false;
  chunk.viewOffset = 0;
  chunk.viewLength = 0;
  // A growing string doubles its buffer; starting afresh keeps the copy at its size, which
  // keeps the chunks within a small multiple of the text.
  if (content.size() > chunk.owned.capacity()) String().swap(chunk.owned);
  chunk.owned.assign(content);
}

template <typename Char>
void ChunkedText<Char>::TakeContent(std::uint32_t id, String& content) {
  // A buffer much larger than its content stays with the caller, so that the chunks stay
  // within a small multiple of the text.
  if (content.capacity() > content.size() + content.size() / 4 + 64) {
    AssignContent(id, content);
    return;
  }
  Chunk& chunk = chunks_[id];
  chunk.isView = false;
  chunk.viewOffset = 0;
  chunk.viewLength = 0;
  chunk.owned.swap(content);
}

template <typename Char>
void ChunkedText<Char>::DropFront(std::uint32_t id, std::size_t count) {
  Chunk& chunk = chunks_[id];
  if (chunk.isView) {
    count = std::min(count, chunk.viewLength);
    chunk.viewOffset += count;
    chunk.viewLength -= count;
  } else {
    chunk.owned.erase(0, std::min(count, chunk.owned.size()));
  }
}

template <typename Char>
void ChunkedText<Char>::RemoveEmptyFromOrder() {
  std::erase_if(order_, [this](std::uint32_t id) { return Content(id).empty(); });
}

template <typename Char>
void ChunkedText<Char>::SplitIfLarge(std::size_t position, std::vector<std::uint32_t>& newIds) {
  const std::uint32_t id = order_[position];
  if (Content(id).size() <= 2 * targetUnits_) return;
  const String whole(Content(id));
  std::vector<std::uint32_t> pieces;
  std::size_t start = PieceEnd(whole, 0);
  AssignContent(id, View(whole).substr(0, start));
  while (start < whole.size()) {
    const std::size_t end = PieceEnd(whole, start);
    const auto newId = static_cast<std::uint32_t>(chunks_.size());
    Chunk piece;
    piece.isView = false;
    piece.owned.assign(whole, start, end - start);
    chunks_.push_back(std::move(piece));
    pieces.push_back(newId);
    start = end;
  }
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position) + 1, pieces.begin(),
                pieces.end());
  newIds.insert(newIds.end(), pieces.begin(), pieces.end());
}

template <typename Char>
void ChunkedText<Char>::WriteBack() {
  std::size_t total = 0;
  std::vector<std::size_t> target(order_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) {
    target[k] = total;
    total += Content(order_[k]).size();
  }
  std::size_t ownedUnits = 0;
  for (std::uint32_t id : order_) {
    if (!chunks_[id].isView) ownedUnits += chunks_[id].owned.size();
  }
  if (total > text_.size()) {
    if (ownedUnits * 2 >= total) {
      AssembleFresh(total);
    } else {
      // Growing the string would copy it once and the moves below a second time: the pieces
      // go straight into a new one instead.
      String result;
      result.reserve(total);
      platform::PrefaultForWriting(result.data(), result.capacity() * sizeof(Char));
      for (std::uint32_t id : order_) result.append(Content(id));
      text_.swap(result);
      chunks_.clear();
      order_.clear();
    }
    return;
  }
  Char* base = text_.data();
  // Views keep their order, so moving the left-moving ones first from the left, then the
  // right-moving ones from the right, never overwrites a view before it has moved.
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const Chunk& chunk = chunks_[order_[k]];
    if (chunk.isView && target[k] < chunk.viewOffset) {
      std::copy(base + chunk.viewOffset, base + chunk.viewOffset + chunk.viewLength,
                base + target[k]);
    }
  }
  for (std::size_t k = order_.size(); k-- > 0;) {
    const Chunk& chunk = chunks_[order_[k]];
    if (chunk.isView && target[k] > chunk.viewOffset) {
      std::copy_backward(base + chunk.viewOffset, base + chunk.viewOffset + chunk.viewLength,
                         base + target[k] + chunk.viewLength);
    }
  }
  for (std::size_t k = 0; k < order_.size(); ++k) {
    Chunk& chunk = chunks_[order_[k]];
    if (!chunk.isView) {
      std::copy(chunk.owned.begin(), chunk.owned.end(), base + target[k]);
      String().swap(chunk.owned);
    }
  }
  text_.resize(total);
  chunks_.clear();
  order_.clear();
}

template <typename Char>
void ChunkedText<Char>::AssembleFresh(std::size_t total) {
  // Most of the text has been rewritten: copying the rest out lets the original go before
  // the result is built, so the original, the chunks and the result never all coexist.
  for (std::uint32_t id : order_) {
    Chunk& chunk = chunks_[id];
    if (chunk.isView) {
      chunk.owned.assign(Content(id));
      chunk.isView = false;
    }
  }
  String().swap(text_);
  text_.reserve(total);
  platform::PrefaultForWriting(text_.data(), text_.capacity() * sizeof(Char));
  for (std::uint32_t id : order_) {
    text_.append(chunks_[id].owned);
    String().swap(chunks_[id].owned);
  }
  chunks_.clear();
  order_.clear();
}

template class ChunkedText<char>;
template class ChunkedText<char16_t>;

}  // namespace vornel::replacement
