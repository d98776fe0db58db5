#include "browser/window/status_line_accessible.h"

#include <QLabel>

namespace vornel::browser {

namespace {

QAccessibleInterface* StatusLineFactory(const QString& /*className*/, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (label != nullptr && label->objectName() == QLatin1String("lbStatus")) {
    return new StatusLineAccessible(label);
  }
  return nullptr;
}

}  // namespace

StatusLineAccessible::StatusLineAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StatusBar) {}

QString StatusLineAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) {
    // The status texts of the page begin with a space that is only there to be seen.
    return static_cast<const QLabel*>(widget())->text().trimmed();
  }
  return QAccessibleWidget::text(kind);
}

void StatusLineAccessible::Attach(QLabel* label) {
  static const bool installed = [] {
    QAccessible::installFactory(StatusLineFactory);
    return true;
  }();
  (void)installed;
  // Qt may already have made the plain label's interface (while the label was being built,
  // before it had its name); it is dropped, so that the next query comes to the factory.
  QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(label);
  if (existing != nullptr && dynamic_cast<StatusLineAccessible*>(existing) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  }
}

}  // namespace vornel::browser
