/*
 * DialogFont lists font families in order of preference, so the first installed one is used at 9
 * points. DialogUnitsOf measures a font and hands the result to DialogUnits.
 */
#include "converter/window/dialog_font.h"

#include <QFontMetrics>
#include <QStringList>

namespace vornel::converter {

QFont DialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("IPAexGothic"), QStringLiteral("VL PGothic"),
                    QStringLiteral("Sans Serif")});
  font.setPointSize(9);
  return font;
}

DialogUnits DialogUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  // The width of all 52 letters, which DialogUnits divides by 26 and halves, rounded, to get the
  // average character width.
  const int alphabetWidth = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits(alphabetWidth, metrics.height());
}

}  // namespace vornel::converter
