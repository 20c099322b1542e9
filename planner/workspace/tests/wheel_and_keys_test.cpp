// The date and number controls of the planner's windows move only under a focus the user gave
// them: the wheel passing over them and the arrow keys pressed where the program put the focus
// change nothing.

#include <QAbstractSlider>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <memory>

#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/controls/value_guard.h"
#include "planner/core/plan_record.h"
#include "planner/core/timeline.h"
#include "planner/workspace/debt_page.h"
#include "planner/workspace/interview.h"
#include "planner/workspace/strategy_comparison.h"

using namespace torvane;
using namespace std::chrono;
using testkit::find;

namespace {

Cinfo twoDebts() {
  Cinfo info;
  info.SetStartDate(2027y / January / 1d);
  info.SetIncome(4200);
  info.AddDebt("Visa", 3000, -90, 0.18);
  info.AddDebt("Car", 9000, -300, 0.06);
  info.SetFMbase(150, true);
  return info;
}

// A date as a number of days, a slider as its value.
qint64 valueOf(QWidget* control) {
  if (auto* date = qobject_cast<QDateEdit*>(control)) return date->date().toJulianDay();
  return qobject_cast<QAbstractSlider*>(control)->value();
}

// Clicks into the control where a click changes nothing: a date box's text, a slider's thumb.
void clickInto(QWidget* control) {
  if (auto* date = qobject_cast<QDateEdit*>(control)) {
    QLineEdit* text = date->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
    return;
  }
  auto* slider = qobject_cast<QAbstractSlider*>(control);
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                      QStyle::SC_SliderHandle, slider);
  QTest::mouseClick(slider, Qt::LeftButton, {}, thumb.center());
}

void pressInFocus(Qt::Key key) {
  QTest::keyClick(QApplication::focusWidget(), key);
}

}  // namespace

class WheelAndKeysTest : public QObject {
  Q_OBJECT
 private slots:
  void valuesMoveOnlyUnderTheUsersFocus();
  void theLaunchFocusIsOnNoValue();

 private:
  struct Opened {
    std::shared_ptr<QWidget> window;
    QWidget* control;
  };
  Opened debtPage(const char* control);
  Opened interviewDate();
  Opened goalMonth();

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  Cinfo m_info;
  Cdyninfo m_dyn;
};

WheelAndKeysTest::Opened WheelAndKeysTest::debtPage(const char* control) {
  m_info = twoDebts();
  auto page = std::make_shared<frmDebt>(m_regional, m_boxes);
  page->SetInfo(m_info, m_dyn);
  page->BuildDebtPage();
  if (!testkit::showActive(page.get())) return {};
  return {page, find<QWidget>(page.get(), control)};
}

WheelAndKeysTest::Opened WheelAndKeysTest::interviewDate() {
  auto interview = std::make_shared<frmInterview>(m_regional, m_boxes);
  // A month that steps up (a month box does not carry into the year).
  find<QDateEdit>(interview.get(), "dtStart")->setDate(QDate(2027, 6, 1));
  if (!testkit::showActive(interview.get())) return {};
  // Next > shows step 1, whose date box the interview focuses.
  testkit::click(find<QPushButton>(interview.get(), "btnNext"));
  return {interview, find<QWidget>(interview.get(), "dtStart")};
}

WheelAndKeysTest::Opened WheelAndKeysTest::goalMonth() {
  m_info = twoDebts();
  auto window = std::make_shared<frmStrategies>(m_regional, m_boxes);
  window->SetPlan(m_info, true);
  find<QDateEdit>(window.get(), "dtGoal")->setDate(QDate(2028, 6, 1));
  if (!testkit::showActive(window.get())) return {};
  return {window, find<QWidget>(window.get(), "dtGoal")};
}

void WheelAndKeysTest::valuesMoveOnlyUnderTheUsersFocus() {
  const struct {
    const char* what;
    std::function<Opened()> open;
  } controls[] = {
      {"debt page Start Date", [this] { return debtPage("sDate"); }},
      {"debt page timeline", [this] { return debtPage("sToday"); }},
      {"interview start date", [this] { return interviewDate(); }},
      {"goal month", [this] { return goalMonth(); }},
  };
  const struct {
    const char* what;
    std::function<void(QWidget*)> move;
  } moves[] = {
      {"wheel", [](QWidget* control) { testkit::turnWheel(control, 3); }},
      {"arrow keys", [](QWidget*) {
         pressInFocus(Qt::Key_Up);
         pressInFocus(Qt::Key_PageUp);
       }},
  };
  for (const auto& c : controls) {
    for (const auto& m : moves) {
      const QByteArray row = QByteArray(c.what) + " / " + m.what;
      const Opened opened = c.open();
      QVERIFY2(opened.window, row);
      QWidget* control = opened.control;
      const qint64 before = valueOf(control);

      // Where the window put the focus, or with the focus put there by the program.
      if (!control->hasFocus()) {
        m.move(control);
        QVERIFY2(!control->hasFocus(), row + ": the wheel took the focus");
        QCOMPARE(valueOf(control), before);
        control->setFocus(Qt::OtherFocusReason);
      }
      QVERIFY2(control->hasFocus(), row);
      QVERIFY2(!controls::hasUserFocus(control), row);
      m.move(control);
      QCOMPARE(valueOf(control), before);

      // Once the user clicked into it, it is the user's to move.
      clickInto(control);
      QCOMPARE(valueOf(control), before);
      QVERIFY2(controls::hasUserFocus(control), row);
      m.move(control);
      QVERIFY2(valueOf(control) != before, row + ": did not move under the user's focus");
    }
  }
}

void WheelAndKeysTest::theLaunchFocusIsOnNoValue() {
  for (const auto& opened : {debtPage("sDate"), goalMonth()}) {
    QVERIFY(opened.window);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY2(!qobject_cast<QAbstractSlider*>(focused) && !qobject_cast<QDateEdit*>(focused) &&
                 !qobject_cast<QDateEdit*>(focused->parentWidget()),
             focused->objectName().toLatin1());
  }
}

QTEST_MAIN(WheelAndKeysTest)
#include "wheel_and_keys_test.moc"
