/*
 * Keeps the process-wide message language in an atomic, Japanese until SetMessageLanguage changes
 * it, and picks one of two given texts by it.
 */
#include "platform/message_language.h"

#include <atomic>
#include <utility>

namespace vornel::platform {
namespace {

std::atomic<MessageLanguage> currentLanguage{MessageLanguage::Japanese};

}  // namespace

void SetMessageLanguage(MessageLanguage language) {
  currentLanguage.store(language);
}

MessageLanguage CurrentMessageLanguage() {
  return currentLanguage.load();
}

std::string Localized(std::string japanese, std::string english) {
  // The chosen argument is moved out; the other is dropped.
  return CurrentMessageLanguage() == MessageLanguage::English ? std::move(english)
                                                              : std::move(japanese);
}

}  // namespace vornel::platform
