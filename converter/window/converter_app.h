#pragma once

namespace vornel::converter {

// The converter program: runs the converter window modally on the directory it was
// started in, and ends when the window closes.
class ConverterApp {
 public:
  // Needs a QApplication. Returns the program's exit status.
  int Run();
};

}  // namespace vornel::converter
