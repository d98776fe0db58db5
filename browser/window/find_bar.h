#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineView;

namespace vornel::browser {

// The find-in-page bar of a browser window: a box to type in, the count of matches and a
// close button, floating at the top right corner of the page. Typing finds as one types;
// Enter (or FindNext) goes to the next match, Shift+Enter (or FindPrevious) to the one
// before; Close hides the bar, takes the highlight off the page and gives the page the focus.
//
// Object names: "FindBar", its box "FindText", its count "FindResult", "FindClose".
class FindBar : public QFrame {
  Q_OBJECT

 public:
  // Floats over view; parent is the widget that holds view.
  FindBar(QWebEngineView* view, QWidget* parent);

  // Shows the bar with its text selected and the focus in it.
  void Open();
  // Goes to the next (previous) match of the text; opens the bar first when it is hidden.
  void FindNext();
  void FindPrevious();
  void Close();

  // The count shown: "2 / 5", "見つかりません", or empty before a search.
  QString resultText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void find(bool backward);
  void placeOverView();

  QWebEngineView* view_;
  QLineEdit* text_ = nullptr;
  QLabel* result_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace vornel::browser
