#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::replacement {

// A text held as a sequence of chunks so that a change rewrites one chunk, not the whole
// text. A chunk starts as a view into the caller's string and gets its own copy only when it
// changes, so an untouched text costs no second copy. Chunks are known by a stable id;
// Order() lists the ids in text order. WriteBack() puts the result into the caller's string.
template <typename Char>
class ChunkedText {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  // Cuts text into chunks of about targetUnits units, preferring cuts after a line feed.
  // text must outlive this object and stay untouched until WriteBack().
  ChunkedText(String& text, std::size_t targetUnits);

  std::size_t TargetUnits() const { return targetUnits_; }
  std::size_t IdCount() const { return chunks_.size(); }
  const std::vector<std::uint32_t>& Order() const { return order_; }

  View Content(std::uint32_t id) const {
    const Chunk& chunk = chunks_[id];
    return chunk.isView ? View(text_.data() + chunk.viewOffset, chunk.viewLength)
                        : View(chunk.owned);
  }

  // Replaces the chunk's content by a copy of `content` (which must not lie in this chunk),
  // in a buffer no larger than needed.
  void AssignContent(std::uint32_t id, View content);

  // Makes `content` (which must not be a view into this text) the chunk's content, leaving
  // `content` holding the chunk's old buffer or a copy's leftover: cheaper than AssignContent
  // when `content` is about its own size, as a buffer is handed over instead of copied.
  void TakeContent(std::uint32_t id, String& content);

  // Removes the first `count` units of the chunk (at most its length).
  void DropFront(std::uint32_t id, std::size_t count);

  // Drops empty chunks from Order().
  void RemoveEmptyFromOrder();

  // Cuts the chunk at order position `position` into pieces of about TargetUnits() when it
  // has grown past twice that. The first piece keeps the id; the ids of the new pieces, which
  // follow it in Order(), are appended to newIds.
  void SplitIfLarge(std::size_t position, std::vector<std::uint32_t>& newIds);

  // Writes the chunks, in order, into the caller's string.
  void WriteBack();

 private:
  struct Chunk {
    std::size_t viewOffset = 0;
    std::size_t viewLength = 0;
    String owned;
    bool isView = true;
  };

  // Builds the result in a new string once the original is released (see WriteBack).
  void AssembleFresh(std::size_t total);

  // End of the piece that starts at `start` in units[0, size): about targetUnits_ long.
  std::size_t PieceEnd(View units, std::size_t start) const;

  String& text_;
  std::size_t targetUnits_;
  std::vector<Chunk> chunks_;
  std::vector<std::uint32_t> order_;
};

extern template class ChunkedText<char>;
extern template class ChunkedText<char16_t>;

}  // namespace vornel::replacement
