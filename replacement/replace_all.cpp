/*
 * Replaces every occurrence of one key by a value, left to right, each search starting after the
 * last match so a value is never searched again. ReplaceAll chooses between the two ways: a value
 * no longer than its key is written over the text itself by ReplaceAllInPlace, and a longer one is
 * built in spare by ReplaceAllInto and swapped in. Each returns or sets the number of occurrences
 * replaced, and leaves the text and result untouched when there are none.
 */
#include "replacement/replace_all.h"

#include <algorithm>

#include "replacement/result_writer.h"
#include "replacement/substring_search.h"

namespace vornel::replacement {

// Returns 0 before touching result when from never occurs, so a caller can keep its own text.
template <typename Char>
std::size_t ReplaceAllInto(std::basic_string_view<Char> source, std::basic_string_view<Char> from,
                           std::basic_string_view<Char> to, std::basic_string<Char>& result) {
  constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
  std::size_t at = FindUnits(source, from, 0);
  if (at == kNone) return 0;
  // Sized for the text, or a quarter more when values grow it, and grown on the way at the
  // rate the values have grown it so far: cheaper than a second search to count them.
  const std::size_t size = source.size() + (to.size() > from.size() ? source.size() / 4 + 16 : 0);
  ResultWriter<Char> out(result, source.size(), size, size);
  std::size_t copied = 0;
  std::size_t count = 0;
  for (; at != kNone; at = FindUnits(source, from, copied)) {
    out.Put(source.data() + copied, at - copied, at);
    out.Put(to.data(), to.size(), at);
    copied = at + from.size();
    ++count;
  }
  out.Put(source.data() + copied, source.size() - copied, source.size());
  out.Finish();
  return count;
}

// Requires to.size() <= from.size(). Example: "aXbX" with from "X" and to "" keeps "a", moves "b"
// to index 1 and returns 2.
template <typename Char>
std::size_t ReplaceAllInPlace(Char* data, std::size_t size, std::basic_string_view<Char> from,
                              std::basic_string_view<Char> to, std::size_t& count) {
  constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
  const std::basic_string_view<Char> source(data, size);
  count = 0;
  std::size_t at = FindUnits(source, from, 0);
  if (at == kNone) return size;
  Char* out = data + at;
  std::size_t copied = at;
  for (; at != kNone; at = FindUnits(source, from, copied)) {
    // out never passes copied, since each match advances it by to.size() and copied by
    // from.size(). So the forward copy overlaps only leftwards, and neither it nor the value's
    // copy reaches units the next search still reads.
    if (out != data + copied) std::copy(data + copied, data + at, out);  // moves left
    out += at - copied;
    out = std::copy(to.begin(), to.end(), out);
    copied = at + from.size();
    ++count;
  }
  if (out != data + copied) std::copy(data + copied, data + size, out);
  out += size - copied;
  return static_cast<std::size_t>(out - data);
}

template <typename Char>
std::size_t ReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                       std::basic_string_view<Char> to, std::basic_string<Char>& spare) {
  if (to.size() <= from.size()) {
    std::size_t count = 0;
    text.resize(ReplaceAllInPlace(text.data(), text.size(), from, to, count));
    return count;
  }
  const std::size_t count = ReplaceAllInto<Char>(text, from, to, spare);
  // After the swap spare holds the old text, so its buffer is reused by the next call.
  if (count != 0) text.swap(spare);
  return count;
}

template std::size_t ReplaceAllInto<char>(std::string_view, std::string_view, std::string_view,
                                          std::string&);
template std::size_t ReplaceAllInto<char16_t>(std::u16string_view, std::u16string_view,
                                              std::u16string_view, std::u16string&);
template std::size_t ReplaceAllInPlace<char>(char*, std::size_t, std::string_view, std::string_view,
                                             std::size_t&);
template std::size_t ReplaceAllInPlace<char16_t>(char16_t*, std::size_t, std::u16string_view,
                                                 std::u16string_view, std::size_t&);
template std::size_t ReplaceAll<char>(std::string&, std::string_view, std::string_view,
                                      std::string&);
template std::size_t ReplaceAll<char16_t>(std::u16string&, std::u16string_view, std::u16string_view,
                                          std::u16string&);

}  // namespace vornel::replacement
