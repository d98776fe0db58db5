/*
 * Keeps the last whole-source conversion and shows its changes in a ChangesView that is made on
 * first use and tied to a checkable action. Every recorded conversion reports its counts through
 * countsReported. Only RecordConversion stores a record: the source, a copy of the pairs, the
 * direction and the counts. It refreshes the view at once if the action is checked. Refresh
 * recomputes the highlighted spans from that record in the background each time the view is shown
 * or a new conversion arrives while it is shown.
 */
#include "converter/window/changes_presenter.h"

#include <QAction>
#include <QWidget>

#include "converter/engine/conversion_changes.h"
#include "converter/engine/conversion_orders.h"
#include "converter/window/changes_view.h"
#include "converter/window/pair_counts_text.h"
#include "converter/window/pane_view_options.h"

namespace vornel::converter {

ChangesPresenter::ChangesPresenter(QWidget& window, QAction& toggle, PaneViewOptions& viewOptions,
                                   RunInBackground runInBackground)
    : QObject(&window),
      window_(window),
      toggle_(toggle),
      viewOptions_(viewOptions),
      runInBackground_(std::move(runInBackground)) {
  // The action's toggled signal is how the view is shown and hidden; the view's close box feeds
  // back by unchecking the action.
  connect(&toggle_, &QAction::toggled, this, &ChangesPresenter::SetShown);
}

ChangesPresenter::~ChangesPresenter() = default;

QString ChangesPresenter::ReportCounts(const PairList& pairs,
                                       const std::vector<std::size_t>& counts,
                                       const std::vector<std::size_t>& lineNumbers) {
  const PairCountsReport report = ReportPairCounts(pairs, counts, lineNumbers);
  const QString summary = QString::fromStdString(report.summary);
  // Whole conversions and selections both emit this signal, so each conversion reaches the status
  // bar, but only a whole conversion is stored.
  emit countsReported(summary, QString::fromStdString(report.details));
  return summary;
}

void ChangesPresenter::RecordConversion(std::string source, const PairList& pairs, bool reverse,
                                        std::vector<std::size_t> counts,
                                        std::vector<std::size_t> lineNumbers) {
  const QString summary = ReportCounts(pairs, counts, lineNumbers);
  // The pairs are copied into the record, so a later load into the caller's list does not change
  // what Refresh tracks.
  last_ = Conversion{std::move(source), pairs, reverse, std::move(counts), summary};
  // With the view hidden no tracking runs; it is done when the action is next checked.
  if (toggle_.isChecked()) Refresh();
}

void ChangesPresenter::RecordCounts(const PairList& pairs, const std::vector<std::size_t>& counts,
                                    const std::vector<std::size_t>& lineNumbers) {
  ReportCounts(pairs, counts, lineNumbers);
}

ChangesView& ChangesPresenter::View() {
  // The view is made once, and its two panes are handed to the view options only at that point.
  if (view_ == nullptr) {
    view_ = new ChangesView(&window_);
    viewOptions_.AddPane(view_->sourceSide());
    viewOptions_.AddPane(view_->resultSide());
    connect(view_, &ChangesView::closed, this, [this] { toggle_.setChecked(false); });
  }
  return *view_;
}

void ChangesPresenter::SetShown(bool shown) {
  if (!shown) {
    // Hiding keeps the view and its content; showing it again reuses the widget but still calls
    // Refresh.
    if (view_ != nullptr) view_->hide();
    return;
  }
  View().show();
  view_->raise();
  Refresh();
}

void ChangesPresenter::Refresh() {
  ChangesView& view = View();
  if (!last_) {
    view.Clear(QStringLiteral(
        "変換すると、ここに変換前と変換後の文が並び、置きかえた箇所に色が付きます。"));
    return;
  }
  const Conversion& last = *last_;
  // The rules are rebuilt from the stored pairs in the direction of that conversion, so the
  // tracked changes repeat it.
  const std::vector<replacement::Rule<char>> rules =
      last.reverse ? ReverseRules(last.pairs) : ForwardRules(last.pairs);
  // The engine counts per pair; the rules of a reverse conversion run last pair first.
  std::vector<std::size_t> ruleCounts(last.counts.size());
  // With three pairs in reverse, rule 0 takes the count of pair 2 and rule 2 the count of pair 0.
  for (std::size_t n = 0; n < ruleCounts.size(); ++n) {
    ruleCounts[n] = last.counts[last.reverse ? ruleCounts.size() - 1 - n : n];
  }
  ChangesDisplay display;
  // display is filled inside the work and read only after runInBackground has returned true.
  const bool done = runInBackground_([&](const ProgressFn& progress) {
    TrackedConversion tracked;
    // A false from TrackConversion makes the work return false, so display stays empty.
    if (!TrackConversion(last.source, rules, ruleCounts, &progress, tracked)) return false;
    display = DisplayChanges(last.source, tracked);
    return true;
  });
  // Any false from runInBackground ends with the same stopped message in an emptied view.
  if (!done) {
    view.Clear(QStringLiteral("変更箇所を調べるのを中止しました。"));
    return;
  }
  view.Show(std::move(display), last.summary);
}

}  // namespace vornel::converter
