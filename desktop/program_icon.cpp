#include "desktop/program_icon.h"

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in a static
// library, whose initializer nothing else would pull in.
static void InitProgramIcons() {
  Q_INIT_RESOURCE(program_icons);
}

namespace vornel::desktop {

QIcon ProgramIcon(const QString& program) {
  static const bool initialized = (InitProgramIcons(), true);
  (void)initialized;
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(program).arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace vornel::desktop
