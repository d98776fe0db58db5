/*
 * Gives the converter's icon from the shared program icon named "vornelpad".
 */
#include "converter/window/app_icon.h"

#include "desktop/program_icon.h"

namespace vornel::converter {

QIcon VornelpadIcon() {
  return desktop::ProgramIcon(QStringLiteral("vornelpad"));
}

}  // namespace vornel::converter
