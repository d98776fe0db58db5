#pragma once

#include <string>

namespace vornel::platform {

// The language of the platform's own texts: file-system reasons, reading and writing
// failures, the dictionary folders' messages. Japanese, every program's own language, unless
// a program chooses otherwise (vornel speaks English under a non-Japanese locale).
enum class MessageLanguage { Japanese, English };

// Process-wide; set once at start, before any text is made.
void SetMessageLanguage(MessageLanguage language);
MessageLanguage CurrentMessageLanguage();

// The form of a text in the current language.
// Example: Localized("ファイルが見つかりません。", "No such file.")
std::string Localized(std::string japanese, std::string english);

}  // namespace vornel::platform
