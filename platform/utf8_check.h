#pragma once

#include <cstddef>
#include <string_view>

namespace vornel::platform {

// Length of the valid UTF-8 character that starts at s[i] (1 to 4), or 0 when the bytes
// there are not one: a stray continuation byte, an overlong form, a surrogate, a code point
// above U+10FFFF or a character cut off by the end of s. Requires i < s.size().
std::size_t Utf8CharLength(std::string_view s, std::size_t i);

// Position of the first byte that does not start a valid UTF-8 character (as
// Utf8CharLength judges it, stepping from the start), or npos when all of s is valid.
// Example: FirstInvalidUtf8("ab\xE3\x81") == 2.
std::size_t FirstInvalidUtf8(std::string_view s);

// The ways FirstInvalidUtf8 can check: byte by byte, or 32 bytes at a time with AVX2 (then
// byte by byte from shortly before the first suspect block). FirstInvalidUtf8 takes the
// fastest the processor has; every path gives the same answer.
enum class Utf8CheckPath { Plain, Avx2 };

// True when this build and processor can run the path.
bool CanUse(Utf8CheckPath path);

// FirstInvalidUtf8 on the given path, which CanUse must allow: for tests, so that every path
// runs on a machine that has it, not only the fastest.
std::size_t FirstInvalidUtf8On(Utf8CheckPath path, std::string_view s);

}  // namespace vornel::platform
