// vornel_benchgen: writes a generated Japanese-like text and a dictionary for it.
// Usage: vornel_benchgen TEXT_BYTES PAIRS PRESENT_FRACTION SEED TEXT_OUT DIC_OUT
// A DIC_OUT of "-" writes the text only. The same seed gives the same text, and a longer
// text begins with a shorter one.
// Example: vornel_benchgen 8000000 5000 0.05 1 text.txt dict.dic
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/benchmark_dictionary.h"
#include "bench/japanese_text_generator.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "vornel_benchgen: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: vornel_benchgen TEXT_BYTES PAIRS PRESENT_FRACTION SEED TEXT_OUT DIC_OUT\n";
    return 2;
  }
  const std::size_t textBytes = std::strtoull(argv[1], nullptr, 10);
  const std::size_t pairs = std::strtoull(argv[2], nullptr, 10);
  const double present = std::strtod(argv[3], nullptr);
  const std::uint64_t seed = std::strtoull(argv[4], nullptr, 10);
  if (textBytes == 0 || present < 0 || present > 1) {
    std::cerr << "vornel_benchgen: TEXT_BYTES must be positive and PRESENT_FRACTION in [0, 1]\n";
    return 2;
  }
  vornel::bench::JapaneseTextGenerator generator(seed);
  const std::string text = generator.Generate(textBytes);
  if (!WriteFile(argv[5], text)) return 1;
  if (std::string(argv[6]) == "-") return 0;
  const auto dictionary =
      vornel::bench::MakeBenchmarkDictionary(generator, text, pairs, present, seed + 1);
  return WriteFile(argv[6], vornel::bench::FormatDictionaryFile(dictionary)) ? 0 : 1;
}
