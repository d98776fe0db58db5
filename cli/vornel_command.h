#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vornel::cli {

// Exit statuses of vornel.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file or character error; nothing was written
inline constexpr int kExitUsage = 2;    // bad arguments; the usage text went to errors

// Runs vornel with the arguments that follow the program name, reading standard input
// from input and writing results to output and messages to errors. Returns the exit
// status. Output gets bytes only once every input has been converted.
int RunVornel(const std::vector<std::string>& arguments, std::istream& input, std::ostream& output,
              std::ostream& errors);

}  // namespace vornel::cli
