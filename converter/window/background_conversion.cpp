#include "converter/window/background_conversion.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <memory>

namespace vornel::converter {
namespace {

using std::chrono::milliseconds;

// Waited for without handling any event: conversions this short look like plain calls.
constexpr milliseconds kQuietWait{30};
constexpr milliseconds kProgressUpdateInterval{100};
constexpr int kMaximumRange = std::numeric_limits<int>::max();

int ClampToInt(std::size_t value) {
  return static_cast<int>(std::min<std::size_t>(value, kMaximumRange));
}

QString ProgressLabel(const background::BackgroundJob::Progress& progress) {
  return QStringLiteral("変換中... %1 / %2")
      .arg(QString::number(progress.done), QString::number(progress.total));
}

void ShowProgress(QProgressDialog& dialog, const background::BackgroundJob::Progress& progress) {
  dialog.setLabelText(ProgressLabel(progress));
  dialog.setMaximum(std::max(1, ClampToInt(progress.total)));
  dialog.setValue(std::min(ClampToInt(progress.done), dialog.maximum()));
}

std::unique_ptr<QProgressDialog> MakeProgressDialog(QWidget& window,
                                                    background::BackgroundJob& job) {
  auto dialog = std::make_unique<QProgressDialog>(&window);
  dialog->setObjectName(QStringLiteral("ConversionProgress"));
  dialog->setWindowTitle(window.windowTitle());
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setCancelButtonText(QStringLiteral("中止"));
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(0);
  ShowProgress(*dialog, job.progress());
  QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                   [&job] { job.RequestStop(); });
  return dialog;
}

}  // namespace

BackgroundConversion::BackgroundConversion(QWidget& window) : window_(window) {}

BackgroundConversion::~BackgroundConversion() {
  Cancel();
}

void BackgroundConversion::Cancel() {
  if (job_ != nullptr) job_->RequestStop();
}

BackgroundConversion::Result BackgroundConversion::Run(background::Work work) {
  const auto started = std::chrono::steady_clock::now();
  // Declared before the job, so that they outlive the job's thread and its last notice.
  QEventLoop loop;
  // Set by every reason of ours to leave the loop. QCoreApplication::exit ends every
  // running loop too, and from then on each exec() returns at once: looping on would spin
  // without handling an event, so an exit stops the conversion instead.
  bool woken = false;
  const auto wake = [&loop, &woken] {
    woken = true;
    loop.quit();
  };
  background::BackgroundJob job(std::move(work), [&loop, wake] {
    QMetaObject::invokeMethod(&loop, wake, Qt::QueuedConnection);
  });
  job_ = &job;
  const auto forget = qScopeGuard([this] { job_ = nullptr; });

  if (!job.WaitFor(std::min(kQuietWait, progressDelay_))) {
    const auto remaining = progressDelay_ - std::chrono::duration_cast<milliseconds>(
                                                std::chrono::steady_clock::now() - started);
    if (remaining > milliseconds::zero()) {
      QTimer delay;
      delay.setSingleShot(true);
      QObject::connect(&delay, &QTimer::timeout, &loop, wake);
      delay.start(remaining);
      woken = false;
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    bool exiting = remaining > milliseconds::zero() && !woken;
    std::unique_ptr<QProgressDialog> dialog;
    QTimer update;
    update.setInterval(kProgressUpdateInterval);
    while (!exiting && !job.IsFinished()) {
      if (dialog == nullptr && !job.StopRequested()) {
        dialog = MakeProgressDialog(window_, job);
        QObject::connect(&update, &QTimer::timeout, dialog.get(),
                         [&job, d = dialog.get()] { ShowProgress(*d, job.progress()); });
        update.start();
        dialog->show();
      }
      // Once the dialog shows, it keeps input from the window; before, input waits.
      woken = false;
      loop.exec(dialog != nullptr ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
      exiting = !woken;
    }
    if (exiting) {
      // The work ends at its next progress report; the job's end waits for it.
      job.RequestStop();
    }
  }

  switch (job.outcome()) {
    case background::BackgroundJob::Outcome::Completed:
      if (!job.StopRequested()) return {Outcome::Completed, {}};
      return {Outcome::Cancelled, {}};
    case background::BackgroundJob::Outcome::Failed:
      return {Outcome::Failed, job.failure()};
    case background::BackgroundJob::Outcome::Running:
    case background::BackgroundJob::Outcome::Stopped:
      break;
  }
  return {Outcome::Cancelled, {}};
}

}  // namespace vornel::converter
