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

std::vector<std::size_t> PositionsOfLessThan(std::u16string_view html) {
  std::vector<std::size_t> positions;
  for (std::size_t at = html.find(u'<'); at != npos; at = html.find(u'<', at + 1)) {
    positions.push_back(at);
  }
  return positions;
}

// Finds the runs of one parent's children, entering the changed pieces it can.
class Planner {
 public:
  Planner(std::u16string_view read, std::u16string_view converted, const SerializedBody& body)
      : read_(read),
        converted_(converted),
        body_(body),
        readLess_(PositionsOfLessThan(read)),
        convertedLess_(PositionsOfLessThan(converted)) {}

  bool Paired() const { return readLess_.size() == convertedLess_.size(); }

  // Plans the children of the parent at path, whose content is read[readStart, readEnd) and
  // converted[convertedStart, convertedEnd). False when too much changed.
  bool Plan(std::vector<std::size_t>& path, const std::vector<std::size_t>& children,
            std::size_t readStart, std::size_t readEnd, std::size_t convertedStart,
            std::size_t convertedEnd) {
    const std::size_t pieces = children.size() + 1;
    std::vector<std::size_t> readAt(pieces + 1);
    std::vector<std::size_t> convertedAt(pieces + 1);
    readAt.front() = readStart;
    convertedAt.front() = convertedStart;
    for (std::size_t k = 0; k < children.size(); ++k) {
      readAt[k + 1] = body_.elements[children[k]].start;
      convertedAt[k + 1] = Paired(readAt[k + 1]);
    }
    readAt.back() = readEnd;
    convertedAt.back() = convertedEnd;
    if (!std::is_sorted(convertedAt.begin(), convertedAt.end())) return false;

    std::size_t parent = npos;
    for (std::size_t k = 0; k < pieces; ++k) {
      const std::u16string_view before = read_.substr(readAt[k], readAt[k + 1] - readAt[k]);
      const std::u16string_view after =
          converted_.substr(convertedAt[k], convertedAt[k + 1] - convertedAt[k]);
      if (before == after) continue;
      if (k > 0 &&
          Enter(path, children[k - 1], k - 1, readAt[k + 1], convertedAt[k], convertedAt[k + 1])) {
        if (!withinBounds_) return false;
        continue;
      }
      if (parent == npos) {
        parent = plan_.parents.size();
        plan_.parents.push_back({path, children.size()});
      }
      changed_ += after.size();
      BodyEdit* last = plan_.edits.empty() ? nullptr : &plan_.edits.back();
      if (last && last->parent == parent && last->toBoundary == k) {
        last->toBoundary = k + 1;
        last->readEnd = readAt[k + 1];
        last->html = converted_.substr(convertedAt[last->fromBoundary],
                                       convertedAt[k + 1] - convertedAt[last->fromBoundary]);
      } else {
        if (plan_.edits.size() == kMaxPartialEdits) return false;
        plan_.edits.push_back({parent, k, k + 1, readAt[k], readAt[k + 1], after});
      }
    }
    return true;
  }

  PartialBodyWrite Take(std::size_t convertedSize) {
    if (changed_ * 2 > convertedSize) withinBounds_ = false;
    return std::move(plan_);
  }
  bool WithinBounds() const { return withinBounds_; }

 private:
  // The offset in converted of the "<" paired with read's "<" at readAt.
  std::size_t Paired(std::size_t readAt) const {
    const auto it = std::lower_bound(readLess_.begin(), readLess_.end(), readAt);
    return convertedLess_[static_cast<std::size_t>(it - readLess_.begin())];
  }

  // Enters the changed piece of element child `index` (ending at readPieceEnd, and at
  // [convertedPieceStart, convertedPieceEnd) in converted) when its element kept its start
  // tag, its end tag and what follows it, and plans its own children. False when it cannot be
  // entered; withinBounds_ turns false when too much changed inside it.
  bool Enter(std::vector<std::size_t>& path, std::size_t element, std::size_t index,
             std::size_t readPieceEnd, std::size_t convertedPieceStart,
             std::size_t convertedPieceEnd) {
    const SerializedElement& e = body_.elements[element];
    if (e.children.empty() || read_.substr(e.start + 1, 9) == u"template>" ||
        read_.substr(e.start + 1, 9) == u"template ") {
      return false;
    }
    const std::size_t startTag = e.contentStart - e.start;
    const std::size_t endPart = readPieceEnd - e.contentEnd;
    if (convertedPieceEnd - convertedPieceStart < startTag + endPart) return false;
    const std::size_t convertedContentEnd = convertedPieceEnd - endPart;
    if (read_.substr(e.start, startTag) != converted_.substr(convertedPieceStart, startTag) ||
        read_.substr(e.contentEnd, endPart) != converted_.substr(convertedContentEnd, endPart) ||
        Paired(e.contentEnd) != convertedContentEnd) {
      return false;
    }
    path.push_back(index);
    withinBounds_ = Plan(path, e.children, e.contentStart, e.contentEnd,
                         convertedPieceStart + startTag, convertedContentEnd);
    path.pop_back();
    return true;
  }

  std::u16string_view read_;
  std::u16string_view converted_;
  const SerializedBody& body_;
  std::vector<std::size_t> readLess_;
  std::vector<std::size_t> convertedLess_;
  PartialBodyWrite plan_;
  std::size_t changed_ = 0;
  bool withinBounds_ = true;
};

}  // namespace

std::optional<SerializedBody> ParseSerializedBody(std::u16string_view html) {
  SerializedBody body;
  std::vector<std::size_t> open;  // indexes into body.elements
  const auto name = [&](std::size_t element) {
    const std::size_t start = body.elements[element].start + 1;
    return html.substr(start, html.find_first_of(u" >", start) - start);
  };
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
      if (end == npos || open.empty() || html.substr(at + 2, end - at - 2) != name(open.back())) {
        return std::nullopt;
      }
      body.elements[open.back()].contentEnd = at;
      body.elements[open.back()].end = end + 1;
      open.pop_back();
      at = end + 1;
    } else {
      const std::size_t nameEnd = html.find_first_of(u" >", at + 1);
      const std::size_t end = nameEnd == npos ? npos : EndOfStartTag(html, nameEnd);
      if (end == npos || nameEnd == at + 1) return std::nullopt;
      const std::u16string_view tag = html.substr(at + 1, nameEnd - at - 1);
      const std::size_t element = body.elements.size();
      (open.empty() ? body.topLevel : body.elements[open.back()].children).push_back(element);
      body.elements.push_back({at, end + 1, end + 1, end + 1, {}});
      at = end + 1;
      if (IsRawTextElement(tag)) {
        std::u16string endTag = u"</";
        endTag.append(tag);
        endTag += u'>';
        const std::size_t close = html.find(endTag, at);
        if (close == npos) return std::nullopt;
        body.elements[element].contentEnd = close;
        at = body.elements[element].end = close + endTag.size();
      } else if (!IsVoidElement(tag)) {
        open.push_back(element);
      }
    }
  }
  if (!open.empty()) return std::nullopt;
  return body;
}

std::optional<PartialBodyWrite> PlanPartialBodyWrite(std::u16string_view read,
                                                     std::u16string_view converted) {
  const std::optional<SerializedBody> body = ParseSerializedBody(read);
  if (!body) return std::nullopt;
  Planner planner(read, converted, *body);
  if (!planner.Paired()) return std::nullopt;
  std::vector<std::size_t> path;
  if (!planner.Plan(path, body->topLevel, 0, read.size(), 0, converted.size())) {
    return std::nullopt;
  }
  PartialBodyWrite plan = planner.Take(converted.size());
  if (!planner.WithinBounds()) return std::nullopt;
  return plan;
}

}  // namespace vornel::browser
