/*
 * Exercises the shared window controls through real keyboard, mouse and wheel input on live
 * windows. The testkit helpers show windows active, move the focus, type and drive modal dialogs.
 * Each private slot builds its own form or control, so no state carries from one test to the next.
 * The data-driven tests pair a _data slot that adds rows with a test slot that fetches them.
 * SmallForm supplies the common layout, counting presses on its two buttons. QTEST_MAIN supplies
 * the application, and the moc include supplies the slots' meta-object code.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "planner/controls/captions.h"
#include "planner/controls/edit_box.h"
#include "planner/controls/fit_text.h"
#include "planner/controls/form.h"
#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/slider.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"
#include "planner/controls/toolbar_band.h"
#include "planner/controls/twips.h"
#include "planner/controls/up_down.h"
#include "planner/controls/value_guard.h"

using namespace torvane;
using namespace torvane::controls;

namespace {

// Two boxes, a visible button and a catcher hidden behind it, like the windows use.
struct SmallForm : Form {
  // Owned by the form through the parent argument, so the stack-allocated form in each test
  // deletes them.
  EditBox* first = new EditBox(this);
  EditBox* second = new EditBox(this);
  // Given no text; it exists only to receive Enter as the default button.
  QPushButton* catcher = new QPushButton(this);
  QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
  // Incremented by the clicked connections below; tests read these counters instead of spying on
  // signals.
  int catcherPresses = 0;
  int okPresses = 0;

  // Positions are in twips. The catcher's square (150 to 405 by 1230 to 1485) lies inside OK's
  // rectangle (120 to 1335 by 1200 to 1575), so once lowered it sits out of sight behind OK.
  SmallForm() {
    placeTwips(first, 120, 120, 1500, 285);
    placeTwips(second, 120, 600, 1500, 285);
    placeTwips(catcher, 150, 1230, 255, 255);
    placeTwips(ok, 120, 1200, 1215, 375);
    setDesignSize(3000, 2000);
    connect(catcher, &QPushButton::clicked, this, [this] { ++catcherPresses; });
    connect(ok, &QPushButton::clicked, this, [this] { ++okPresses; });
    // The hidden catcher, not OK, starts as the default, so Enter in a box counts in
    // catcherPresses.
    setDefaultButton(catcher);
  }
};

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void twipsBecomeLogicalPixels();
  void enterPressesTheDefaultButtonEvenWhenHidden();
  void enterFollowsTheDefaultButtonAsItChanges();
  void enterOnAFocusedButtonPressesThatButton();
  void boxThatHandlesEnterKeepsItFromTheDefaultButton();
  void escapePressesOnlyACancelButton();
  void passwordCharacterMasksTheText();
  void monthPickerShowsItsCustomFormat();
  void focusLostOnlyWhenTheFocusReallyMoves();
  void maxLengthLimitsTypingButNotProgramText();
  void gridRowsCountTheHeadingRow();
  void gridColumnWidthZeroHides();
  void gridReportsTheUsersRowChoiceOnly();
  void toolbarButtonsByKey();
  void sliderReportsChangesAndDrags();
  void upDownStepsWithinItsRange();
  void valueControlsStepOnlyUnderTheUsersFocus();
  void scriptedBoxesRecordAndAnswer();
  void realBoxesShowTextTitleAndButtons();
  void gainingTheFocusSelectsTheWholeText_data();
  void gainingTheFocusSelectsTheWholeText();
  void onlyTheChosenButtonLooksLikeTheDefault();
  void ownerHasTheFocusBackAfterAMessageBox();
  void longTextsShrinkToFitInsteadOfBeingCut_data();
  void longTextsShrinkToFitInsteadOfBeingCut();
  void boxTypeFollowsItsText();
  void tabPagesCoverTheWholeControl();
  void gridFillReplacesTheRowsQuietly();
  void captionsNameTheirBoxes();
  void fixedColoursStayReadable_data();
  void fixedColoursStayReadable();
};

void ControlsTest::twipsBecomeLogicalPixels() {
  QCOMPARE(twipsToPixels(4785), 319);
  QCOMPARE(twipsToPixels(285), 19);
  QCOMPARE(twipsToPixels(0), 0);
  QCOMPARE(twipsToPixels(7), 0);
  QCOMPARE(twipsToPixels(8), 1);
  SmallForm form;
  QCOMPARE(form.size(), QSize(200, 133));
  QCOMPARE(form.ok->geometry(), QRect(8, 80, 81, 25));
}

void ControlsTest::enterPressesTheDefaultButtonEvenWhenHidden() {
  SmallForm form;
  QVERIFY(testkit::showActive(&form));
  form.catcher->lower();  // behind OK, as in the windows
  QVERIFY(testkit::focusOn(form.first));
  testkit::pressEnter();
  QCOMPARE(form.catcherPresses, 1);
  // Hiding it as well must not stop Enter from reaching it: the count goes from 1 to 2.
  form.catcher->hide();
  testkit::pressEnter();
  QCOMPARE(form.catcherPresses, 2);
  QVERIFY(form.first->hasFocus());  // pressing the default button does not move the focus
}

void ControlsTest::enterFollowsTheDefaultButtonAsItChanges() {
  SmallForm form;
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.second));
  // Changing the default at run time must move the default look too, checked on both buttons.
  form.setDefaultButton(form.ok);
  QVERIFY(form.ok->isDefault());
  QVERIFY(!form.catcher->isDefault());
  testkit::pressEnter();
  QCOMPARE(form.okPresses, 1);
  QCOMPARE(form.catcherPresses, 0);
  // A disabled default button takes no Enter, so okPresses stays at 1.
  form.ok->setEnabled(false);
  testkit::pressEnter();
  QCOMPARE(form.okPresses, 1);
}

void ControlsTest::enterOnAFocusedButtonPressesThatButton() {
  SmallForm form;
  QVERIFY(testkit::showActive(&form));
  // With a button focused, Enter presses that button rather than the hidden default.
  QVERIFY(testkit::focusOn(form.ok));
  testkit::pressEnter();
  QCOMPARE(form.okPresses, 1);
  QCOMPARE(form.catcherPresses, 0);
}

void ControlsTest::boxThatHandlesEnterKeepsItFromTheDefaultButton() {
  SmallForm form;
  // Set before showing, so the box claims Enter from the start; the spy then sees one enterPressed
  // and the catcher no press.
  form.second->setHandlesEnter(true);
  QSignalSpy entered(form.second, &EditBox::enterPressed);
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.second));
  testkit::pressEnter();
  QCOMPARE(entered.count(), 1);
  QCOMPARE(form.catcherPresses, 0);
}

void ControlsTest::escapePressesOnlyACancelButton() {
  SmallForm form;
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.first));
  QTest::keyClick(form.first, Qt::Key_Escape);
  QVERIFY(form.isVisible());  // a window without a cancel button stays
  QCOMPARE(form.okPresses, 0);
  // Once OK is the cancel button, the next Escape becomes one press of it.
  form.setCancelButton(form.ok);
  QTest::keyClick(form.first, Qt::Key_Escape);
  QCOMPARE(form.okPresses, 1);
}

void ControlsTest::passwordCharacterMasksTheText() {
  EditBox box;
  box.setPasswordChar(QLatin1Char('*'));
  box.setText(QStringLiteral("secret"));
  QCOMPARE(box.displayText(), QStringLiteral("******"));
  QCOMPARE(box.text(), QStringLiteral("secret"));
  // A null QChar turns masking off again, and the display shows the real text.
  box.setPasswordChar(QChar());
  QCOMPARE(box.displayText(), QStringLiteral("secret"));
}

void ControlsTest::monthPickerShowsItsCustomFormat() {
  MonthPicker short_(QStringLiteral("M/yyyy"));
  MonthPicker long_(QStringLiteral("MM/yyyy"));
  QSignalSpy changed(&short_, &MonthPicker::dateChanged);
  // Only short_ is spied on, so one setDate gives exactly one dateChanged. September shows as 9
  // under M and as 09 under MM.
  short_.setDate(QDate(2027, 9, 1));
  long_.setDate(QDate(2027, 9, 1));
  QCOMPARE(short_.text(), QStringLiteral("9/2027"));
  QCOMPARE(long_.text(), QStringLiteral("09/2027"));
  QCOMPARE(changed.count(), 1);
  QCOMPARE(short_.date(), QDate(2027, 9, 1));
}

void ControlsTest::focusLostOnlyWhenTheFocusReallyMoves() {
  SmallForm form;
  // Both spies attach before the form is shown, so every gain and loss from showing onward is
  // counted.
  QSignalSpy gained(form.first, &EditBox::focusGained);
  QSignalSpy lost(form.first, &EditBox::focusLost);
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.first));
  QCOMPARE(gained.count(), 1);

  // Another window in front and back again: the box never lost the user's focus.
  QWidget other;
  QVERIFY(testkit::showActive(&other));
  other.close();
  QVERIFY(testkit::showActive(&form));
  QVERIFY(form.first->hasFocus());
  QCOMPARE(lost.count(), 0);
  QCOMPARE(gained.count(), 1);

  // A real move between boxes in the same window is the case that counts as a loss.
  QVERIFY(testkit::focusOn(form.second));
  QCOMPARE(lost.count(), 1);

  // The program moves the focus while another window is in front; coming back to the first
  // box later is a fresh gain.
  QVERIFY(testkit::focusOn(form.first));
  QCOMPARE(gained.count(), 2);
  QVERIFY(testkit::showActive(&other));
  form.second->setFocus();
  QVERIFY(testkit::showActive(&form));
  // The program's choice survives reactivation. Focusing the first box again is therefore a real
  // move and the third gain.
  QVERIFY(form.second->hasFocus());
  QVERIFY(testkit::focusOn(form.first));
  QCOMPARE(gained.count(), 3);
}

void ControlsTest::maxLengthLimitsTypingButNotProgramText() {
  SmallForm form;
  // The limit is set before typing, so of 1234567 only the first five characters land.
  form.first->setMaxLength(5);
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::typeInto(form.first, QStringLiteral("1234567")));
  QCOMPARE(form.first->text(), QStringLiteral("12345"));
  // setText bypasses the limit: all ten characters stay although the limit is five.
  form.first->setText(QStringLiteral("$12,345.00"));
  QCOMPARE(form.first->text(), QStringLiteral("$12,345.00"));
  QTest::keyClick(form.first, Qt::Key_Backspace);  // shortening an over-long text still works
  QCOMPARE(form.first->text(), QStringLiteral("$12,345.0"));
  // At nine characters the box is still over the limit, so the typed 0 is refused.
  QTest::keyClicks(form.first, QStringLiteral("0"));
  QCOMPARE(form.first->text(), QStringLiteral("$12,345.0"));

  // Pasting, by key or from the box's menu, keeps to the limit as typing does.
  form.first->clear();
  QApplication::clipboard()->setText(QStringLiteral("987654321"));
  // A nine-character paste is refused whole rather than cut to five, so the cleared box stays
  // empty.
  form.first->paste();
  QCOMPARE(form.first->text(), QString());
  QApplication::clipboard()->setText(QStringLiteral("98765"));
  // Exactly five characters fit, and the Ctrl+V shortcut passes through the same check.
  QTest::keyClick(form.first, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(form.first->text(), QStringLiteral("98765"));
}

void ControlsTest::gridRowsCountTheHeadingRow() {
  // A new grid has one row, the heading, before any data is added.
  Grid grid(4);
  QCOMPARE(grid.rows(), 1);
  grid.setCellText(0, 1, QStringLiteral("Debt"));
  grid.setRows(2);
  grid.setCellText(1, 1, QStringLiteral("Car"));
  // Fields are tab-separated. The line gives three of four fields, so column 3 reads as empty, and
  // the grid reaches three rows.
  grid.addItem(QStringLiteral("7\tVisa\t$1,000.00"));
  QCOMPARE(grid.rows(), 3);
  QCOMPARE(grid.cellText(0, 1), QStringLiteral("Debt"));
  QCOMPARE(grid.cellText(2, 0), QStringLiteral("7"));
  QCOMPARE(grid.cellText(2, 2), QStringLiteral("$1,000.00"));
  QCOMPARE(grid.cellText(2, 3), QString());
  // Removing data row 1 moves Visa up from row 2. The heading row 0 cannot be removed and throws
  // std::out_of_range.
  grid.removeItem(1);
  QCOMPARE(grid.rows(), 2);
  QCOMPARE(grid.cellText(1, 1), QStringLiteral("Visa"));
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, grid.removeItem(0));
}

void ControlsTest::gridColumnWidthZeroHides() {
  Grid grid(3);
  // A width of zero hides the column, and 1500 twips become 100 pixels at 15 twips per pixel.
  grid.setColWidthTwips(0, 0);
  grid.setColWidthTwips(1, 1500);
  // Alignment set before the row exists still applies to it, with vertical centring added.
  grid.setColAlignment(2, Qt::AlignRight);
  grid.addItem(QStringLiteral("0\tCar\t$5"));
  QVERIFY(grid.isColumnHidden(0));
  QCOMPARE(grid.columnWidth(1), 100);
  // item() counts table rows without the heading, so item(0, 2) is the $5 cell of grid row 1.
  QCOMPARE(grid.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void ControlsTest::gridReportsTheUsersRowChoiceOnly() {
  Grid grid(3);
  grid.addItem(QStringLiteral("0\tCar\t$5"));
  grid.addItem(QStringLiteral("1\tVisa\t$6"));
  QSignalSpy changed(&grid, &Grid::rowPicked);
  // Row and column changes made by the program move the current cell but must emit no rowPicked.
  grid.setCurrentRow(2);
  grid.setSelectionEndColumn(2);
  QCOMPARE(grid.currentRow(), 2);
  QCOMPARE(grid.selectionEndColumn(), 2);
  QCOMPARE(changed.count(), 0);
  QVERIFY(testkit::showActive(&grid));
  const QRect cell = grid.visualItemRect(grid.item(0, 1));
  // Clicking the Car cell, table row 0, makes the grid's current row 1 and gives the single
  // rowPicked.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  QCOMPARE(grid.currentRow(), 1);
  QCOMPARE(changed.count(), 1);
}

void ControlsTest::toolbarButtonsByKey() {
  ToolbarBand band;
  // Buttons are registered under a string key, which later calls and the buttonClicked signal use.
  band.addButton(QStringLiteral("kCalc"), QStringLiteral("Financial Calculator"),
                 QStringLiteral("Financial Calculator"), QIcon());
  band.addButton(QStringLiteral("kSave"), QStringLiteral("Save"), QStringLiteral("Save"), QIcon());
  QSignalSpy clicked(&band, &ToolbarBand::buttonClicked);
  band.setButtonEnabled(QStringLiteral("kSave"), false);
  QVERIFY(!band.isButtonEnabled(QStringLiteral("kSave")));
  QVERIFY(band.isButtonEnabled(QStringLiteral("kCalc")));
  QVERIFY(testkit::showActive(&band));
  QVERIFY(band.bandHeight() > 0);
  // The action that carries the key as its object name is triggered, as a click on the toolbar
  // would.
  for (QAction* action : band.findChildren<QAction*>()) {
    if (action->objectName() == QLatin1String("kCalc")) action->trigger();
  }
  QCOMPARE(clicked.count(), 1);
  QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("kCalc"));
}

void ControlsTest::sliderReportsChangesAndDrags() {
  Slider slider;
  slider.setRange(1, 20);
  QSignalSpy changed(&slider, &Slider::changed);
  QSignalSpy scrolled(&slider, &Slider::scrolled);
  slider.setValue(5);
  QCOMPARE(changed.count(), 1);
  // Holding the slider down stands for a drag. Position changes report only through scrolled, and
  // changed waits for the release, which then reports the final 9.
  slider.setSliderDown(true);
  slider.setSliderPosition(9);
  QCOMPARE(scrolled.count(), 1);
  QCOMPARE(changed.count(), 1);  // not while dragging
  slider.setSliderDown(false);
  QCOMPARE(changed.count(), 2);
  QCOMPARE(changed.last().at(0).toInt(), 9);
}

void ControlsTest::upDownStepsWithinItsRange() {
  UpDown arrows;
  // Three up-clicks give only two changes, because the third is refused at the maximum of 2.
  arrows.setMaximum(2);
  QSignalSpy changed(&arrows, &UpDown::changed);
  QVERIFY(testkit::showActive(&arrows));
  const auto buttons = arrows.findChildren<QToolButton*>();
  QCOMPARE(buttons.size(), 2);
  // The up arrow is picked by its right-pointing arrow type rather than by its place in the list.
  QToolButton* up = buttons[0]->arrowType() == Qt::RightArrow ? buttons[0] : buttons[1];
  QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
  testkit::click(up);
  testkit::click(up);
  testkit::click(up);
  QCOMPARE(arrows.value(), 2);
  QCOMPARE(changed.count(), 2);
  testkit::click(down);
  QCOMPARE(arrows.value(), 1);
  QCOMPARE(changed.count(), 3);
}

void ControlsTest::valueControlsStepOnlyUnderTheUsersFocus() {
  // Every kind of value control, Qt's own included, behind a box the user works in.
  Form window;
  auto* box = new EditBox(&window);
  auto* date = new MonthPicker(QStringLiteral("M/yyyy"), &window);
  // Each in the middle of its range, so any step changes it.
  date->setDate(QDate(2027, 6, 1));
  auto* slider = new Slider(&window);
  slider->setRange(1, 50);
  slider->setValue(25);
  auto* spin = new QSpinBox(&window);
  spin->setValue(50);
  auto* list = new QComboBox(&window);
  list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
  list->setCurrentIndex(1);
  auto* other = new EditBox(&window);
  QWidget* column[] = {box, date, slider, spin, list, other};
  // Each control sits 450 twips below the last in one column, so the wheel over one lands only on
  // it.
  for (int i = 0; i < 6; ++i) placeTwips(column[i], 120, 120 + 450 * i, 2400, 375);
  window.setDesignSize(2700, 3000);
  QVERIFY(testkit::showActive(&window));
  // Reads each control's value as one number, a day count for the date, so a single comparison
  // covers every kind. The combo box falls through to its current index.
  const auto value = [&](QWidget* c) -> qint64 {
    if (c == date) return date->date().toJulianDay();
    if (c == slider) return slider->value();
    if (c == spin) return spin->value();
    return list->currentIndex();
  };
  // Keys go to whichever widget holds the focus, as a keyboard delivers them.
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

  // A real click gives the box the user's focus, the starting point for the first pass of the
  // loop.
  QTest::mouseClick(box, Qt::LeftButton);
  QWidget* previous = box;
  for (QWidget* control : {static_cast<QWidget*>(date), static_cast<QWidget*>(slider),
                           static_cast<QWidget*>(spin), static_cast<QWidget*>(list)}) {
    // The class name labels each check, so a failure names the kind of control.
    const QByteArray kind = control->metaObject()->className();
    const qint64 before = value(control);
    // The wheel over it while the user works elsewhere: nothing moves, the focus stays.
    testkit::turnWheel(control, 2);
    QCOMPARE(value(control), before);
    // The focus stays on the previous pass's control (the box on the first pass), since the wheel
    // did not take it.
    QVERIFY2(previous->hasFocus(), kind);
    // The program puts the focus there: the arrows do nothing yet.
    control->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Up);
    press(Qt::Key_PageDown);
    testkit::turnWheel(control, -1);
    // Up, Page Down and a wheel notch toward the user all leave the value as it was.
    QVERIFY2(value(control) == before, kind);
    // Tab from the box before it: now the arrows and the wheel are the user's.
    QWidget::setTabOrder(box, control);
    // Tab from the box reaches the control because of the tab order set just before.
    box->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    QVERIFY2(hasUserFocus(control), kind);
    press(Qt::Key_Down);
    // Down must now step the value, and the wheel must step it again from there.
    QVERIFY2(value(control) != before, kind);
    const qint64 stepped = value(control);
    testkit::turnWheel(control, 1);
    QVERIFY2(value(control) != stepped, kind);
    // Away to another window and back, the focus is still the one the user gave.
    QWidget elsewhere;
    QVERIFY(testkit::showActive(&elsewhere));
    elsewhere.close();
    QVERIFY(testkit::showActive(&window));
    QVERIFY2(hasUserFocus(control), kind);
    // The next pass checks that this control keeps the focus while the wheel turns over its
    // neighbour.
    previous = control;
  }
}

void ControlsTest::scriptedBoxesRecordAndAnswer() {
  testkit::ScriptedMessageBoxes boxes;
  MessageBoxService& service = boxes;
  // An OK box answers Ok without consuming a scripted answer. The designated initializer leaves
  // title and buttons at their defaults.
  QCOMPARE(service.show(nullptr, {.text = QStringLiteral("Saved.")}), Answer::Ok);
  // Scripted before the Yes/No box that consumes it; without it the test program would stop.
  boxes.answerNext(Answer::Yes);
  QCOMPARE(service.show(nullptr, {.text = QStringLiteral("Delete \"Car\"?"),
                                  .title = QStringLiteral("Delete Debt"),
                                  .buttons = Message::Buttons::YesNo}),
           Answer::Yes);
  QCOMPARE(boxes.shown().size(), 2);
  // The first box is recorded with a default title, although none was given.
  QCOMPARE(boxes.shown()[0].title, QStringLiteral("Marlowen"));
  QCOMPARE(boxes.shown()[1].title, QStringLiteral("Delete Debt"));
}

void ControlsTest::realBoxesShowTextTitleAndButtons() {
  QtMessageBoxService service;
  Answer answer = Answer::Ok;
  // The lambda opens the real box, which blocks in its own loop until the drive closes it.
  QVERIFY(testkit::driveModal(
      [&] {
        answer = service.show(nullptr, {.text = QStringLiteral("Changes have been made."),
                                        .title = QStringLiteral("Save Changes?"),
                                        .buttons = Message::Buttons::YesNo});
      },
      [](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        QCOMPARE(box.windowTitle(), QStringLiteral("Save Changes?"));
        QCOMPARE(box.text(), QStringLiteral("Changes have been made."));
        // A Yes/No message gives exactly two buttons, and clicking No makes show return No.
        QCOMPARE(box.buttons().size(), 2);
        testkit::click(box.button(QMessageBox::No));
      }));
  QCOMPARE(answer, Answer::No);

  QVERIFY(testkit::driveModal([&] { answer = service.show(nullptr, {.text = "Saved."}); },
                              [](QDialog& dialog) {
                                auto& box = static_cast<QMessageBox&>(dialog);
                                QCOMPARE(box.windowTitle(), QStringLiteral("Marlowen"));
                                QCOMPARE(box.buttons().size(), 1);
                                // Enter on the focused button closes a single-button box with Ok.
                                testkit::pressEnter();
                              }));
  QCOMPARE(answer, Answer::Ok);
}

void ControlsTest::gainingTheFocusSelectsTheWholeText_data() {
  QTest::addColumn<QString>("how");
  // The three ways the focus can arrive; each must select all of the box's text.
  QTest::newRow("mouse click") << "click";
  QTest::newRow("tab key") << "tab";
  QTest::newRow("set by the program") << "program";
}

// Typing right after the focus arrives replaces the old value instead of adding to it.
void ControlsTest::gainingTheFocusSelectsTheWholeText() {
  QFETCH(QString, how);
  SmallForm form;
  form.second->setText(QStringLiteral("$1,000.00"));
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.first));
  if (how == QLatin1String("click")) {
    // A real click in the middle of the text, where the cursor would land.
    QTest::mouseClick(form.second, Qt::LeftButton, {}, form.second->rect().center());
  } else if (how == QLatin1String("tab")) {
    QTest::keyClick(form.first, Qt::Key_Tab);
  } else {
    form.second->setFocus();
  }
  QVERIFY(form.second->hasFocus());
  QCOMPARE(form.second->selectedText(), QStringLiteral("$1,000.00"));
  // Typing while all is selected replaces the text, so the result is 2500 rather than additions to
  // the old amount.
  QTest::keyClicks(form.second, QStringLiteral("2500"));
  QCOMPARE(form.second->text(), QStringLiteral("2500"));

  // A second click in a box that has the focus already places the cursor as usual.
  QTest::mouseClick(form.second, Qt::LeftButton, {}, QPoint(2, form.second->height() / 2));
  // A click near the left edge puts the cursor there and clears the selection.
  QCOMPARE(form.second->selectedText(), QString());
}

void ControlsTest::onlyTheChosenButtonLooksLikeTheDefault() {
  SmallForm form;
  // Raising OK puts it in front of the catcher, so the click below lands on OK.
  form.ok->raise();
  QVERIFY(testkit::showActive(&form));
  QVERIFY(form.catcher->isDefault());
  QVERIFY(!form.ok->isDefault());

  // Clicked or reached with Tab, a button takes the focus but not the default look.
  QTest::mouseClick(form.ok, Qt::LeftButton);
  QCOMPARE(form.okPresses, 1);
  QVERIFY(form.ok->hasFocus());
  QVERIFY(!form.ok->isDefault());
  QVERIFY(form.catcher->isDefault());
  QVERIFY(testkit::focusOn(form.second));
  // Two Tab presses from the second box must land on OK, which then has the focus but still not
  // the default look.
  QTest::keyClick(form.second, Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QVERIFY(form.ok->hasFocus());
  QVERIFY(!form.ok->isDefault());

  // A window that chose no default has none.
  Form plain;
  auto* button = new QPushButton(QStringLiteral("Monthly Payment"), &plain);
  QVERIFY(testkit::showActive(&plain));
  // The click gives the button the focus, but the form chose no default, so it must stay
  // non-default.
  QTest::mouseClick(button, Qt::LeftButton);
  QVERIFY(button->hasFocus());
  QVERIFY(!button->isDefault());
}

void ControlsTest::ownerHasTheFocusBackAfterAMessageBox() {
  SmallForm form;
  QWidget launcher;
  QVERIFY(testkit::showActive(&launcher));
  QVERIFY(testkit::showActive(&form));
  QVERIFY(testkit::focusOn(form.second));
  QtMessageBoxService service;
  // The box belongs to the second edit box, and another window is activated while it is open.
  // After it closes, the form must be active again with the focus back on that box.
  QVERIFY(testkit::driveModal([&] { service.show(form.second, {.text = QStringLiteral("Error")}); },
                              [&](QDialog& box) {
                                // Another window comes up while the box is open.
                                QVERIFY(testkit::showActive(&launcher));
                                box.accept();
                              }));
  // Waits for reactivation, since the form can come back only after the box's loop has ended.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QVERIFY(form.second->hasFocus());
}

void ControlsTest::longTextsShrinkToFitInsteadOfBeingCut_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("room");
  QTest::addColumn<bool>("shrinks");
  // Each row gives a text and a width in pixels. The fits row keeps the design size within 76
  // pixels; the others must shrink to fit 60.
  QTest::newRow("fits") << "$1,000.00" << 76 << false;
  QTest::newRow("13 characters") << "-$123,456.78" << 60 << true;
  QTest::newRow("15 characters") << "-$12,345,678.90" << 60 << true;
  QTest::newRow("hopeless") << QString(200, QLatin1Char('9')) << 60 << true;
}

void ControlsTest::longTextsShrinkToFitInsteadOfBeingCut() {
  QFETCH(QString, text);
  QFETCH(int, room);
  QFETCH(bool, shrinks);
  QFont type = designFont();
  // The returned point size must never fall below kSmallestPointSize, whatever the text.
  const qreal size = fittingPointSize(type, text, room);
  QCOMPARE(size < type.pointSizeF(), shrinks);
  QVERIFY(size >= kSmallestPointSize);
  type.setPointSizeF(size);
  // Width is checked only above the floor: at the smallest size the 200-digit text may still
  // overflow, which the test allows.
  if (size > kSmallestPointSize) QVERIFY(QFontMetricsF(type).horizontalAdvance(text) <= room);
}

void ControlsTest::boxTypeFollowsItsText() {
  SmallForm form;
  // Narrowed to 1215 twips, 81 pixels, so the 15-character amount cannot fit at the design size.
  placeTwips(form.first, 120, 120, 1215, 285);  // the narrowest amount box of the windows
  QVERIFY(testkit::showActive(&form));
  const qreal design = form.font().pointSizeF();
  form.first->setText(QStringLiteral("-$12,345,678.90"));
  // The box shrinks its own font for the long amount but keeps the family of the form's font.
  QVERIFY(form.first->font().pointSizeF() < design);
  QCOMPARE(form.first->font().family(), form.font().family());
  // The shrunk text must fit in the box's width less 6 pixels.
  QVERIFY(QFontMetricsF(form.first->font()).horizontalAdvance(form.first->text()) <
          form.first->width() - 6);
  form.first->setText(QStringLiteral("$5.00"));
  // A short amount brings back the design size.
  QCOMPARE(form.first->font().pointSizeF(), design);

  // Too wide even at the smallest readable size: the start shows, the tooltip holds it all.
  const QString huge = QStringLiteral("-$123,456,789,012,345,678.90");
  form.first->setToolTip(QStringLiteral("An amount."));
  QVERIFY(testkit::focusOn(form.second));  // as after leaving the box
  form.first->setText(huge);
  // Past the smallest size the box stops shrinking and puts the cursor at 0, so the start of the
  // amount shows.
  QCOMPARE(form.first->font().pointSizeF(), kSmallestPointSize);
  QCOMPARE(form.first->cursorPosition(), 0);
  const QPoint inside = form.first->rect().center();
  // A tooltip event sent straight to the box. The tip must show the full text, a blank line, then
  // the box's own tooltip.
  QHelpEvent hover(QEvent::ToolTip, inside, form.first->mapToGlobal(inside));
  QApplication::sendEvent(form.first, &hover);
  QCOMPARE(QToolTip::text(), huge + QStringLiteral("\n\nAn amount."));
}

void ControlsTest::tabPagesCoverTheWholeControl() {
  TabControl tabs;
  // The control is 2895 by 2775 twips, and each page must span that whole rectangle.
  placeTwips(&tabs, 0, 0, 2895, 2775);
  QWidget* first = tabs.addPage(QStringLiteral("Plan 1"));
  QWidget* second = tabs.addPage(QStringLiteral("Plan 2"));
  QSignalSpy changed(&tabs, &TabControl::currentChanged);
  QVERIFY(testkit::showActive(&tabs));
  // Controls on a page are placed from the control's corner, tab strip included.
  QCOMPARE(first->geometry(), tabs.rect());
  QVERIFY(first->isVisible());
  QVERIFY(!second->isVisible());
  // A page change by the program still emits currentChanged once and swaps which page is visible.
  tabs.setCurrentIndex(1);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(tabs.currentIndex(), 1);
  QVERIFY(second->isVisible());
  QVERIFY(!first->isVisible());
  QCOMPARE(tabs.tabText(0), QStringLiteral("Plan 1"));
}

void ControlsTest::gridFillReplacesTheRowsQuietly() {
  Grid grid(3);
  grid.setColAlignment(2, Qt::AlignRight);
  grid.addItem(QStringLiteral("0\tOld\t$1"));
  QSignalSpy changed(&grid, &Grid::rowPicked);
  // fill replaces the old row without emitting rowPicked. The two-field row leaves its third cell
  // empty, and the column's right alignment reaches the new rows.
  grid.fill({{"4", "Car", "$5"}, {"7", "Visa"}});
  QCOMPARE(grid.rows(), 3);
  QCOMPARE(grid.cellText(1, 1), QStringLiteral("Car"));
  QCOMPARE(grid.cellText(2, 2), QString());
  QCOMPARE(grid.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  QCOMPARE(changed.count(), 0);
  // Filling with nothing leaves only the heading row.
  grid.fill({});
  QCOMPARE(grid.rows(), 1);
}

void ControlsTest::captionsNameTheirBoxes() {
  Form form;
  form.setDesignSize(6000, 3000);
  // Helpers that add a label at a twips position and an edit box of 1200 by 285 twips.
  const auto caption = [&form](const QString& text, int left, int top) {
    auto* label = new QLabel(text, &form);
    moveTwips(label, left, top);
    return label;
  };
  const auto entry = [&form](int left, int top) {
    auto* box = new EditBox(&form);
    placeTwips(box, left, top, 1200, 285);
    return box;
  };
  // Balance is a caption above its box, and Rate a caption to the left at nearly the same height.
  // The word-wrapped sentence must name nothing, and the last box's own name must win over the
  // caption beside it.
  caption(QStringLiteral("Balance:"), 120, 120);
  EditBox* below = entry(120, 360);
  caption(QStringLiteral("Rate"), 120, 960);
  EditBox* beside = entry(1200, 900);
  QLabel* explanation = caption(QStringLiteral("A sentence that explains."), 120, 1800);
  explanation->setWordWrap(true);
  EditBox* explained = entry(2400, 1800);
  caption(QStringLiteral("Far away"), 120, 2500);
  EditBox* named = entry(1200, 2450);
  named->setAccessibleName(QStringLiteral("Own name"));
  QVERIFY(testkit::showActive(&form));
  linkCaptions(&form);  // again: changes nothing

  // Reads the name a screen reader would announce for a box.
  const auto name = [](QWidget* box) {
    return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
  };
  QCOMPARE(name(below), QStringLiteral("Balance:"));
  QCOMPARE(name(beside), QStringLiteral("Rate"));
  QCOMPARE(name(explained), QString());  // an explanation is no caption
  QCOMPARE(name(named), QStringLiteral("Own name"));
}

void ControlsTest::fixedColoursStayReadable_data() {
  QTest::addColumn<QColor>("background");
  QTest::addColumn<QColor>("wanted");
  QTest::addColumn<bool>("kept");
  // Each row gives a background, a wanted text colour and whether that colour is kept unchanged.
  QTest::newRow("blue caption, light window") << QColor(240, 240, 240) << QColor(0, 0, 255) << true;
  QTest::newRow("blue caption, dark window") << QColor(53, 53, 53) << QColor(0, 0, 255) << false;
  QTest::newRow("white on red") << QColor(255, 0, 0) << QColor(255, 255, 255) << false;
  QTest::newRow("black on black") << QColor(0, 0, 0) << QColor(0, 0, 0) << false;
}

void ControlsTest::fixedColoursStayReadable() {
  QFETCH(QColor, background);
  QFETCH(QColor, wanted);
  QFETCH(bool, kept);
  const QColor shown = readableOn(background, wanted);
  // 4.5 to 1 is the WCAG AA contrast minimum for normal text; the shown colour's name is printed
  // on failure.
  QVERIFY2(contrastRatio(background, shown) >= 4.5, qPrintable(shown.name()));
  QCOMPARE(shown == wanted, kept);
  // A coloured text keeps its hue, only lighter or darker.
  if (wanted.hslSaturation() > 0) QCOMPARE(shown.hslHue(), wanted.hslHue());
}

// Creates the application and runs every private slot in declaration order.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
