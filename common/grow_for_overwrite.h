#pragma once

#include <cstddef>
#include <string>

namespace vornel {

// Makes s `size` units long for a caller that is about to write every new unit itself (a
// read into the buffer): where the library allows it (C++23), the new units are not first
// filled with zeros, which for a text of megabytes costs as much as the read.
// Example: GrowForOverwrite(bytes, start + count); read(fd, bytes.data() + start, count);
template <typename Char>
void GrowForOverwrite(std::basic_string<Char>& s, std::size_t size) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  // The size asked for, not the one passed to the callback: GCC 12's library may pass a
  // larger one when it grows the buffer.
  s.resize_and_overwrite(size, [size](Char*, std::size_t) { return size; });
#else
  s.resize(size);
#endif
}

}  // namespace vornel
