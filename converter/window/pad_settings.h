#pragma once

#include <QSettings>
#include <memory>

namespace vornel::converter {

// The converter window's settings file: vornel/vornelpad.ini in the user's configuration
// folder ($XDG_CONFIG_HOME, default ~/.config), or wherever QSettings::setPath puts the
// user's INI files (tests use a temporary folder).
std::unique_ptr<QSettings> OpenPadSettings();

}  // namespace vornel::converter
