// The planner's entry. Until the main window exists, it opens the debt page on the saved plan,
// or on the sample plan when none has been saved yet.

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QInputDialog>

#include "cli/plan_json.h"
#include "planner/controls/message_box.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"
#include "planner/storage/data_folder.h"
#include "planner/workspace/debt_page.h"

namespace {

// Offers to save an edited plan when the page closes.
class StandalonePage : public frmDebt {
 public:
  StandalonePage(Cinfo& info, const Regional& regional, controls::MessageBoxService& boxes)
      : frmDebt(regional, boxes), m_info(info), m_boxes(boxes) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    const controls::Message ask{
        .text = QStringLiteral("Changes have been made.\rDo you want to save before closing?"),
        .title = QStringLiteral("Save Changes?"),
        .buttons = controls::Message::Buttons::YesNo};
    if (m_info.IsUpdated() && m_boxes.show(this, ask) == controls::Answer::Yes) {
      std::string why;
      if (!m_info.SaveInfo(planFilePath(&why), &why)) {
        m_boxes.show(this, {.text = QString::fromStdString("The plan was not saved: " + why),
                            .title = QStringLiteral("ERROR")});
        event->ignore();
        return;
      }
    }
    event->accept();
  }

 private:
  Cinfo& m_info;
  controls::MessageBoxService& m_boxes;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(controls::kProgramTitle);
  const Regional regional = Regional::fromEnvironment();
  controls::QtMessageBoxService boxes;

  Cinfo info;
  const int16_t loaded = info.LoadInfo(planFilePath());
  if (loaded == -10) {
    boxes.show(nullptr, {.text = QStringLiteral("Error loading data file."),
                         .title = QStringLiteral("ERROR")});
    return 1;
  }
  if (loaded == -2) {
    QFile sample(QStringLiteral(TORVANE_SAMPLE_PLAN));
    if (sample.open(QIODevice::ReadOnly)) info = planFromJson(sample.readAll());
  }
  if (info.ReqPW()) {
    const QString password = QInputDialog::getText(
        nullptr, controls::kProgramTitle, QStringLiteral("Password:"), QLineEdit::Password);
    if (!info.CheckPW(password.toStdString())) return 1;
  }

  Cdyninfo timeline;
  StandalonePage page(info, regional, boxes);
  page.setWindowTitle(controls::kProgramTitle);
  page.SetInfo(info, timeline);
  page.show();
  page.BuildDebtPage();
  return app.exec();
}
