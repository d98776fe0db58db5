#pragma once

#include <QIcon>
#include <QString>

namespace vornel::desktop {

// The icon of a program ("vornelpad" or "vornelnav") from the same PNG files that are
// installed in the hicolor icon theme, one for each size there (16 to 256 pixels).
QIcon ProgramIcon(const QString& program);

}  // namespace vornel::desktop
