#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "common/grow_for_overwrite.h"
#include "common/memory_prefault.h"

namespace vornel::replacement {

// Copies count units from `from` to `to`, which is also right when `to` lies before `from`
// in the same buffer. The pieces between keys and the values are mostly a few units long,
// where a call to the library's copy costs more than the copy: up to 32 bytes are moved as
// two overlapping words read before either is written, so that every byte is written once
// and an overlap cannot corrupt what is still to be read.
template <typename Char>
[[gnu::always_inline]] inline Char* CopyForward(const Char* from, std::size_t count, Char* to) {
  const std::size_t bytes = count * sizeof(Char);
  const auto* source = reinterpret_cast<const unsigned char*>(from);
  auto* target = reinterpret_cast<unsigned char*>(to);
  const auto twoWords = [&]<std::size_t Word>() {
    unsigned char head[Word];
    unsigned char tail[Word];
    std::memcpy(head, source, Word);
    std::memcpy(tail, source + bytes - Word, Word);
    std::memcpy(target, head, Word);
    std::memcpy(target + bytes - Word, tail, Word);
  };
  if (bytes > 32) {
    std::memmove(to, from, bytes);
  } else if (bytes >= 16) {
    twoWords.template operator()<16>();
  } else if (bytes >= 8) {
    twoWords.template operator()<8>();
  } else if (bytes >= 4) {
    twoWords.template operator()<4>();
  } else if (bytes != 0) {
    const unsigned char first = source[0];
    const unsigned char middle = source[bytes / 2];
    const unsigned char last = source[bytes - 1];
    target[0] = first;
    target[bytes / 2] = middle;
    target[bytes - 1] = last;
  }
  return to + count;
}

// The length of CopyWide.
inline constexpr std::size_t kWideCopyBytes = 32;

// Copies kWideCopyBytes from `from` to `to`, reading all before writing any: for a piece of
// at most that length where both sides have room past it, one copy without a branch on the
// piece's length.
template <typename Char>
[[gnu::always_inline]] inline void CopyWide(const Char* from, Char* to) {
  unsigned char low[16];
  unsigned char high[16];
  std::memcpy(low, from, 16);
  std::memcpy(high, reinterpret_cast<const unsigned char*>(from) + 16, 16);
  std::memcpy(to, low, 16);
  std::memcpy(reinterpret_cast<unsigned char*>(to) + 16, high, 16);
}

// Writes a conversion's result through a pointer into a string made ready at once (short
// appends one after another cost more than the search), sized for initialUnits with room
// for reserveUnits. When the values outgrow it, it grows to what the rest of the source will
// likely need at the rate they grew it so far, rather than doubled: a doubled buffer can
// hold twice the result. Only the part in use is ever written: room never touched costs
// nothing.
// Example: ResultWriter out(result, source.size(), source.size(), source.size());
//          out.Put(value.data(), value.size(), read); ... out.Finish();
template <typename Char>
class ResultWriter {
 public:
  ResultWriter(std::basic_string<Char>& result, std::size_t sourceUnits, std::size_t initialUnits,
               std::size_t reserveUnits)
      : result_(result), sourceUnits_(sourceUnits) {
    if (result_.capacity() < reserveUnits) {
      std::basic_string<Char>().swap(result_);
      result_.reserve(reserveUnits);
    }
    PrefaultForWriting(result_.data(), std::min(result_.capacity(), sourceUnits) * sizeof(Char));
    GrowForOverwrite(result_, initialUnits);
    out_ = result_.data();
    end_ = out_ + result_.size();
  }

  // Appends count units; read is how much of the source the result stands for so far.
  [[gnu::always_inline]] void Put(const Char* units, std::size_t count, std::size_t read) {
    if (static_cast<std::size_t>(end_ - out_) < count) Grow(count, read);
    out_ = CopyForward(units, count, out_);
  }

  // Put of two pieces (the text before a key, then its value) with one check for room.
  [[gnu::always_inline]] void PutTwo(const Char* first, std::size_t firstCount, const Char* second,
                                     std::size_t secondCount, std::size_t read) {
    if (static_cast<std::size_t>(end_ - out_) < firstCount + secondCount) {
      Grow(firstCount + secondCount, read);
    }
    out_ = CopyForward(first, firstCount, out_);
    out_ = CopyForward(second, secondCount, out_);
  }

  // For a caller that writes through a pointer of its own: where writing stands, and the end
  // of the room made so far. GrowFrom makes room for count more units after out (read as in
  // Put) and returns where out now stands; FinishAt leaves the result ending at out.
  Char* Position() const { return out_; }
  Char* Limit() const { return end_; }
  Char* GrowFrom(Char* out, std::size_t count, std::size_t read) {
    out_ = out;
    Grow(count, read);
    return out_;
  }
  void FinishAt(Char* out) {
    out_ = out;
    Finish();
  }

  // Leaves the result holding what was written.
  void Finish() { result_.resize(static_cast<std::size_t>(out_ - result_.data())); }

 private:
  [[gnu::noinline]] void Grow(std::size_t count, std::size_t read) {
    const std::size_t written = static_cast<std::size_t>(out_ - result_.data());
    const double rate = static_cast<double>(written + count) / static_cast<double>(read + 1);
    const std::size_t left = sourceUnits_ > read ? sourceUnits_ - read : 0;
    const auto rest = static_cast<std::size_t>(static_cast<double>(left) * rate);
    GrowForOverwrite(result_, written + count + rest + rest / 16 + 4096);
    out_ = result_.data() + written;
    end_ = result_.data() + result_.size();
  }

  std::basic_string<Char>& result_;
  std::size_t sourceUnits_;
  Char* out_ = nullptr;
  Char* end_ = nullptr;
};

}  // namespace vornel::replacement
