#pragma once

#include <QStringList>

namespace vornel::desktop {

// Installs Qt's own Japanese texts (file dialogs, message-box buttons, context menus of
// text fields) into the running application, whatever the locale, since every other text
// of the windows is Japanese: qtbase_ja, and the web engine's qtwebengine_ja where the
// system has it, from Qt's translations folder (Debian: qt6-translations-l10n).
// Returns the catalogues it loaded; one that is not installed is left out, and Qt's
// English texts stay for it. Example: on Debian 12 it returns {"qtbase_ja"}.
QStringList InstallQtJapaneseTranslations();

}  // namespace vornel::desktop
