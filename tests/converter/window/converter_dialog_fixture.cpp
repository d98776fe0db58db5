#include "converter_dialog_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

// The application lives in main, so that it ends before the program's static objects do.
int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests runs this too, without the test environment: never need a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The dictionary list also shows the user's and the installed dictionaries: keep the
  // machine's own (an installed package, the user's folder) out of the tests' lists.
  QTemporaryDir noDictionaries;
  qputenv("XDG_DATA_HOME", (noDictionaries.path() + QStringLiteral("/home")).toLocal8Bit());
  qputenv("XDG_DATA_DIRS", (noDictionaries.path() + QStringLiteral("/share")).toLocal8Bit());
  // Settings away from the user's (each fixture then takes a folder of its own).
  qputenv("XDG_CONFIG_HOME", (noDictionaries.path() + QStringLiteral("/config")).toLocal8Bit());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     noDictionaries.path() + QStringLiteral("/config"));
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

namespace vornel::converter::testing {
namespace {

// A box's text without the joiners that keep its words whole on a line.
QString ReadableText(const QMessageBox& box) {
  return QString(box.text()).remove(QChar(0x2060));
}

}  // namespace

ConverterDialogTest::ConverterDialogTest() {
  root_ = std::filesystem::path(temporary_.path().toStdString());
  std::filesystem::create_directory(root_ / "dic");
  // Every test starts without remembered settings; a window opened again in the same test
  // sees what the one before kept.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     temporary_.path() + QStringLiteral("/config"));
}

ConverterDialogTest::~ConverterDialogTest() = default;

void ConverterDialogTest::WriteFile(const std::filesystem::path& relative,
                                    std::string_view bytes) const {
  std::filesystem::create_directories((root_ / relative).parent_path());
  std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << relative;
}

std::string ConverterDialogTest::ReadFile(const std::filesystem::path& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ConverterDialogTest::WriteDictionary(const std::string& name,
                                          std::string_view contents) const {
  WriteFile(std::filesystem::path("dic") / (name + ".dic"), contents);
}

ConverterDialog& ConverterDialogTest::OpenWindow() {
  window_ = std::make_unique<ConverterDialog>(root_, desktop_);
  window_->show();
  window_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  return *window_;
}

void ConverterDialogTest::ReactivateWindow() {
  window_->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

std::vector<ShownBox> ConverterDialogTest::CloseBoxesDuring(const std::function<void()>& action) {
  std::vector<ShownBox> boxes;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&boxes] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog == nullptr) return;
    ShownBox shown{dialog->windowTitle(), {}, dialog->size()};
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      shown.text = ReadableText(*box);
    } else {
      // Another dialog (the About box): the texts of its labels, one a line.
      QStringList labels;
      for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
      shown.text = labels.join(QLatin1Char('\n'));
    }
    boxes.push_back(shown);
    dialog->done(QDialog::Accepted);
  });
  closer.start();
  action();
  closer.stop();
  return boxes;
}

QStringList ConverterDialogTest::AnswerDuring(const QString& answer,
                                              const std::function<void()>& action) {
  QStringList texts;
  QTimer answerer;
  answerer.setInterval(5);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    texts << ReadableText(*box);
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == answer) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << answer.toStdString();
    box->done(0);
  });
  answerer.start();
  action();
  return texts;
}

void ConverterDialogTest::SelectDictionary(const QString& name) {
  const QList<QListWidgetItem*> found = window_->dictionaryList().findItems(name, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  window_->dictionaryList().setCurrentItem(found.first());
}

}  // namespace vornel::converter::testing
