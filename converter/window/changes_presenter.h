#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "background/background_job.h"
#include "converter/engine/pair_list.h"

class QAction;
class QWidget;

namespace vornel::converter {

class ChangesView;
class PaneViewOptions;

// What the last conversion did, for the converter window: the replacement counts of each
// pair (countsReported, for the status bar), and, while `toggle` is checked, the changes window
// (ChangesView) showing the last conversion of the whole source with every replaced span
// highlighted.
//
// The spans are worked out only while the changes window is shown, through runInBackground
// (the window's background conversion, with its progress and 中止); a cancelled run leaves
// the window empty with a line saying so.
class ChangesPresenter : public QObject {
  Q_OBJECT

 public:
  using RunInBackground = std::function<bool(background::Work)>;

  ChangesPresenter(QWidget& window, QAction& toggle, PaneViewOptions& viewOptions,
                   RunInBackground runInBackground);
  ~ChangesPresenter() override;

  // Null until the toggle was first checked.
  ChangesView* view() const { return view_; }

  // A whole source converted forward (or in reverse) with pairs: counts[i] replacements by
  // pair i; lineNumbers[i] its dictionary line.
  void RecordConversion(std::string source, const PairList& pairs, bool reverse,
                        std::vector<std::size_t> counts, std::vector<std::size_t> lineNumbers);
  // A selection converted: only the counts are told; the changes window keeps what it shows.
  void RecordCounts(const PairList& pairs, const std::vector<std::size_t>& counts,
                    const std::vector<std::size_t>& lineNumbers);

 signals:
  // After each conversion: the total and the first pairs (summary, one line), and every
  // pair with its dictionary line (details, one a line).
  void countsReported(const QString& summary, const QString& details);

 private:
  struct Conversion {
    std::string source;
    PairList pairs;
    bool reverse = false;
    std::vector<std::size_t> counts;
    QString summary;
  };

  // Reports the counts; returns the summary.
  QString ReportCounts(const PairList& pairs, const std::vector<std::size_t>& counts,
                       const std::vector<std::size_t>& lineNumbers);
  void SetShown(bool shown);
  void Refresh();
  ChangesView& View();

  QWidget& window_;
  QAction& toggle_;
  PaneViewOptions& viewOptions_;
  RunInBackground runInBackground_;
  ChangesView* view_ = nullptr;  // a child of the window, made when first shown
  std::optional<Conversion> last_;
};

}  // namespace vornel::converter
