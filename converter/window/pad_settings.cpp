/*
 * Opens vornelpad's per-user INI settings under the "vornel" folder. The caller owns the returned
 * object.
 */
#include "converter/window/pad_settings.h"

namespace vornel::converter {

std::unique_ptr<QSettings> OpenPadSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("vornel"), QStringLiteral("vornelpad"));
}

}  // namespace vornel::converter
