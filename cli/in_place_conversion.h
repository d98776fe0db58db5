#pragma once

#include <functional>
#include <string>

#include "cli/command_line.h"

namespace vornel::cli {

// Receives the message for a file that could not be converted (file name and reason).
using FileFailureFn = std::function<void(const std::string& message)>;

// Converts each input file into itself through the dictionaries of the options: read whole,
// converted, and written back in the code page it was read in (or --to-encoding /
// --encoding), with its byte order mark and line breaks as they were, each file replaced
// atomically on its own. A file that cannot be read, converted or written is reported
// through onFailure and left untouched while the others go on. Returns false when any file
// failed. Throws as DictionaryChain does when a dictionary cannot be read (then no file is
// touched). With --stats or --explain, statistics receives ReportText.
// Example: "vornel -i kana a.txt b.txt" rewrites a.txt and b.txt.
bool ConvertInPlace(const CommandLineOptions& options, const FileFailureFn& onFailure,
                    std::string* statistics = nullptr);

}  // namespace vornel::cli
