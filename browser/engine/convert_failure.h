#pragma once

#include <string>

namespace vornel::browser {

// Why a Convert stopped: a sentence in Japanese (UTF-8) that names what went wrong, for
// standard error or a diagnostic; the window itself shows only its failure status text.
struct ConvertFailure {
  std::string reason;
};

}  // namespace vornel::browser
