#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vornel::browser {

// Where the body's top-level elements begin in its HTML as the browser serialises it
// (document.body.innerHTML): the offset of each one's "<", in order. Nothing when the HTML is
// not shaped as a serialisation is (an end tag that closes no open element, an element left
// open, a comment or raw text element without its end), so that a caller never trusts a count
// it could not make: a serialisation of a body that scripts built in shapes the parser never
// makes (a comment holding "-->", a script holding "</script>") may come out as such.
// Example: u"a<p x=\"<\">b</p><!--c--><br><p></p>" gives {1, 23, 27}.
std::optional<std::vector<std::size_t>> TopLevelElementStarts(std::u16string_view html);

// One run of the body's nodes to replace. Boundary k is the place before the body's first node
// for k == 0, before top-level element k - 1 for 1 <= k <= the element count, and the body's
// end after that; the run is the nodes from boundary fromBoundary up to toBoundary. In the HTML
// read they are read[readStart, readEnd); their new HTML is html (a view into the converted
// HTML).
struct BodyEdit {
  std::size_t fromBoundary = 0;
  std::size_t toBoundary = 0;
  std::size_t readStart = 0;
  std::size_t readEnd = 0;
  std::u16string_view html;
  bool operator==(const BodyEdit&) const = default;
};

// Writing a converted body as the runs of top-level nodes whose HTML changed, for a page where
// parsing all of it again would cost far more than parsing what changed.
struct PartialBodyWrite {
  // The body's top-level elements when read, which the page checks before it relies on them.
  std::size_t elementCount = 0;
  std::vector<BodyEdit> edits;  // in rising order, never touching each other
};

// At most this many runs are written one by one: each costs the page a parse and a few node
// moves of its own, and a whole write is cheaper than very many of them.
inline constexpr std::size_t kMaxPartialEdits = 2000;

// How to write converted in place of read (the body's HTML as read, and as converted) by
// replacing only the runs of top-level nodes whose HTML changed; nothing when the whole body
// should be written instead: the read HTML's elements cannot be found, the "<" of the two
// HTMLs cannot be paired one to one (a pair added or removed one), or so much changed (more
// than kMaxPartialEdits runs, or more than half of the HTML) that one parse of the whole is
// cheaper.
//
// The split is found by pairing the n-th "<" of read with the n-th "<" of converted, so that
// read's pieces (a top-level element and the non-element nodes after it, and the nodes before
// the first element) line up with pieces of converted; pieces equal in both are kept. Joining
// the pieces of converted always gives converted exactly, whatever the pairs did; that its
// pieces are the pieces the page's parser would make of converted is what the page checks after
// the write, by comparing the body's HTML with converted (and writing the whole when it differs).
// Example: read "<p>a</p><p>b</p>", converted "<p>a</p><p>B</p>" gives 2 elements and one edit
// {2, 3, 8, 16, "<p>B</p>"}.
std::optional<PartialBodyWrite> PlanPartialBodyWrite(std::u16string_view read,
                                                     std::u16string_view converted);

}  // namespace vornel::browser
