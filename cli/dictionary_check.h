#pragma once

#include <string>

#include "cli/command_line.h"

namespace vornel::cli {

// What --check found in the dictionaries.
struct DictionaryCheckReport {
  // One line per problem, "FILE:LINE: error: MESSAGE" or "FILE:LINE: warning: MESSAGE" (the
  // severity word in the process's language), dictionaries in the order given and each in
  // line order; empty when nothing was found.
  std::string text;
  bool foundError = false;
};

// Reads each dictionary of the options as the converter (or with --browser-rules the
// browser) reads it, and names every problem: errors where the program fails (bytes the code
// page cannot read; for the browser, a line it cannot split), warnings where it reads
// something other than the author probably meant (a skipped line, an escape before the
// separator, an empty or repeated key, a key shadowed by an earlier one, a value holding a
// later key, repeated values, line ends and comments the two programs read differently).
// A dictionary that cannot be opened is an error line "FILE: error: REASON".
DictionaryCheckReport CheckDictionaries(const CommandLineOptions& options);

}  // namespace vornel::cli
