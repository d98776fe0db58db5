#pragma once

#include <stdexcept>
#include <string>

namespace vornel::batch {

// A failed batch conversion that is not a platform::FileError: what went wrong, the input (or
// dictionary) it concerns and the reason as the platform states it. The caller words the
// message in its own language; what() holds "INPUT: REASON".
class ConversionError : public std::runtime_error {
 public:
  enum class Kind {
    // A dictionary that the browser's reader stops at; reason is the reader's whole message
    // (it names the file), input is empty.
    BrowserDictionary,
    // The input stream reported a read failure; reason is empty.
    InputUnreadable,
    // The input's bytes are not text of its code page; reason says where and why.
    InputUndecodable,
    // A converted character has no form in the output code page; reason names it.
    OutputUnencodable,
  };

  ConversionError(Kind kind, std::string input, std::string reason)
      : std::runtime_error(input.empty() ? reason : input + ": " + reason),
        kind_(kind),
        input_(std::move(input)),
        reason_(std::move(reason)) {}

  Kind kind() const { return kind_; }
  const std::string& input() const { return input_; }
  const std::string& reason() const { return reason_; }

 private:
  Kind kind_;
  std::string input_;
  std::string reason_;
};

}  // namespace vornel::batch
