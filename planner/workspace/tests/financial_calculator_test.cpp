/*
 * Checks the financial calculator window by driving it like a user: typing into its edit boxes,
 * moving focus away so a box is rewritten, and clicking the buttons that solve one field from the
 * others. init builds and shows a fresh window for every test, so no field text carries over
 * between tests. Message boxes go through a scripted recorder instead of real dialogs, so a test
 * can read which errors were raised. A failed computation is expected to raise one error and
 * change no field.
 */
#include "planner/workspace/financial_calculator.h"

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

using Entries = QList<std::pair<QString, QString>>;  // field name, text typed

class FinancialCalculatorTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

  void layoutAndStartingTexts();
  void leavingAFieldRewritesIt_data();
  void leavingAFieldRewritesIt();
  void computations_data();
  void computations();
  void failedComputationsLeaveEveryField_data();
  void failedComputationsLeaveEveryField();
  void computedRateGivesBackThePayment();
  void aSecondClickKeepsTheTextSelectedForTyping();
  void closeHidesAndKeepsTheValues();
  void regionalFormsOfTheUser();

 private:
  // Finds a box by object name below the window; the qPrintable buffer is a temporary that only
  // lives until this call returns.
  EditBox* field(const QString& name) const {
    return find<EditBox>(m_calc.get(), qPrintable(name));
  }
  QPushButton* button(const char* name) const { return find<QPushButton>(m_calc.get(), name); }
  // Types each pair in list order, so later entries are typed after earlier ones.
  void type(const Entries& entries);
  QStringList fieldTexts() const;

  // en_US forms are shared by every test except regionalFormsOfTheUser, which builds its own
  // window.
  Regional m_regional{"en_US"};
  // Records messages instead of showing them; init clears it so each test sees only its own boxes.
  testkit::ScriptedMessageBoxes m_boxes;
  // Owned by the test; resetting or reassigning it destroys the window.
  std::unique_ptr<frmCalc> m_calc;
};

// Same order as Command1 to Command5 and as the expected lists in layoutAndStartingTexts, so index
// i pairs a field with its button.
const QStringList kFields = {"blkPV", "blkPay", "blkRate", "blkMonths", "blkFV"};

// Clear the recorder before building the window, so nothing the new window shows is lost.
void FinancialCalculatorTest::init() {
  m_boxes.clear();
  m_calc = std::make_unique<frmCalc>(m_regional, m_boxes);
  QVERIFY(testkit::showActive(m_calc.get()));
}

void FinancialCalculatorTest::cleanup() {
  m_calc.reset();
}

void FinancialCalculatorTest::type(const Entries& entries) {
  // A failed QVERIFY returns from this helper only; the test is already marked failed, but the
  // caller keeps running.
  for (const auto& [name, text] : entries) QVERIFY(testkit::typeInto(field(name), text));
}

QStringList FinancialCalculatorTest::fieldTexts() const {
  QStringList texts;
  for (const QString& name : kFields) texts << field(name)->text();
  return texts;
}

void FinancialCalculatorTest::layoutAndStartingTexts() {
  QCOMPARE(m_calc->windowTitle(), QStringLiteral("Financial Calculator"));
  QCOMPARE(m_calc->size(), QSize(222, 225));
  // With no title-bar close button, the window is closed only through btnClose or Escape.
  QVERIFY(!m_calc->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QCOMPARE(fieldTexts(), QStringList({"$0.00", "$0.00", "0%", "0", "$0.00"}));
  const char* buttons[] = {"Command1", "Command2", "Command3", "Command4", "Command5"};
  const QStringList captions = {"&Present Value", "&Monthly Payment", "Annual &Rate (%)",
                                "&Number of Months", "&Future Value"};
  const int maxLengths[] = {16, 16, 10, 6, 16};
  for (int i = 0; i < 5; ++i) {
    // For i = 4 this gives 16 + 128 = 144; the close button sits one step lower, at 192.
    const int top = 16 + 32 * i;  // 240 twips apart from 480
    QCOMPARE(button(buttons[i])->text(), captions[i]);
    QCOMPARE(button(buttons[i])->geometry(), QRect(16, top, 97, 25));
    QCOMPARE(field(kFields[i])->geometry(), QRect(120, top, 81, 19));
    // Mask the alignment so only the horizontal part is compared, whatever the vertical flag is.
    QCOMPARE(field(kFields[i])->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(field(kFields[i])->maxLength(), maxLengths[i]);
  }
  QCOMPARE(button("btnClose")->text(), QStringLiteral("&Close"));
  QCOMPARE(button("btnClose")->geometry(), QRect(136, 192, 73, 25));
}

void FinancialCalculatorTest::leavingAFieldRewritesIt_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("amount plain") << "blkPV"
                                << "1000"
                                << "$1,000.00";
  // A bracketed amount is read as negative and shown with a leading minus.
  QTest::newRow("amount in brackets") << "blkPay"
                                      << "($88.85)"
                                      << "-$88.85";
  QTest::newRow("amount letters") << "blkFV"
                                  << "abc"
                                  << "$0.00";
  QTest::newRow("amount empty") << "blkPV"
                                << ""
                                << "$0.00";
  QTest::newRow("rate number") << "blkRate"
                               << "12"
                               << "12%";
  QTest::newRow("rate 7.25") << "blkRate"
                             << "7.25"
                             << "7.25%";
  // Rates keep at most three decimals, so 7.2549 becomes 7.255.
  QTest::newRow("rate 7.2549") << "blkRate"
                               << "7.2549"
                               << "7.255%";
  QTest::newRow("rate letters") << "blkRate"
                                << "abc"
                                << "0%";
  QTest::newRow("rate letters and percent") << "blkRate"
                                            << "abc%"
                                            << "0%";
  QTest::newRow("rate with percent kept") << "blkRate"
                                          << "12.5%"
                                          << "12.5%";
  QTest::newRow("months with a fraction") << "blkMonths"
                                          << "12.5"
                                          << "12.5";
  // Month counts keep at most two decimals, so 10.5886 becomes 10.59.
  QTest::newRow("months rounded") << "blkMonths"
                                  << "10.5886"
                                  << "10.59";
  QTest::newRow("months letters") << "blkMonths"
                                  << "ab"
                                  << "0";
}

void FinancialCalculatorTest::leavingAFieldRewritesIt() {
  QFETCH(QString, name);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QVERIFY(testkit::typeInto(field(name), typed));
  // Focus must go to a different field to make this one be left; blkPV moves to blkPay because it
  // cannot leave itself.
  QVERIFY(testkit::focusOn(field(name == "blkPV" ? "blkPay" : "blkPV")));
  QCOMPARE(field(name)->text(), shown);
}

void FinancialCalculatorTest::computations_data() {
  QTest::addColumn<Entries>("entries");
  QTest::addColumn<QString>("buttonName");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("shown");
  // One percent a month on 1000 for 12 months is expected as a payment of 88.85, shown with the
  // opposite sign to the amount borrowed.
  QTest::newRow("monthly payment")
      << Entries{{"blkPV", "1000"}, {"blkRate", "12"}, {"blkMonths", "12"}} << "Command2"
      << "blkPay"
      << "-$88.85";
  QTest::newRow("months") << Entries{{"blkPV", "1000"}, {"blkPay", "-100"}, {"blkRate", "12%"}}
                          << "Command4"
                          << "blkMonths"
                          << "10.59";
  QTest::newRow("rate") << Entries{{"blkPV", "1000"}, {"blkPay", "-100"}, {"blkMonths", "12"}}
                        << "Command3"
                        << "blkRate"
                        << "35.074%";
  QTest::newRow("future value") << Entries{{"blkPV", "0"},
                                           {"blkPay", "100"},
                                           {"blkRate", "10%"},
                                           {"blkMonths", "12"}}
                                << "Command5"
                                << "blkFV"
                                << "$1,256.56";
  QTest::newRow("present value") << Entries{{"blkPay", "-100"},
                                            {"blkRate", "12"},
                                            {"blkMonths", "12"}}
                                 << "Command1"
                                 << "blkPV"
                                 << "$1,125.51";
  // The month count is rounded before use: 12.5 gives 12, and with this 12% row gives the same
  // payment as 12 months.
  QTest::newRow("12.5 months count as 12")
      << Entries{{"blkPV", "1000"}, {"blkRate", "12"}, {"blkMonths", "12.5"}} << "Command2"
      << "blkPay"
      << "-$88.85";
  // At zero rate the payment is 1000 / 14 = 71.43, which shows 13.5 was rounded up to 14; with
  // 12.5 above going to 12, halves go to the even count.
  QTest::newRow("13.5 months count as 14")
      << Entries{{"blkPV", "1000"}, {"blkRate", "0"}, {"blkMonths", "13.5"}} << "Command2"
      << "blkPay"
      << "-$71.43";
  // The -5 already in the target field is not an input to its own computation.
  QTest::newRow("own field does not count")
      << Entries{{"blkPV", "1000"}, {"blkPay", "-5"}, {"blkRate", "12"}, {"blkMonths", "12"}}
      << "Command2"
      << "blkPay"
      << "-$88.85";
}

void FinancialCalculatorTest::computations() {
  QFETCH(Entries, entries);
  QFETCH(QString, buttonName);
  QFETCH(QString, target);
  QFETCH(QString, shown);
  type(entries);
  testkit::click(button(qPrintable(buttonName)));
  // A successful computation raises no message.
  QVERIFY(m_boxes.shown().isEmpty());
  QCOMPARE(field(target)->text(), shown);
  // Only the months row fits this test; its rate was typed as 12% and must still read 12% after
  // the click.
  if (target == "blkMonths" && entries.size() == 3)
    QCOMPARE(field("blkRate")->text(), QStringLiteral("12%"));
}

void FinancialCalculatorTest::failedComputationsLeaveEveryField_data() {
  QTest::addColumn<Entries>("entries");
  QTest::addColumn<QString>("buttonName");
  QTest::newRow("less paid back than borrowed")
      << Entries{{"blkPV", "1000"}, {"blkPay", "-80"}, {"blkRate", "7"}, {"blkMonths", "12"}}
      << "Command3";
  QTest::newRow("payment only covers the interest")
      << Entries{{"blkPV", "1000"}, {"blkPay", "-10"}, {"blkRate", "12%"}} << "Command4";
  // With only the present value typed, months stays 0, so the payment cannot be computed.
  QTest::newRow("no months") << Entries{{"blkPV", "1000"}} << "Command2";
  QTest::newRow("nothing borrowed, no rate solves it")
      << Entries{{"blkPV", "0"}, {"blkPay", "-100"}, {"blkMonths", "12"}} << "Command3";
  QTest::newRow("more months than the functions take")
      << Entries{{"blkPV", "1000"}, {"blkRate", "12"}, {"blkMonths", "40000"}} << "Command2";
}

void FinancialCalculatorTest::failedComputationsLeaveEveryField() {
  QFETCH(Entries, entries);
  QFETCH(QString, buttonName);
  type(entries);
  // Moving focus to Close makes every typed field be left and rewritten first, so the snapshot
  // holds the formatted texts and any change seen later comes from the click.
  QVERIFY(testkit::focusOn(button("btnClose")));
  const QStringList before = fieldTexts();
  testkit::click(button(qPrintable(buttonName)));
  // Expects exactly one box, matched on its text; the title is checked on its own below.
  QCOMPARE(m_boxes.shown(), QList<Message>({{.text = "Error in calculation"}}));
  QCOMPARE(m_boxes.shown()[0].title, QStringLiteral("Marlowen"));
  QCOMPARE(fieldTexts(), before);
}

void FinancialCalculatorTest::aSecondClickKeepsTheTextSelectedForTyping() {
  EditBox* pv = field("blkPV");
  QVERIFY(testkit::typeInto(pv, "80"));
  QVERIFY(testkit::focusOn(button("btnClose")));
  QCOMPARE(pv->text(), QStringLiteral("$80.00"));
  // Into the box, and once more into it: the text stays whole-selected, so typing replaces it.
  QTest::mouseClick(pv, Qt::LeftButton);
  QVERIFY(pv->hasFocus());
  // The second click must not turn the selection into a cursor position.
  QTest::mouseClick(pv, Qt::LeftButton);
  QCOMPARE(pv->selectedText(), QStringLiteral("$80.00"));
  QTest::keyClicks(pv, QStringLiteral("-150"));
  QVERIFY(testkit::focusOn(button("btnClose")));
  QCOMPARE(pv->text(), QStringLiteral("-$150.00"));
  // The same after the focus came by Tab; a further click places the cursor as usual.
  QVERIFY(testkit::focusOn(field("blkFV")));
  // Backtab from blkFV lands on blkMonths, which shows the tab order of the fields.
  QTest::keyClick(field("blkFV"), Qt::Key_Backtab);
  QVERIFY(field("blkMonths")->hasFocus());
  QTest::mouseClick(field("blkMonths"), Qt::LeftButton);
  QCOMPARE(field("blkMonths")->selectedText(), QStringLiteral("0"));
  // Once focus came by Tab, the first click keeps the selection and a later click clears it.
  QTest::mouseClick(field("blkMonths"), Qt::LeftButton);
  QVERIFY(!field("blkMonths")->hasSelectedText());
}

void FinancialCalculatorTest::computedRateGivesBackThePayment() {
  // The rate is solved from these three values and then used to solve the payment again.
  type({{"blkPV", "1000"}, {"blkPay", "-100"}, {"blkMonths", "12"}});
  testkit::click(button("Command3"));
  QCOMPARE(field("blkRate")->text(), QStringLiteral("35.074%"));
  // The payment is computed from the rate as shown, rounded to three decimals, so it is only close
  // to -100.
  testkit::click(button("Command2"));
  const std::optional<double> payment =
      m_regional.readNumber(field("blkPay")->text().toStdString());
  QVERIFY(payment);
  // Allows a one-cent difference and prints the shown text if the check fails.
  QVERIFY2(std::abs(*payment + 100) <= 0.01, qPrintable(field("blkPay")->text()));
}

void FinancialCalculatorTest::closeHidesAndKeepsTheValues() {
  type({{"blkPV", "1000"}, {"blkRate", "12"}, {"blkMonths", "12"}});
  testkit::click(button("Command2"));
  const QStringList shown = fieldTexts();
  // Close only hides the window; the object still lives in m_calc, so showing it again must bring
  // back the same texts.
  testkit::click(button("btnClose"));
  QVERIFY(!m_calc->isVisible());
  QVERIFY(testkit::showActive(m_calc.get()));
  QCOMPARE(fieldTexts(), shown);
  // Escape is Close from the keyboard.
  QTest::keyClick(field("blkPV"), Qt::Key_Escape);
  QVERIFY(!m_calc->isVisible());
  QVERIFY(testkit::showActive(m_calc.get()));
  QCOMPARE(fieldTexts(), shown);
}

// Amounts, rates and month counts are written and read in the user's own forms.
void FinancialCalculatorTest::regionalFormsOfTheUser() {
  // Replaces the shared window with one that uses German forms; the assignment destroys the
  // earlier window.
  m_calc = std::make_unique<frmCalc>(Regional("de_DE"), m_boxes);
  QVERIFY(testkit::showActive(m_calc.get()));
  QCOMPARE(field("blkPV")->text(), QString::fromUtf8("0,00\u00a0\u20ac"));
  // In these forms the dot groups thousands and the comma marks decimals, so 1.000 is one thousand
  // and 12,5 is twelve and a half.
  type({{"blkPV", "1.000"}, {"blkRate", "7,2549"}, {"blkMonths", "12,5"}});
  testkit::click(button("Command2"));
  QVERIFY(m_boxes.shown().isEmpty());
  QCOMPARE(field("blkPV")->text(), QString::fromUtf8("1.000,00\u00a0\u20ac"));
  // The rate is still cut to three decimals, written with a decimal comma.
  QCOMPARE(field("blkRate")->text(), QStringLiteral("7,255%"));
  QCOMPARE(field("blkMonths")->text(), QStringLiteral("12,5"));
  QCOMPARE(field("blkPay")->text(), QString::fromUtf8("-86,64\u00a0\u20ac"));
}

// Creates the Qt application and runs every private slot in order, calling init before each one
// and cleanup after it.
QTEST_MAIN(FinancialCalculatorTest)
#include "financial_calculator_test.moc"
