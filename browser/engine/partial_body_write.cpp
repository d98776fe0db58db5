#include "browser/engine/partial_body_write.h"

#include <algorithm>
#include <array>
#include <string>

namespace vornel::browser {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Elements the serialiser writes without an end tag.
bool IsVoidElement(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 18> kVoid = {
      u"area", u"base",  u"basefont", u"bgsound", u"br",   u"col",   u"embed",  u"frame", u"hr",
      u"img",  u"input", u"keygen",   u"link",    u"meta", u"param", u"source", u"track", u"wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Elements whose text the serialiser writes as it is, "<" included, up to their end tag.
bool IsRawTextElement(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 8> kRaw = {
      u"script", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"noscript", u"plaintext"};
  return std::find(kRaw.begin(), kRaw.end(), name) != kRaw.end();
}

// The end of the start tag that begins at `at` (the offset of its ">"), skipping attribute
// values, which may hold "<" and ">"; npos when the tag does not end.
std::size_t EndOfStartTag(std::u16string_view html, std::size_t at) {
  for (std::size_t i = at; i < html.size(); ++i) {
    if (html[i] == u'>') return i;
    if (html[i] == u'"') {
      i = html.find(u'"', i + 1);
      if (i == npos) return npos;
    }
  }
  return npos;
}

}  // namespace

std::optional<std::vector<std::size_t>> TopLevelElementStarts(std::u16string_view html) {
  std::vector<std::size_t> starts;
  std::vector<std::u16string_view> open;
  std::size_t at = 0;
  while ((at = html.find(u'<', at)) != npos) {
    const std::u16string_view rest = html.substr(at);
    if (rest.starts_with(u"<!--")) {
      const std::size_t end = html.find(u"-->", at + 4);
      if (end == npos) return std::nullopt;
      at = end + 3;
    } else if (rest.starts_with(u"<?")) {
      const std::size_t end = html.find(u'>', at);
      if (end == npos) return std::nullopt;
      at = end + 1;
    } else if (rest.starts_with(u"</")) {
      const std::size_t end = html.find(u'>', at);
      if (end == npos || open.empty() || html.substr(at + 2, end - at - 2) != open.back()) {
        return std::nullopt;
      }
      open.pop_back();
      at = end + 1;
    } else {
      const std::size_t nameEnd = html.find_first_of(u" >", at + 1);
      const std::size_t end = nameEnd == npos ? npos : EndOfStartTag(html, nameEnd);
      if (end == npos || nameEnd == at + 1) return std::nullopt;
      const std::u16string_view name = html.substr(at + 1, nameEnd - at - 1);
      if (open.empty()) starts.push_back(at);
      at = end + 1;
      if (IsRawTextElement(name)) {
        std::u16string endTag = u"</";
        endTag.append(name);
        endTag += u'>';
        const std::size_t close = html.find(endTag, at);
        if (close == npos) return std::nullopt;
        at = close + endTag.size();
      } else if (!IsVoidElement(name)) {
        open.push_back(name);
      }
    }
  }
  if (!open.empty()) return std::nullopt;
  return starts;
}

std::optional<PartialBodyWrite> PlanPartialBodyWrite(std::u16string_view read,
                                                     std::u16string_view converted) {
  const std::optional<std::vector<std::size_t>> starts = TopLevelElementStarts(read);
  if (!starts) return std::nullopt;

  // The boundaries in both HTMLs: the start, each top-level element's "<", the end. The n-th
  // "<" of read is paired with the n-th "<" of converted.
  const std::size_t boundaryCount = starts->size() + 2;
  std::vector<std::size_t> readAt(boundaryCount, 0);
  std::vector<std::size_t> convertedAt(boundaryCount, 0);
  std::size_t r = 0;
  std::size_t c = 0;
  for (std::size_t k = 0; k < starts->size(); ++k) {
    while (true) {
      r = read.find(u'<', r);
      c = converted.find(u'<', c);
      if (c == npos) return std::nullopt;
      if (r == (*starts)[k]) break;
      ++r;
      ++c;
    }
    readAt[k + 1] = r++;
    convertedAt[k + 1] = c++;
  }
  // Every "<" after the last element must be paired too.
  while (true) {
    r = read.find(u'<', r);
    c = converted.find(u'<', c);
    if (r == npos || c == npos) break;
    ++r;
    ++c;
  }
  if (r != npos || c != npos) return std::nullopt;
  readAt.back() = read.size();
  convertedAt.back() = converted.size();

  PartialBodyWrite plan;
  plan.elementCount = starts->size();
  std::size_t changedLength = 0;
  for (std::size_t k = 0; k + 1 < boundaryCount; ++k) {
    const std::u16string_view before = read.substr(readAt[k], readAt[k + 1] - readAt[k]);
    const std::u16string_view after =
        converted.substr(convertedAt[k], convertedAt[k + 1] - convertedAt[k]);
    if (before == after) continue;
    changedLength += after.size();
    if (!plan.edits.empty() && plan.edits.back().toBoundary == k) {
      BodyEdit& last = plan.edits.back();
      last.toBoundary = k + 1;
      last.readEnd = readAt[k + 1];
      last.html = converted.substr(convertedAt[last.fromBoundary],
                                   convertedAt[k + 1] - convertedAt[last.fromBoundary]);
    } else {
      if (plan.edits.size() == kMaxPartialEdits) return std::nullopt;
      plan.edits.push_back({k, k + 1, readAt[k], readAt[k + 1], after});
    }
  }
  if (changedLength * 2 > converted.size()) return std::nullopt;
  return plan;
}

}  // namespace vornel::browser
