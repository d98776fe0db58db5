#pragma once

#include <QStringList>

namespace vornel::converter {

// The converter program: runs the converter window modally on the directory it was
// started in, and ends when the window closes.
class ConverterApp {
 public:
  // Needs a QApplication. arguments are the program's (QApplication::arguments()): a file
  // named after the program's own name opens in the source pane once the window shows, as
  // Open would open it ("vornelpad FILE", the desktop's "Open with"); of several files the
  // first opens. --help and --version print and return 0 without a window; an unknown
  // option is reported on standard error and returns 2 (ParsePadCommandLine). Returns the
  // program's exit status.
  int Run(const QStringList& arguments);
};

}  // namespace vornel::converter
