#pragma once

#include <QAccessibleWidget>

class QLabel;

namespace vornel::browser {

// How assistive technology sees a window's status line: a status bar named for what it is
// (its accessible name, "状態"), whose value is the status it shows and whose description is
// the reason that goes with it. A plain label would be named by its text, or, once named,
// hide its text.
class StatusLineAccessible : public QAccessibleWidget {
 public:
  explicit StatusLineAccessible(QLabel* label);

  QString text(QAccessible::Text kind) const override;

  // Makes label, which must be named "lbStatus", use this interface from now on.
  static void Attach(QLabel* label);
};

}  // namespace vornel::browser
