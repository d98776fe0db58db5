#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace vornel::fuzz {

// Takes values off the front of a fuzzer's input; past the end every value is 0.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  std::int32_t Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<std::int32_t>(value);
  }
  // Bytes up to the next separator byte (which is consumed), or all that is left.
  std::string_view Until(char separator) {
    const std::size_t end = rest_.find(separator);
    const std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }
  std::string_view Rest() {
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }

 private:
  std::string_view rest_;
};

// The four ways a file is read: each code page exactly, and UTF-8 with the CP932 fallback.
inline platform::TextEncoding EncodingFromByte(std::uint8_t selector) {
  switch (selector % 4) {
    case 0:
      return platform::TextEncoding::Exactly(platform::CodePage::Utf8);
    case 1:
      return platform::TextEncoding{platform::CodePage::Utf8, true};
    case 2:
      return platform::TextEncoding::Exactly(platform::CodePage::Cp932);
    default:
      return platform::TextEncoding::Exactly(platform::CodePage::EucJp);
  }
}

// A file that holds the bytes (the readers under test read files), rewritten for each input
// at the same place in memory-backed storage where there is some.
inline std::filesystem::path FileHolding(std::string_view bytes) {
  static const std::filesystem::path file = [] {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vornel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern) / "input";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// Ends the run with a message that libFuzzer reports along with the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace vornel::fuzz
