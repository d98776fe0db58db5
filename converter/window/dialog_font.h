#pragma once

#include <QFont>

#include "converter/window/dialog_units.h"

namespace vornel::converter {

// The converter's dialog font: 9-point "ＭＳ Ｐゴシック", or an installed Japanese gothic
// font in its place.
QFont DialogFont();

// The dialog units of a font, measured as the dialog layout measures them.
DialogUnits DialogUnitsOf(const QFont& font);

}  // namespace vornel::converter
