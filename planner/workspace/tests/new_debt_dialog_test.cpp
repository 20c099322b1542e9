/*
 * Tests the new-debt dialog on its own: its fixed layout and texts, Enter walking the four boxes
 * and then confirming, how each box rewrites its text when left, the order in which bad entries
 * are refused, the numbers reported after OK, and what reopening or cancelling leaves behind. Each
 * test builds a fresh dialog with the en_US regional setting and scripted message boxes that are
 * cleared first, so shown() lists only its own messages. Some tests show the dialog modeless with
 * showActive and check it afterwards; others run exec() through testkit::driveModal, which calls
 * the drive while the dialog is modal. A positive payment is reported negated and every rate is
 * reported divided by 100.
 */
#include "planner/workspace/new_debt_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "planner/controls/edit_box.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/controls/testkit/window_driver.h"

using namespace torvane;

using controls::EditBox;
using controls::Message;
using testkit::find;

class NewDebtDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void layoutCaptionsAndTooltips();
  void enterWalksTheBoxesThenConfirms();
  void leavingABoxRewritesIt_data();
  void leavingABoxRewritesIt();
  void refusalsInOrder_data();
  void refusalsInOrder();
  void reportedEntry_data();
  void reportedEntry();
  void shownAgainAfterTheCallerRefusesReportsTheSameEntry();
  void cancelEscapeAndCloseReportNoDebt();

 private:
  // Both helpers find a child of the dialog by object name.
  EditBox* box(const char* name) const { return find<EditBox>(m_dialog.get(), name); }
  QPushButton* button(const char* name) const { return find<QPushButton>(m_dialog.get(), name); }
  // Types each box in turn and moves on with Enter, as a user filling the dialog does; the
  // last Enter, in the rate box, confirms.
  void enterAll(const QString& name, const QString& balance, const QString& pay,
                const QString& rate);

  Regional m_regional{"en_US"};
  testkit::ScriptedMessageBoxes m_boxes;
  std::unique_ptr<frmNewDebt> m_dialog;
};

void NewDebtDialogTest::init() {
  m_boxes.clear();
  // init only builds the dialog; each test shows it or runs exec() as it needs.
  m_dialog = std::make_unique<frmNewDebt>(m_regional, m_boxes);
}

void NewDebtDialogTest::cleanup() {
  m_dialog.reset();
}

void NewDebtDialogTest::enterAll(const QString& name, const QString& balance, const QString& pay,
                                 const QString& rate) {
  // Parallel arrays: the text at each index goes into the box of the same index.
  const QString texts[] = {name, balance, pay, rate};
  const char* names[] = {"blkName", "blkBalance", "blkPay", "blkRate"};
  for (int i = 0; i < 4; ++i) {
    EditBox* current = box(names[i]);
    // Each Enter must have moved focus on, so the walk itself is checked at every step.
    QVERIFY(current->hasFocus());
    // Selecting first makes the typing replace any text left from an earlier showing.
    current->selectAll();
    QTest::keyClicks(current, texts[i]);
    // The fourth Enter, in the rate box, is the one that confirms.
    testkit::pressEnter();
  }
}

void NewDebtDialogTest::layoutCaptionsAndTooltips() {
  QVERIFY(testkit::showActive(m_dialog.get()));
  QCOMPARE(m_dialog->windowTitle(), QStringLiteral("New Debt"));
  // The dialog has a fixed size of 319 by 261.
  QCOMPARE(m_dialog->size(), QSize(319, 261));
  // A tool window without minimise or maximise buttons.
  QVERIFY(m_dialog->windowFlags().testFlag(Qt::Tool));
  QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  QCOMPARE(box("blkName")->geometry(), QRect(56, 72, 113, 19));
  QCOMPARE(box("blkRate")->geometry(), QRect(56, 192, 73, 19));
  QCOMPARE(button("OKButton")->geometry(), QRect(72, 224, 81, 25));
  QCOMPARE(button("OKButton")->text(), QStringLiteral("&OK"));
  QCOMPARE(button("CancelButton")->text(), QStringLiteral("&Cancel"));
  // Only the name, balance and payment boxes have their length limits checked: 20, 15 and 15.
  QCOMPARE(box("blkName")->maxLength(), 20);
  QCOMPARE(box("blkBalance")->maxLength(), 15);
  QCOMPARE(box("blkPay")->maxLength(), 15);
  QCOMPARE(box("blkBalance")->toolTip(), QStringLiteral("Balance of remaining debt."));
  QCOMPARE(box("blkPay")->toolTip(),
           QStringLiteral("Minimum required payment at time of balance."));
  QCOMPARE(box("blkRate")->toolTip(), QStringLiteral("Annual interest rate"));

  // The Enter catcher is the default button and lies hidden behind Cancel.
  QPushButton* catcher = button("btnNextBlk");
  QVERIFY(catcher->isDefault());
  // The catcher's rectangle lies wholly inside Cancel's.
  QVERIFY(button("CancelButton")->geometry().contains(catcher->geometry()));
  // Cancel is the widget on top at the catcher's centre, so a click there reaches Cancel and not
  // the catcher.
  QCOMPARE(m_dialog->childAt(catcher->geometry().center()), button("CancelButton"));

  QStringList captions;
  // The captions are compared in the order findChildren returns the labels.
  for (const QLabel* label : m_dialog->findChildren<QLabel*>()) captions << label->text();
  QCOMPARE(captions,
           QStringList({QStringLiteral("Note: This is a debt that can be eliminated.  "
                                       "Debts that should NOT be included are food, "
                                       "utilities, etc."),
                        QStringLiteral("Debt Description:"), QStringLiteral("Balance:"),
                        QStringLiteral("Minimum Payment:"), QStringLiteral("Annual Rate (%):")}));
  // Focus starts in the name box.
  QVERIFY(box("blkName")->hasFocus());
}

void NewDebtDialogTest::enterWalksTheBoxesThenConfirms() {
  const bool driven =
      testkit::driveModal([this] { m_dialog->exec(); },
                          [this](QDialog&) {
                            QVERIFY(box("blkName")->hasFocus());
                            QTest::keyClicks(box("blkName"), QStringLiteral("Visa"));
                            testkit::pressEnter();
                            QVERIFY(box("blkBalance")->hasFocus());
                            QTest::keyClicks(box("blkBalance"), QStringLiteral("1000"));
                            testkit::pressEnter();
                            QVERIFY(box("blkPay")->hasFocus());
                            // Leaving the balance box by Enter rewrote 1000 as $1,000.00.
                            QCOMPARE(box("blkBalance")->text(), QStringLiteral("$1,000.00"));
                            QTest::keyClicks(box("blkPay"), QStringLiteral("50"));
                            testkit::pressEnter();
                            QVERIFY(box("blkRate")->hasFocus());
                            QCOMPARE(box("blkPay")->text(), QStringLiteral("$50.00"));
                            // Once focus reaches the rate box, OK becomes the default, so the next
                            // Enter confirms.
                            QVERIFY(button("OKButton")->isDefault());
                            QTest::keyClicks(box("blkRate"), QStringLiteral("18"));
                            testkit::pressEnter();
                          });
  QVERIFY(driven);
  QVERIFY(m_dialog->IsOK());
  QCOMPARE(m_dialog->description(), QStringLiteral("Visa"));
  QCOMPARE(m_dialog->balance(), 1000.0);
  // A payment typed as 50 is reported as -50 and a rate typed as 18 as 0.18.
  QCOMPARE(m_dialog->payment(), -50.0);
  QCOMPARE(m_dialog->rate(), 0.18);
  // A good entry confirms without any message.
  QVERIFY(m_boxes.shown().isEmpty());
}

void NewDebtDialogTest::leavingABoxRewritesIt_data() {
  QTest::addColumn<QString>("boxName");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("balance plain") << "blkBalance"
                                 << "1000"
                                 << "$1,000.00";
  QTest::newRow("balance currency and grouping") << "blkBalance"
                                                 << "$12,345.6"
                                                 << "$12,345.60";
  // Brackets mark a negative amount: ($50) becomes -$50.00.
  QTest::newRow("balance in brackets") << "blkBalance"
                                       << "($50)"
                                       << "-$50.00";
  // Rounded to cents half to even: 0.125 becomes $0.12, since 2 is even.
  QTest::newRow("balance rounds half to even") << "blkBalance"
                                               << "0.125"
                                               << "$0.12";
  QTest::newRow("balance letters") << "blkBalance"
                                   << "abc"
                                   << "$0.00";
  QTest::newRow("balance empty") << "blkBalance"
                                 << ""
                                 << "$0.00";
  // A percent sign makes the balance unreadable as money, so it shows $0.00.
  QTest::newRow("balance percent") << "blkBalance"
                                   << "5%"
                                   << "$0.00";
  QTest::newRow("payment plain") << "blkPay"
                                 << "50"
                                 << "$50.00";
  QTest::newRow("payment negative") << "blkPay"
                                    << "-50"
                                    << "-$50.00";
  // Digits after letters are not read: x1 shows $0.00.
  QTest::newRow("payment letters") << "blkPay"
                                   << "x1"
                                   << "$0.00";
  QTest::newRow("rate number") << "blkRate"
                               << "18"
                               << "18%";
  // Rates are rounded to three decimals: 7.2549 becomes 7.255.
  QTest::newRow("rate three decimals") << "blkRate"
                                       << "7.2549"
                                       << "7.255%";
  // Half to even at three decimals: 0.0125 becomes 0.012, since 2 is even.
  QTest::newRow("rate half to even") << "blkRate"
                                     << "0.0125"
                                     << "0.012%";
  // Text that already ends in a percent sign and reads as a number is left as typed, even past
  // three decimals.
  QTest::newRow("rate with percent kept") << "blkRate"
                                          << "18.12345%"
                                          << "18.12345%";
  QTest::newRow("rate letters") << "blkRate"
                                << "abc"
                                << "0%";
  QTest::newRow("rate letters with percent") << "blkRate"
                                             << "abc%"
                                             << "0%";
  QTest::newRow("rate empty") << "blkRate"
                              << ""
                              << "0%";
  // A lone percent sign is not a number and shows 0%.
  QTest::newRow("rate percent only") << "blkRate"
                                     << "%"
                                     << "0%";
  // The name box keeps its text exactly, spaces included.
  QTest::newRow("description has no rule") << "blkName"
                                           << " Car  loan"
                                           << " Car  loan";
}

void NewDebtDialogTest::leavingABoxRewritesIt() {
  QFETCH(QString, boxName);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QVERIFY(testkit::showActive(m_dialog.get()));
  EditBox* typedInto = box(qPrintable(boxName));
  QVERIFY(testkit::typeInto(typedInto, typed));
  // Moving focus to Cancel is the leave that makes the box rewrite itself; focusing it does not
  // close the dialog.
  QVERIFY(testkit::focusOn(button("CancelButton")));
  QCOMPARE(typedInto->text(), shown);
}

void NewDebtDialogTest::refusalsInOrder_data() {
  QTest::addColumn<QString>("boxName");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("others");  // what the other boxes hold; empty: a good entry
  QTest::addColumn<QString>("message");
  // The name is checked before anything else.
  QTest::newRow("no description") << "blkName"
                                  << ""
                                  << ""
                                  << "Please provide a Debt Description.";
  // With every other box holding x, the missing name is still the only error reported.
  QTest::newRow("description first, whatever else is wrong")
      << "blkName"
      << ""
      << "x"
      << "Please provide a Debt Description.";
  QTest::newRow("balance letters") << "blkBalance"
                                   << "abc"
                                   << ""
                                   << "Balance must contain a number.";
  QTest::newRow("balance empty") << "blkBalance"
                                 << ""
                                 << ""
                                 << "Balance must contain a number.";
  // Zero reads as a number, so it gets the greater-than-0 message instead of the contain-a-number
  // one.
  QTest::newRow("balance zero") << "blkBalance"
                                << "0"
                                << ""
                                << "Balance must be a number greater than 0";
  // A negative balance is reported even though payment and rate are also bad, so balance is
  // checked before them.
  QTest::newRow("balance before payment and rate") << "blkBalance"
                                                   << "-5"
                                                   << "x"
                                                   << "Balance must be a number greater than 0";
  QTest::newRow("payment letters") << "blkPay"
                                   << "fifty"
                                   << ""
                                   << "Minimum Payment must contain a number.";
  // A lone percent sign is not accepted as a payment.
  QTest::newRow("payment percent only") << "blkPay"
                                        << "%"
                                        << ""
                                        << "Minimum Payment must contain a number.";
  QTest::newRow("rate letters") << "blkRate"
                                << "abc"
                                << ""
                                << "Annual Rate must contain a number.";
  // Two percent signs alone are not read as a rate.
  QTest::newRow("rate percent only") << "blkRate"
                                     << "%%"
                                     << ""
                                     << "Annual Rate must contain a number.";
}

// Once the rate box has made OK the default, Enter confirms straight from the box being typed
// in, so its text reaches the checks as typed.
void NewDebtDialogTest::refusalsInOrder() {
  QFETCH(QString, boxName);
  QFETCH(QString, typed);
  QFETCH(QString, others);
  QFETCH(QString, message);
  QVERIFY(testkit::showActive(m_dialog.get()));
  // Focusing the rate box first sets OK as the default for the Enter below.
  QVERIFY(testkit::focusOn(box("blkRate")));
  // Good values, written the way the boxes rewrite them, so only the box under test can fail.
  const std::pair<const char*, QString> good[] = {
      {"blkName", "Car"}, {"blkBalance", "$1,000.00"}, {"blkPay", "$50.00"}, {"blkRate", "18%"}};
  // Every box gets either its good value or the others text; the box under test is then
  // overwritten by typing.
  for (const auto& [name, text] : good) box(name)->setText(others.isEmpty() ? text : others);
  QVERIFY(testkit::typeInto(box(qPrintable(boxName)), typed));
  testkit::pressEnter();
  // Exactly one message, titled Error: only the first failing check is reported.
  QCOMPARE(m_boxes.shown(), QList<Message>({{.text = message, .title = "Error"}}));
  // A refusal leaves the dialog open and IsOK false.
  QVERIFY(m_dialog->isVisible());
  QVERIFY(!m_dialog->IsOK());
}

void NewDebtDialogTest::reportedEntry_data() {
  QTest::addColumn<QString>("balance");
  QTest::addColumn<QString>("pay");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<bool>("clickOK");
  QTest::addColumn<double>("reportedBalance");
  QTest::addColumn<double>("reportedPay");
  QTest::addColumn<double>("reportedRate");
  QTest::addColumn<QString>("payShown");
  QTest::addColumn<QString>("rateShown");
  // Rows entered with Enter go through enterAll; rows with clickOK type each box, leaving it, and
  // then click OK.
  QTest::newRow("18 by Enter") << "1000"
                               << "50"
                               << "18" << false << 1000.0 << -50.0 << 0.18 << "-50"
                               << "18";
  // A rate typed with a percent sign is reported the same, and after confirming the rate box shows
  // 18 without the sign.
  QTest::newRow("18% by Enter") << "1000"
                                << "50"
                                << "18%" << false << 1000.0 << -50.0 << 0.18 << "-50"
                                << "18";
  QTest::newRow("18 by click") << "1000"
                               << "50"
                               << "18" << true << 1000.0 << -50.0 << 0.18 << "-50"
                               << "18";
  // Every rate is divided by 100, so 0.18 is reported as 0.0018.
  QTest::newRow("a fraction is a percent") << "1000"
                                           << "50"
                                           << "0.18" << false << 1000.0 << -50.0 << 0.0018 << "-50"
                                           << "0.18";
  // An empty rate is reported as 0 and the rate box then shows 0.
  QTest::newRow("empty rate is 0 %") << "1000"
                                     << "50"
                                     << "" << false << 1000.0 << -50.0 << 0.0 << "-50"
                                     << "0";
  // A payment already negative stays -50 and its box keeps -$50.00, while a positive payment
  // leaves the box showing the plain negated number -50.
  QTest::newRow("negative payment stays") << "1000"
                                          << "-50"
                                          << "18" << false << 1000.0 << -50.0 << 0.18 << "-$50.00"
                                          << "18";
  // Zero is neither negated nor refused; its box shows $0.00.
  QTest::newRow("zero payment") << "1000"
                                << "0"
                                << "18" << false << 1000.0 << 0.0 << 0.18 << "$0.00"
                                << "18";
  // Grouping and currency signs are read in both boxes: $1,234.50 is reported as -1234.5 and shown
  // as -1234.5.
  QTest::newRow("currency sign and grouping")
      << "$12,345.67"
      << "$1,234.50"
      << "7.25" << false << 12345.67 << -1234.5 << 0.0725 << "-1234.5"
      << "7.25";
  // No upper limit on the rate: 150 is reported as 1.5.
  QTest::newRow("150 % is reported as 1.5") << "1000"
                                            << "50"
                                            << "150" << false << 1000.0 << -50.0 << 1.5 << "-50"
                                            << "150";
}

void NewDebtDialogTest::reportedEntry() {
  QFETCH(QString, balance);
  QFETCH(QString, pay);
  QFETCH(QString, rate);
  QFETCH(bool, clickOK);
  QFETCH(double, reportedBalance);
  QFETCH(double, reportedPay);
  QFETCH(double, reportedRate);
  QFETCH(QString, payShown);
  QFETCH(QString, rateShown);
  QVERIFY(testkit::showActive(m_dialog.get()));
  // Each box is typed and left in turn, so it is rewritten before OK is clicked.
  if (clickOK) {
    for (const auto& [boxName, text] : {std::pair{"blkName", QStringLiteral("Car")},
                                        {"blkBalance", balance},
                                        {"blkPay", pay},
                                        {"blkRate", rate}})
      QVERIFY(testkit::typeInto(box(boxName), text));
    testkit::click(button("OKButton"));
  } else {
    enterAll(QStringLiteral("Car"), balance, pay, rate);
  }
  QVERIFY(m_boxes.shown().isEmpty());
  QVERIFY(m_dialog->IsOK());
  // Confirming hides the dialog.
  QVERIFY(!m_dialog->isVisible());
  QCOMPARE(m_dialog->balance(), reportedBalance);
  QCOMPARE(m_dialog->payment(), reportedPay);
  QCOMPARE(m_dialog->rate(), reportedRate);
  // The payment and rate boxes now show what confirming wrote into them, given by payShown and
  // rateShown.
  QCOMPARE(box("blkPay")->text(), payShown);
  QCOMPARE(box("blkRate")->text(), rateShown);
}

void NewDebtDialogTest::shownAgainAfterTheCallerRefusesReportsTheSameEntry() {
  // The caller's loop: show, read, refuse, show the same dialog again.
  QVERIFY(testkit::driveModal([this] { m_dialog->exec(); },
                              [this](QDialog&) {
                                enterAll(QStringLiteral("Car"), QStringLiteral("$1,500"),
                                         QStringLiteral("75"), QStringLiteral("18%"));
                              }));
  // First showing: 75 is reported as -75 and the payment box is left showing -75.
  QVERIFY(m_dialog->IsOK());
  const double balance = m_dialog->balance();
  const double payment = m_dialog->payment();
  const double rate = m_dialog->rate();
  QCOMPARE(payment, -75.0);

  // Second showing: Enter confirms at once, and -75 read back from the box stays -75 instead of
  // being negated again, so all values match the first report.
  QVERIFY(testkit::driveModal([this] { m_dialog->exec(); },
                              [](QDialog&) { testkit::pressEnter(); }));
  QVERIFY(m_dialog->IsOK());
  QCOMPARE(m_dialog->description(), QStringLiteral("Car"));
  QCOMPARE(m_dialog->balance(), balance);
  QCOMPARE(m_dialog->payment(), payment);
  QCOMPARE(m_dialog->rate(), rate);

  // Third showing, confirmed by clicking OK, still reports the same rate.
  QVERIFY(testkit::driveModal([this] { m_dialog->exec(); },
                              [this](QDialog&) { testkit::click(button("OKButton")); }));
  QVERIFY(m_dialog->IsOK());
  QCOMPARE(m_dialog->rate(), rate);
  // None of the three showings raised a message.
  QVERIFY(m_boxes.shown().isEmpty());
}

void NewDebtDialogTest::cancelEscapeAndCloseReportNoDebt() {
  // Three ways of leaving without OK: the Cancel button, Escape in the focused widget, and closing
  // the window.
  const std::function<void()> endings[] = {
      [this] { testkit::click(button("CancelButton")); },
      [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
      [this] { m_dialog->close(); },  // the title bar's close box
  };
  for (const auto& end : endings) {
    // A fresh dialog for each ending, so one ending cannot affect the next.
    m_dialog = std::make_unique<frmNewDebt>(m_regional, m_boxes);
    QVERIFY(testkit::driveModal([this] { m_dialog->exec(); },
                                [this](QDialog&) {
                                  enterAll(QStringLiteral("Car"), QStringLiteral("1000"),
                                           QStringLiteral("50"), QStringLiteral("18"));
                                }));
    // The first showing is confirmed so that IsOK starts true, proving the ending below turns it
    // off.
    QVERIFY(m_dialog->IsOK());
    // The ending is captured by reference; it lives through this loop pass.
    QVERIFY(testkit::driveModal([this] { m_dialog->exec(); }, [&](QDialog&) { end(); }));
    QVERIFY(!m_dialog->IsOK());
    // Leaving without OK does not clear what was entered: the balance box still holds $1,000.00.
    QCOMPARE(box("blkBalance")->text(), QStringLiteral("$1,000.00"));
  }
}

QTEST_MAIN(NewDebtDialogTest)
#include "new_debt_dialog_test.moc"
