#include "converter/window/pane_document.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <ranges>

#include "converter/window/pane_text.h"

namespace vornel::converter {
namespace {

constexpr int kContinuesLineProperty = QTextFormat::UserProperty + 1;

QTextBlockFormat WithContinuesLine(QTextBlockFormat format, bool continues) {
  if (continues) {
    format.setProperty(kContinuesLineProperty, true);
  } else {
    format.clearProperty(kContinuesLineProperty);
  }
  return format;
}

// False when no block of the document can continue a line: no format the document holds
// (the ones in use and some that were) carries the mark, so no block needs to be looked at.
bool MayContinueLines(const QTextDocument& document) {
  const QList<QTextFormat> formats = document.allFormats();
  return std::any_of(formats.begin(), formats.end(), [](const QTextFormat& format) {
    return format.isBlockFormat() && format.boolProperty(kContinuesLineProperty);
  });
}

}  // namespace

bool ContinuesLine(const QTextBlock& block) {
  return block.blockFormat().boolProperty(kContinuesLineProperty) && block.previous().isValid();
}

std::size_t PaneForm::ToPane(int documentPosition) const {
  const auto before = std::lower_bound(softBreaks.begin(), softBreaks.end(), documentPosition);
  return static_cast<std::size_t>(documentPosition - (before - softBreaks.begin()));
}

int PaneForm::ToDocument(std::size_t panePosition, bool afterSoftBreaks) const {
  // Soft break i sits at pane position softBreaks[i] - i.
  const auto at = [this](std::size_t i) { return static_cast<std::size_t>(softBreaks[i]) - i; };
  const auto indices = std::views::iota(std::size_t{0}, softBreaks.size());
  const auto first = std::ranges::partition_point(indices, [&](std::size_t i) {
    return afterSoftBreaks ? at(i) <= panePosition : at(i) < panePosition;
  });
  return static_cast<int>(panePosition + static_cast<std::size_t>(first - indices.begin()));
}

PaneForm ReadPaneForm(const QTextDocument& document) {
  PaneForm form;
  if (MayContinueLines(document)) {
    for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
      if (ContinuesLine(block)) form.softBreaks.push_back(block.position() - 1);
    }
  }
  const QString raw = document.toRawText();
  form.text.reserve(static_cast<std::size_t>(raw.size()) - form.softBreaks.size());
  qsizetype from = 0;
  for (const int softBreak : form.softBreaks) {
    form.text.append(reinterpret_cast<const char16_t*>(raw.constData()) + from,
                     static_cast<std::size_t>(softBreak - from));
    from = softBreak + 1;
  }
  form.text.append(reinterpret_cast<const char16_t*>(raw.constData()) + from,
                   static_cast<std::size_t>(raw.size() - from));
  return form;
}

void InsertPaneText(QTextCursor& cursor, std::u16string_view pane, std::size_t longest) {
  const std::vector<std::size_t> cuts = SoftBreakPositions(pane, longest);
  QString shown;
  shown.reserve(static_cast<qsizetype>(pane.size() + cuts.size()));
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    shown.append(QStringView(pane.data() + from, static_cast<qsizetype>(cut - from)));
    shown.append(QChar::ParagraphSeparator);
    from = cut;
  }
  shown.append(QStringView(pane.data() + from, static_cast<qsizetype>(pane.size() - from)));

  cursor.beginEditBlock();
  cursor.removeSelectedText();
  const int start = cursor.position();
  // A new block takes the format of the block it is split from: the first break gets a
  // format of its own, so that no break lands as a soft one in a continued line.
  const qsizetype firstBreak = shown.indexOf(QChar::ParagraphSeparator);
  if (firstBreak < 0) {
    cursor.insertText(shown);
  } else {
    cursor.insertText(shown.left(firstBreak));
    cursor.insertBlock(WithContinuesLine(cursor.blockFormat(), false));
    cursor.insertText(shown.mid(firstBreak + 1));
  }
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // The block after the i-th cut starts after the cut's break and the i breaks before it.
    cursor.setPosition(start + static_cast<int>(cuts[i] + i + 1));
    cursor.setBlockFormat(WithContinuesLine(cursor.blockFormat(), true));
  }
  cursor.setPosition(start + static_cast<int>(shown.size()));
  cursor.endEditBlock();
}

}  // namespace vornel::converter
