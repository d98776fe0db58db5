#include "browser/engine/partial_body_write.h"

#include <algorithm>
#include <array>
#include <string>

namespace vornel::browser {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Elements the serialiser writes without an end tag.
bool IsVoidElement(std::u16string_view name) {
  if (name.size() < 2) return false;  // most elements of a page are p, a, b or i
  static constexpr std::array<std::u16string_view, 18> kVoid = {
      u"area", u"base",  u"basefont", u"bgsound", u"br",   u"col",   u"embed",  u"frame", u"hr",
      u"img",  u"input", u"keygen",   u"link",    u"meta", u"param", u"source", u"track", u"wbr"};
  return std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end();
}

// Elements whose text the serialiser writes as it is, "<" included, up to their end tag.
bool IsRawTextElement(std::u16string_view name) {
  if (name.size() < 3) return false;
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

// The end of a tag's name: the first " " or ">" from `at`, or npos.
std::size_t EndOfTagName(std::u16string_view html, std::size_t at) {
  for (; at < html.size(); ++at) {
    if (html[at] == u' ' || html[at] == u'>') return at;
  }
  return npos;
}

std::vector<std::size_t> PositionsOfLessThan(std::u16string_view html) {
  std::vector<std::size_t> positions;
  positions.reserve(static_cast<std::size_t>(std::count(html.begin(), html.end(), u'<')));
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

  // Plans the children of the parent at path, whose content is read[readStart, readEnd) and
  // converted[convertedStart, convertedEnd). False when the pieces cannot be paired in order.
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
      BodyEdit* last = plan_.edits.empty() ? nullptr : &plan_.edits.back();
      if (last && last->parent == parent && last->toBoundary == k) {
        last->toBoundary = k + 1;
        last->readEnd = readAt[k + 1];
        last->html = converted_.substr(convertedAt[last->fromBoundary],
                                       convertedAt[k + 1] - convertedAt[last->fromBoundary]);
      } else {
        plan_.edits.push_back({parent, k, k + 1, readAt[k], readAt[k + 1], after});
      }
    }
    return true;
  }

  PartialBodyWrite Take() { return std::move(plan_); }

 private:
  // The offset in converted of the "<" paired with read's "<" at readAt.
  std::size_t Paired(std::size_t readAt) const {
    const auto it = std::lower_bound(readLess_.begin(), readLess_.end(), readAt);
    return convertedLess_[static_cast<std::size_t>(it - readLess_.begin())];
  }

  // Enters the changed piece of element child `index` (ending at readPieceEnd, and at
  // [convertedPieceStart, convertedPieceEnd) in converted) when its element kept its start
  // tag, its end tag and what follows it, and plans its own children. False when it cannot be
  // entered; withinBounds_ turns false when its pieces cannot be paired in order.
  bool Enter(std::vector<std::size_t>& path, std::size_t element, std::size_t index,
             std::size_t readPieceEnd, std::size_t convertedPieceStart,
             std::size_t convertedPieceEnd) {
    const SerializedElement& e = body_.elements[element];
    if (path.size() == kMaxPartialDepth || e.firstChild == SerializedElement::kNone ||
        read_.substr(e.start + 1, 9) == u"template>" ||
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
    withinBounds_ = Plan(path, body_.ChildrenOf(element), e.contentStart, e.contentEnd,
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
  bool withinBounds_ = true;
};

// A serialisation cut into its texts and its markup, alternating, a text first and last (either
// may be empty): texts[k] comes before markup[k].
struct Tokens {
  struct Text {
    std::size_t start = 0;
    std::size_t end = 0;
    std::u16string_view rawIn;  // the raw text element it is the content of, or empty
  };
  std::vector<Text> texts;
  std::vector<std::u16string_view> markup;
};

std::optional<Tokens> Tokenize(std::u16string_view html) {
  Tokens tokens;
  std::size_t at = 0;
  std::u16string_view rawIn;
  while (true) {
    std::size_t lt = html.find(u'<', at);
    if (!rawIn.empty()) {
      // The raw text runs up to its element's end tag.
      std::u16string endTag = u"</";
      endTag.append(rawIn);
      endTag += u'>';
      lt = html.find(endTag, at);
      if (lt == npos) return std::nullopt;
    }
    tokens.texts.push_back({at, lt == npos ? html.size() : lt, rawIn});
    rawIn = {};
    if (lt == npos) return tokens;
    const std::u16string_view rest = html.substr(lt);
    std::size_t end = npos;
    if (rest.starts_with(u"<!--")) {
      end = html.find(u"-->", lt + 4);
      if (end != npos) end += 3;
    } else if (rest.starts_with(u"<?") || rest.starts_with(u"</")) {
      end = html.find(u'>', lt);
      if (end != npos) end += 1;
    } else {
      const std::size_t nameEnd = EndOfTagName(html, lt + 1);
      if (nameEnd == npos || nameEnd == lt + 1) return std::nullopt;
      end = EndOfStartTag(html, nameEnd);
      if (end != npos) end += 1;
      const std::u16string_view name = html.substr(lt + 1, nameEnd - lt - 1);
      if (IsRawTextElement(name)) rawIn = name;
    }
    if (end == npos) return std::nullopt;
    tokens.markup.push_back(html.substr(lt, end - lt));
    at = end;
  }
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Whether a node's data set to what text stands for serialises as text again.
bool SerialisesAsItself(std::u16string_view text, std::u16string_view rawIn) {
  if (!rawIn.empty()) {
    std::u16string endTag = u"</";
    endTag.append(rawIn);
    for (std::size_t at = text.find(u"</"); at != npos; at = text.find(u"</", at + 2)) {
      if (StartsWithNoCase(text.substr(at), endTag)) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'>' || text[i] == u'\u00A0') return false;
    if (text[i] == u'&') {
      const std::u16string_view rest = text.substr(i);
      if (!rest.starts_with(u"&amp;") && !rest.starts_with(u"&lt;") && !rest.starts_with(u"&gt;") &&
          !rest.starts_with(u"&nbsp;")) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

std::vector<std::size_t> SerializedBody::ChildrenOf(std::size_t element) const {
  std::vector<std::size_t> children;
  std::size_t child =
      element == SerializedElement::kNone ? firstTopLevel : elements[element].firstChild;
  for (; child != SerializedElement::kNone; child = elements[child].nextSibling) {
    children.push_back(child);
  }
  return children;
}

std::optional<SerializedBody> ParseSerializedBody(std::u16string_view html) {
  constexpr std::size_t kNone = SerializedElement::kNone;
  SerializedBody body;
  // At most one element per "<" that does not begin an end tag: reserved, so that the
  // elements are never moved.
  std::size_t starts = 0;
  for (std::size_t i = 0; i + 1 < html.size(); ++i) {
    starts += html[i] == u'<' && html[i + 1] != u'/';
  }
  body.elements.reserve(starts);
  std::vector<std::size_t> open;  // indexes into body.elements
  // The last element child of each open element, and of the body (at the bottom).
  std::vector<std::size_t> lastChild{kNone};
  const auto name = [&](std::size_t element) {
    const std::size_t start = body.elements[element].start + 1;
    return html.substr(start, EndOfTagName(html, start) - start);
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
      lastChild.pop_back();
      at = end + 1;
    } else {
      const std::size_t nameEnd = EndOfTagName(html, at + 1);
      const std::size_t end = nameEnd == npos ? npos : EndOfStartTag(html, nameEnd);
      if (end == npos || nameEnd == at + 1) return std::nullopt;
      const std::u16string_view tag = html.substr(at + 1, nameEnd - at - 1);
      const std::size_t element = body.elements.size();
      if (lastChild.back() != kNone) {
        body.elements[lastChild.back()].nextSibling = element;
      } else if (open.empty()) {
        body.firstTopLevel = element;
      } else {
        body.elements[open.back()].firstChild = element;
      }
      lastChild.back() = element;
      body.elements.push_back({at, end + 1, end + 1, end + 1, kNone, kNone});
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
        lastChild.push_back(kNone);
      }
    }
  }
  if (!open.empty()) return std::nullopt;
  return body;
}

std::optional<PartialBodyWrite> PlanPartialBodyWrite(std::u16string_view read,
                                                     std::u16string_view converted) {
  // Cheap first: the "<" must pair one to one.
  if (std::count(read.begin(), read.end(), u'<') !=
      std::count(converted.begin(), converted.end(), u'<')) {
    return std::nullopt;
  }
  const std::optional<SerializedBody> body = ParseSerializedBody(read);
  if (!body) return std::nullopt;
  Planner planner(read, converted, *body);
  std::vector<std::size_t> path;
  if (!planner.Plan(path, body->ChildrenOf(SerializedElement::kNone), 0, read.size(), 0,
                    converted.size())) {
    return std::nullopt;
  }
  PartialBodyWrite plan = planner.Take();
  std::size_t markupRuns = 0;
  std::size_t markupChanged = 0;
  for (const BodyEdit& edit : plan.edits) {
    if (PlanTextEdits(read.substr(edit.readStart, edit.readEnd - edit.readStart), edit.html)) {
      continue;
    }
    ++markupRuns;
    markupChanged += edit.html.size();
    if (markupRuns > kMaxPartialEdits || markupChanged * 2 > converted.size()) {
      return std::nullopt;
    }
  }
  return plan;
}

std::optional<std::vector<TextEdit>> PlanTextEdits(std::u16string_view read,
                                                   std::u16string_view converted) {
  const std::optional<Tokens> before = Tokenize(read);
  const std::optional<Tokens> after = before ? Tokenize(converted) : std::nullopt;
  if (!after || before->markup != after->markup) return std::nullopt;
  // A template's content is no child of it: the page would not find its texts among the nodes.
  for (const std::u16string_view tag : before->markup) {
    if (tag.starts_with(u"<template>") || tag.starts_with(u"<template ")) return std::nullopt;
  }
  std::vector<TextEdit> edits;
  std::size_t segment = 0;
  for (std::size_t k = 0; k < before->texts.size(); ++k) {
    const Tokens::Text& r = before->texts[k];
    const Tokens::Text& c = after->texts[k];
    const std::u16string_view readText = read.substr(r.start, r.end - r.start);
    const std::u16string_view convertedText = converted.substr(c.start, c.end - c.start);
    if (readText != convertedText) {
      // A text where there was none would be a node of its own.
      if (readText.empty() || !SerialisesAsItself(convertedText, c.rawIn)) return std::nullopt;
      edits.push_back({segment, r.start, r.end, c.start, c.end});
    }
    segment += readText.empty() ? 0 : 1;
  }
  if (edits.empty()) return std::nullopt;
  return edits;
}

}  // namespace vornel::browser
