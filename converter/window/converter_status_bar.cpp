/*
 * Builds the window's status bar from three plain-text labels: a stretching message label on the
 * left, and the code page and line break kept at the right. Each setter and getter goes straight
 * to its label, so the bar stores no text of its own.
 */
#include "converter/window/converter_status_bar.h"

#include <QLabel>

namespace vornel::converter {
namespace {

// The label is a child of the bar. Plain text keeps any markup in a message from being drawn as
// rich text.
QLabel* AddLabel(QStatusBar& bar, const char* name, const QString& accessibleName, bool permanent) {
  auto* label = new QLabel(&bar);
  label->setObjectName(QString::fromLatin1(name));
  label->setAccessibleName(accessibleName);
  label->setTextFormat(Qt::PlainText);
  if (permanent) {
    bar.addPermanentWidget(label);
  } else {
    // A stretch of 1 lets the message label take whatever width the permanent labels leave.
    bar.addWidget(label, 1);
  }
  return label;
}

}  // namespace

ConverterStatusBar::ConverterStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("IDC_STATUS_BAR"));
  setAccessibleName(QStringLiteral("状態"));
  setAccessibleDescription(QStringLiteral("変換の結果と、文の文字コードおよび改行の種類"));
  // The window's own frame resizes it; a grip would sit in the pane's corner.
  setSizeGripEnabled(false);
  // Permanent widgets are laid out in the order they are added, so the code page sits to the left
  // of the line break.
  counts_ = AddLabel(*this, "IDC_STATUS_COUNTS", QStringLiteral("変換の結果"), false);
  codePage_ = AddLabel(*this, "IDC_STATUS_CODE_PAGE", QStringLiteral("文字コード"), true);
  lineBreak_ = AddLabel(*this, "IDC_STATUS_LINE_BREAK", QStringLiteral("改行"), true);
}

void ConverterStatusBar::ShowTextForm(const QString& codePage, const QString& lineBreak) {
  codePage_->setText(codePage);
  lineBreak_->setText(lineBreak);
}

void ConverterStatusBar::ShowCounts(const QString& text) {
  counts_->setText(text);
}

QString ConverterStatusBar::codePageText() const {
  return codePage_->text();
}

QString ConverterStatusBar::lineBreakText() const {
  return lineBreak_->text();
}

QString ConverterStatusBar::countsText() const {
  return counts_->text();
}

}  // namespace vornel::converter
