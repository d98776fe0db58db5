/*
 * Builds the version box from child widgets placed at fixed positions with no layout. Every
 * rectangle is given in dialog units of the dialog font and converted to pixels, so the whole box
 * scales with that font.
 */
#include "converter/window/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "converter/window/app_icon.h"
#include "converter/window/dialog_font.h"
#include "vornel_version.h"

namespace vornel::converter {
namespace {

// Converts a rectangle in dialog units to pixels and sets it as the widget's geometry, which
// nothing later moves.
void Place(QWidget& widget, const DialogUnits& units, const PixelRect& dialogRect) {
  const PixelRect pixels = units.ToPixels(dialogRect);
  widget.setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("IDD_ABOUTBOX"));
  setWindowTitle(QStringLiteral("convertのﾊﾞｰｼﾞｮﾝ情報"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The font is set before the units are measured, because DialogUnitsOf reads font() and every
  // rectangle below depends on the result.
  setFont(DialogFont());
  const DialogUnits units = DialogUnitsOf(font());

  auto* icon = new QLabel(this);
  // The icon is drawn square at the smaller side of its pixel rectangle, so it is not stretched
  // when a dialog unit is wider than it is tall.
  const PixelRect iconRect = units.ToPixels({11, 10, 20, 20});
  icon->setPixmap(VornelpadIcon().pixmap(std::min(iconRect.width, iconRect.height)));
  Place(*icon, units, {11, 10, 20, 20});

  auto* name = new QLabel(
      QStringLiteral("Vornelpad バージョン %1").arg(QString::fromLatin1(kVersion)), this);
  name->setObjectName(QStringLiteral("programName"));
  Place(*name, units, {40, 10, 100, 10});

  auto* notice = new QLabel(QStringLiteral("Copyright © 2026 vornel の開発者"), this);
  notice->setObjectName(QStringLiteral("rightsNotice"));
  Place(*notice, units, {40, 22, 150, 10});

  auto* licence =
      new QLabel(QStringLiteral("%1 ライセンス").arg(QString::fromLatin1(kLicense)), this);
  licence->setObjectName(QStringLiteral("licence"));
  Place(*licence, units, {40, 32, 150, 10});

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  // As the default button, OK is also pressed by Enter.
  ok->setDefault(true);
  Place(*ok, units, {142, 7, 50, 14});
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Fixing the dialog's own size keeps the hand-placed widgets where they are.
  const PixelRect size = units.ToPixels({0, 0, 199, 50});
  setFixedSize(size.width, size.height);
}

}  // namespace vornel::converter
