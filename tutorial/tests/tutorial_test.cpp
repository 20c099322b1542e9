/*
 * Qt Test cases for the tutorial. One checks the figures computeExample takes from the planner
 * engine. The other shows a TutorialWindow, finds its Back and Next buttons by object name and
 * clicks through every page. It then checks that the rolling page shows the last debt's snowball
 * months.
 */
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "tutorial/tutorial_window.h"
#include "tutorial/worked_example.h"

class TutorialTest : public QObject {
  Q_OBJECT
 private slots:
  void exampleIsOrderedAndTheSnowballIsFaster();
  void pagesAreWalkedWithBackAndNext();
};

void TutorialTest::exampleIsOrderedAndTheSnowballIsFaster() {
  const WorkedExample example = computeExample();
  QCOMPARE(example.debts.size(), size_t(3));
  QCOMPARE(example.debts.front().name, QStringLiteral("Store card"));
  for (size_t i = 0; i < example.debts.size(); ++i) {
    const ExampleDebt& debt = example.debts[i];
    // Each debt must clear sooner with the snowball than at its minimum payment; the debt's name
    // is the failure message.
    QVERIFY2(debt.snowballMonths < debt.minimumMonths, qPrintable(debt.name));
    // The list is in payoff order, so the months at minimum never fall from one debt to the next.
    if (i > 0) QVERIFY(debt.minimumMonths >= example.debts[i - 1].minimumMonths);
  }
  QVERIFY(example.interestSaved > 0);
}

void TutorialTest::pagesAreWalkedWithBackAndNext() {
  TutorialWindow window;
  window.show();
  QVERIFY(!window.windowIcon().isNull());  // the planner's picture, in the task bar too
  auto* back = window.findChild<QPushButton*>("back");
  auto* next = window.findChild<QPushButton*>("next");
  QVERIFY(!back->isEnabled());
  for (int page = 1; page < window.pageCount(); ++page) {
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window.currentPage(), page);
  }
  QVERIFY(!next->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  // After reaching the last page, one Back lands on the page before it.
  QCOMPARE(window.currentPage(), window.pageCount() - 2);
  // The example's figures reached the page that rolls the snowball.
  const auto* roll = window.findChild<QStackedWidget*>()->widget(3);
  const QString text = static_cast<const QLabel*>(roll)->text();
  QVERIFY(text.contains(QString::number(computeExample().debts.back().snowballMonths)));
}

QTEST_MAIN(TutorialTest)
#include "tutorial_test.moc"
