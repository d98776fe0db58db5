/*
 * Loads Qt's own Japanese catalogues from Qt's translations folder, installs each one that loads,
 * and returns the names of those installed.
 */
#include "desktop/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vornel::desktop {

QStringList InstallQtJapaneseTranslations() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  QStringList loaded;
  for (const char* catalogue : {"qtbase_ja", "qtwebengine_ja"}) {
    // Each translator is parented to the application; one that fails to load or install is
    // deleted.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLatin1String(catalogue), folder) &&
        QCoreApplication::installTranslator(translator)) {
      loaded << QLatin1String(catalogue);
    } else {
      delete translator;
    }
  }
  return loaded;
}

}  // namespace vornel::desktop
