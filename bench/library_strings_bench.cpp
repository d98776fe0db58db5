// Converts every line of a file as its own string through libvornel, one call each, the way a
// service converting many small texts would, and writes the results one a line.
// Usage: vornel_library_strings_bench DICTIONARY STRINGS OUTPUT
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "vornel.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: vornel_library_strings_bench DICTIONARY STRINGS OUTPUT\n";
    return 2;
  }
  vornel_dictionary* dictionary = nullptr;
  vornel_error* error = nullptr;
  if (vornel_dictionary_open(argv[1], VORNEL_RULES_CONVERTER, "utf-8", &dictionary, &error) !=
      VORNEL_OK) {
    std::cerr << vornel_error_message(error) << "\n";
    return 1;
  }
  const vornel_order order = VORNEL_ORDER_FORWARD;
  vornel_chain* chain = nullptr;
  vornel_chain_new(&dictionary, &order, 1, &chain, nullptr);
  std::ifstream input(argv[2], std::ios::binary);
  std::vector<std::string> strings;
  for (std::string line; std::getline(input, line);) strings.push_back(line);

  const vornel_options options{"utf-8", "utf-8", nullptr};
  std::string output;
  std::vector<char> buffer(4096);
  for (const std::string& text : strings) {
    std::size_t size = 0;
    vornel_status status = vornel_convert_into(chain, text.data(), text.size(), &options,
                                               buffer.data(), buffer.size(), &size, nullptr);
    if (status == VORNEL_ERROR_BUFFER_TOO_SMALL) {
      buffer.resize(size);
      status = vornel_convert_into(chain, text.data(), text.size(), &options, buffer.data(),
                                   buffer.size(), &size, nullptr);
    }
    if (status != VORNEL_OK) return 1;
    output.append(buffer.data(), size);
    output += '\n';
  }
  std::ofstream(argv[3], std::ios::binary) << output;
  vornel_chain_free(chain);
  vornel_dictionary_free(dictionary);
  return 0;
}
