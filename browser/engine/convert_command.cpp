#include "browser/engine/convert_command.h"

namespace vornel::browser {

struct ConvertCommand::State {
  Pairs pairs;
  std::optional<ConvertFailure> lastFailure;
};

ConvertCommand::ConvertCommand(SetStatus, ProcessPendingEvents, platform::TextEncoding)
    : state_(std::make_shared<State>()) {}
ConvertCommand::~ConvertCommand() = default;
void ConvertCommand::Run(const std::filesystem::path&, std::shared_ptr<PageDocument>) {}
void ConvertCommand::Cancel() {}
bool ConvertCommand::IsLoading() const {
  return false;
}
const Pairs& ConvertCommand::pairs() const {
  return state_->pairs;
}
const std::optional<ConvertFailure>& ConvertCommand::lastFailure() const {
  return state_->lastFailure;
}

}  // namespace vornel::browser
