/*
 * Runs a work so that anything it throws becomes a Failed WorkEnd with a message, rather than
 * escaping to the runner; RunWorkAtOnce uses it with a progress function that never asks to stop.
 */
#include "browser/engine/work_runner.h"

#include <exception>
#include <new>

namespace vornel::browser {

WorkEnd RunWorkCatching(const Work& work, const replacement::ProgressFn& progress) {
  try {
    return {work(progress) ? WorkEnd::Kind::Finished : WorkEnd::Kind::Stopped, {}};
  } catch (const std::bad_alloc&) {
    return {WorkEnd::Kind::Failed, "変換に必要なメモリが足りません。"};
  } catch (const std::exception& error) {
    return {WorkEnd::Kind::Failed, std::string("変換中にエラーが起きました: ") + error.what()};
  } catch (...) {
    return {WorkEnd::Kind::Failed, "変換中に不明なエラーが起きました。"};
  }
}

void RunWorkAtOnce(const Work& work, const WorkDone& done) {
  // The progress function always returns true, so nothing here asks the work to stop early.
  done(RunWorkCatching(work, [](std::size_t, std::size_t) { return true; }));
}

}  // namespace vornel::browser
