#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/engine/convert_failure.h"
#include "browser/engine/page_document.h"
#include "browser/engine/pairs.h"
#include "browser/engine/work_runner.h"
#include "platform/code_page.h"

namespace vornel::browser {

inline constexpr std::u16string_view kStatusConverting = u"変換中...";
inline constexpr std::u16string_view kStatusConverted = u"変換完了";
inline constexpr std::u16string_view kStatusFailed = u"エラーによって処理を中断しました。";

// The status while the pairs are being applied to the page: "変換中..." with the share done
// in whole percent, rounded down. Example: (2, 5) gives "変換中... 40%".
std::u16string ConvertingStatusWithProgress(std::size_t done, std::size_t total);

// The Convert command of one browser window, with the window's pairs. The window owns one
// for its whole life and calls Run for every Convert.
//
// Lifetime: destroying the command (or calling Cancel) ends its part in any running Convert
// at once: no status text is set and the page is not called again afterwards; a load in
// progress stops at its next pair line and gives the file slot back. This holds even when
// the command is destroyed from inside processPendingEvents, during its own load.
//
// The pairs are applied to the page's bodies through runWork (at once, on the calling thread,
// by default; a window runs them on a worker thread). Such a work also stops at its next
// progress report once its Convert is cancelled or superseded, and its result is dropped;
// it owns the bodies and a copy of the pairs, so it may outlive the command.
class ConvertCommand {
 public:
  // The status text, and with the failure status the reason (empty otherwise), a Japanese
  // sentence (UTF-8) that names what went wrong: the file and line, or the frame.
  using SetStatus = std::function<void(std::u16string_view status, std::string_view reason)>;
  using ProcessPendingEvents = std::function<void()>;

  ConvertCommand(SetStatus setStatus, ProcessPendingEvents processPendingEvents,
                 platform::TextEncoding encoding = platform::TextEncoding::ForDictionaries(),
                 RunWork runWork = RunWorkAtOnce);
  ~ConvertCommand();
  ConvertCommand(const ConvertCommand&) = delete;
  ConvertCommand& operator=(const ConvertCommand&) = delete;

  // Runs Convert with the dictionary file and the page's document (null: the window shows
  // no document). The command keeps the document until the next Run or Cancel, so the window
  // may hand over its only reference; the document's answers hold the command's state only
  // weakly. Status "変換中...", then the dictionary is read into pairs() with
  // ReadDictionary (processPendingEvents after each pair line), then the page is converted
  // with ConvertDocument (its pairs applied through runWork), then status "変換完了". The
  // page's bodies are read while the dictionary loads (the reading is asked for before the
  // load starts); a load that fails lets the page forget that reading and writes nothing.
  // Returns once the load is over; the page part ends when the document answers. Any failure sets
  // "エラーによって処理を中断しました。" and stops there: pairs read before it stay, frames
  // converted before it keep their HTML.
  //
  // While this window's own load runs (Run called again from processPendingEvents), the new
  // Convert is refused: it only sets the failure status, and the running load and its pairs
  // go on untouched. Once the load is over, a new Run may start while the page has not yet
  // answered the earlier one; the earlier one is then superseded: it no longer writes to the
  // page (unless it already has) nor sets any status.
  void Run(const std::filesystem::path& dictionary, std::shared_ptr<PageDocument> document);

  // Ends this command's part in a running Convert (see above). Later Runs work as usual.
  void Cancel();

  bool IsLoading() const;
  // The window's pairs, as the last load left them.
  const Pairs& pairs() const;
  // Why the last Convert failed; empty when it succeeded or has not ended.
  const std::optional<ConvertFailure>& lastFailure() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vornel::browser
