#pragma once

#include <QDialog>

namespace vornel::converter {

// The converter's version box: icon, program name and version, and the rights notice,
// laid out in dialog units (199 x 45) of the dialog font. Modal, closed by OK or Esc.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace vornel::converter
