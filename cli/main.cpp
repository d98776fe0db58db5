#include <iostream>
#include <string>
#include <vector>

#include "cli/vornel_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vornel::cli::RunVornel(arguments, std::cin, std::cout, std::cerr);
}
