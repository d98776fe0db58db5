#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "common/grow_for_overwrite.h"
#include "common/memory_prefault.h"

namespace vornel::replacement {

// Copies count units from `from` to `to`, front to back, which is also right when `to` lies
// before `from` in the same buffer. The pieces between keys and the values are mostly a few
// units long, where a call to the library's copy costs more than the copy.
template <typename Char>
inline Char* CopyForward(const Char* from, std::size_t count, Char* to) {
  if (count > 16) {
    std::memmove(to, from, count * sizeof(Char));
    return to + count;
  }
  for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  return to + count;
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
  }

  // Appends count units; read is how much of the source the result stands for so far.
  void Put(const Char* units, std::size_t count, std::size_t read) {
    const std::size_t written = static_cast<std::size_t>(out_ - result_.data());
    if (result_.size() - written < count) {
      const double rate = static_cast<double>(written + count) / static_cast<double>(read + 1);
      const std::size_t left = sourceUnits_ > read ? sourceUnits_ - read : 0;
      const auto rest = static_cast<std::size_t>(static_cast<double>(left) * rate);
      GrowForOverwrite(result_, written + count + rest + rest / 16 + 4096);
      out_ = result_.data() + written;
    }
    out_ = CopyForward(units, count, out_);
  }

  // Leaves the result holding what was written.
  void Finish() { result_.resize(static_cast<std::size_t>(out_ - result_.data())); }

 private:
  std::basic_string<Char>& result_;
  std::size_t sourceUnits_;
  Char* out_ = nullptr;
};

}  // namespace vornel::replacement
