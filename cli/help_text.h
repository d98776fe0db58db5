#pragma once

#include <string>

#include "cli/messages.h"

namespace vornel::cli {

// The full help printed by --help, in the language (UTF-8).
std::string HelpText(Language language);

}  // namespace vornel::cli
