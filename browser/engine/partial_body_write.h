#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vornel::browser {

// An element of a body's HTML as the browser serialises it (document.body.innerHTML), with
// offsets into that HTML.
struct SerializedElement {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t start = 0;         // its "<"
  std::size_t contentStart = 0;  // just after its start tag
  std::size_t contentEnd = 0;    // its end tag's "<"; contentStart when it has no end tag
  std::size_t end = 0;           // just after its end tag (or its start tag)
  // Its first element child and its next sibling element (indexes into
  // SerializedBody::elements), or kNone; an element whose content is raw text or whose end tag
  // the serialiser leaves out has no children.
  std::size_t firstChild = kNone;
  std::size_t nextSibling = kNone;
};

struct SerializedBody {
  std::vector<SerializedElement> elements;               // in the order their start tags come
  std::size_t firstTopLevel = SerializedElement::kNone;  // the body's first element child

  // The element children of an element (kNone: of the body), in order.
  std::vector<std::size_t> ChildrenOf(std::size_t element) const;
};

// The elements of a body's HTML as the browser serialises it. Nothing when the HTML is not
// shaped as a serialisation is (an end tag that closes no open element, an element left open,
// a comment or raw text element without its end), so that a caller never trusts a structure it
// could not find: a serialisation of a body that scripts built in shapes the parser never
// makes (a comment holding "-->", a script holding "</script>") may come out as such.
// Example: u"a<p x=\"<\">b</p><!--c--><br>" gives two top-level elements, the p spanning
// [1, 15) with content [10, 11), and the br [23, 27).
std::optional<SerializedBody> ParseSerializedBody(std::u16string_view html);

// An element whose element children are replaced in runs: the body (an empty path), or the
// element reached from the body by taking, at each step, the element child of that index.
struct EditedParent {
  std::vector<std::size_t> path;
  std::size_t elementCount = 0;  // its element children when read, which the page checks
  bool operator==(const EditedParent&) const = default;
};

// One run of a parent's child nodes to replace. Boundary k is the place before the parent's
// first child node for k == 0, before element child k - 1 for 1 <= k <= the element count, and
// the parent's end after that; the run is the nodes from boundary fromBoundary up to
// toBoundary. In the HTML read they are read[readStart, readEnd); their new HTML is html (a
// view into the converted HTML).
struct BodyEdit {
  std::size_t parent = 0;  // index into PartialBodyWrite::parents
  std::size_t fromBoundary = 0;
  std::size_t toBoundary = 0;
  std::size_t readStart = 0;
  std::size_t readEnd = 0;
  std::u16string_view html;
  bool operator==(const BodyEdit&) const = default;
};

// Writing a converted body as the runs of nodes whose HTML changed, for a page where parsing
// all of it again would cost far more than parsing what changed.
struct PartialBodyWrite {
  std::vector<EditedParent> parents;
  std::vector<BodyEdit> edits;  // in the order of the HTML, never overlapping or touching
};

// One text node of a run whose markup the pairs left as it was: the text between two tags of the
// run's HTML as read, read[readStart, readEnd), becomes converted[convertedStart, convertedEnd).
// segment counts the run's non-empty texts before it (raw text of a script or style included,
// a comment's text not), so that the page finds the node as the segment-th text node of the
// run in tree order.
struct TextEdit {
  std::size_t segment = 0;
  std::size_t readStart = 0;
  std::size_t readEnd = 0;
  std::size_t convertedStart = 0;
  std::size_t convertedEnd = 0;
  bool operator==(const TextEdit&) const = default;
};

// The texts that differ between read and converted, two serialisations of the same nodes, when
// their markup (tags, comments, every "<" to its ">") is the same and in the same place among
// the texts; nothing otherwise, or when the texts are equal. Offsets are into read and converted.
// A text of converted must stay a text as the serialiser writes it, so that setting a node's
// data to it gives back converted exactly: outside raw text it holds no ">" and no U+00A0, and
// "&" only as "&amp;", "&lt;", "&gt;" or "&nbsp;"; otherwise nothing, and nothing for HTML
// holding a template (whose content is no child of it).
// Example: read "<p>cat</p> x", converted "<p>dog</p> x" gives {0, 3, 6, 3, 6}.
std::optional<std::vector<TextEdit>> PlanTextEdits(std::u16string_view read,
                                                   std::u16string_view converted);

// At most this many runs whose markup changed are written one by one: each costs the page a
// parse and a few node moves of its own, and a whole write is cheaper than very many of them.
// A run that changed only text (PlanTextEdits) costs the page no parse and is not counted.
inline constexpr std::size_t kMaxPartialEdits = 2000;
// Runs are looked for at most this many elements deep; deeper, a changed element is a run.
// (A script can nest elements without end; planning must not run out of stack on them.)
inline constexpr std::size_t kMaxPartialDepth = 64;

// How to write converted in place of read (the body's HTML as read, and as converted) by
// replacing only the runs of nodes whose HTML changed; nothing when the whole body should be
// written instead: the read HTML's elements cannot be found, the "<" of the two HTMLs cannot
// be paired one to one (a pair added or removed one), or so much markup changed (more than
// kMaxPartialEdits runs whose markup changed, or such runs making up more than half of the
// HTML) that one parse of the whole is cheaper. Runs that changed only text are not counted:
// the page changes their text nodes in place.
//
// The n-th "<" of read is paired with the n-th "<" of converted, so that read's pieces (an
// element child with the non-element nodes after it, and the nodes before the first element
// child) line up with pieces of converted; pieces equal in both are kept. A changed piece whose
// element kept its start tag, its end tag and what follows it is entered, and its own pieces
// are compared in turn (an element whose content the page keeps apart, a template's, is not);
// any other changed piece is a run, joined with changed neighbours. Joining the pieces of
// converted always gives converted exactly, whatever the pairs did; that its runs are what the
// page's parser makes of them among the others is what the page checks after the write, by
// comparing the body's HTML with converted (and writing the whole when it differs).
// Example: read "<div><p>a</p><p>b</p></div>", converted "<div><p>a</p><p>B</p></div>" gives
// the parents {{}, 1} and {{0}, 2}, and one run {1, 2, 3, 13, 21, "<p>B</p>"}.
std::optional<PartialBodyWrite> PlanPartialBodyWrite(std::u16string_view read,
                                                     std::u16string_view converted);

}  // namespace vornel::browser
