/*
 * Checks that DebtEditRules changes the plan record only inside the edit callback it is given.
 * Each case sets up boxes and calls one rule on a shared Cinfo. The callback counts its calls and
 * notes whether the record was untouched before the edit ran and updated after it. It then marks
 * the record saved, so any write made outside an edit still shows as IsUpdated once the case ends.
 * Cases that change nothing must never open an edit.
 */
#include "planner/workspace/debt_edit_rules.h"

#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>

#include "planner/controls/edit_box.h"
#include "planner/controls/form.h"
#include "planner/controls/testkit/scripted_message_boxes.h"
#include "planner/core/plan_record.h"
#include "planner/regional/regional.h"
#include "planner/workspace/attack_money_panel.h"

using namespace torvane;

using controls::EditBox;
using namespace std::chrono;

// The rules hand every change to the page as one edit, so a plan the engine refuses can be put
// back whole: nothing may reach the plan record outside that edit.
class DebtEditRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void thePlanChangesOnlyInsideTheEdit();
};

void DebtEditRulesTest::thePlanChangesOnlyInsideTheEdit() {
  const Regional regional("en_US");
  testkit::ScriptedMessageBoxes boxes;
  controls::ChildWindow window;
  auto* name = new EditBox(&window);
  auto* balance = new EditBox(&window);
  auto* pay = new EditBox(&window);
  auto* rate = new EditBox(&window);
  auto* entry = new EditBox(&window);
  Cinfo info;
  // What each edit found and left: the plan as it was before it ran, changed after it.
  int edits = 0;
  bool untouchedBefore = false;
  bool changedInside = false;
  // For each edit the callback counts the call, runs the edit between two IsUpdated readings, and
  // marks the record saved.
  DebtEditRules rules(
      window, regional, boxes,
      {name, balance, pay, rate, new QPushButton(&window), new QPushButton(&window)},
      [&](const std::function<void()>& edit) {
        ++edits;
        untouchedBefore = !info.IsUpdated();
        edit();
        changedInside = info.IsUpdated();
        info.MarkSaved();
        return true;
      });

  info.SetStartDate(2027y / September / 1d);
  info.AddDebt("Visa", 1000, -100, 0.18);
  info.AddDebt("Car", 2400, -200, 0.05);
  info.SetFMbase(100, true);
  info.AddFM(2, 75, true, true);

  // Fills the four debt boxes with the same payable figures each time. The two Change cases differ
  // only in the description, so the empty one shows that the description check ends before any
  // edit opens.
  const auto typeDebt = [&](const char* description) {
    name->setText(QString::fromLatin1(description));
    balance->setText(QStringLiteral("900"));
    pay->setText(QStringLiteral("120"));
    rate->setText(QStringLiteral("17"));
  };
  const QString base = QStringLiteral("$100.00");
  const struct {
    const char* entry;
    std::function<void()> act;
    bool changes;
  } cases[] = {
      {"Change",
       [&] {
         typeDebt("Visa card");
         rules.changeDebt(info, 0);
       },
       true},
      {"Change without a description",
       [&] {
         typeDebt("");
         rules.changeDebt(info, 0);
       },
       false},
      {"Delete, answered Yes",
       [&] {
         boxes.answerNext(controls::Answer::Yes);
         rules.deleteDebt(info, 1);
       },
       true},
      {"Initial Attack Money typed anew",
       [&] {
         entry->setText(QStringLiteral("250"));
         rules.baseEntered(info, entry, base, true);
       },
       true},
      {"Initial Attack Money left as it was",
       [&] {
         // Text equal to what the box already showed counts as no change, so no edit is opened.
         entry->setText(base);
         rules.baseEntered(info, entry, base, true);
       },
       false},
      {"Plan 1 growth with its sign",
       [&] {
         entry->setText(QStringLiteral("6%"));
         rules.growthEntered(info, entry, QStringLiteral("0.00%"), true);
       },
       true},
      {"Plan 2 growth with a sign, discarded",
       [&] {
         // Plan 2 throws away a growth typed with a percent sign, where Plan 1 takes it. The same
         // text therefore opens an edit in one case and not the other.
         entry->setText(QStringLiteral("6%"));
         rules.growthEntered(info, entry, QStringLiteral("0.00%"), false);
       },
       false},
      {"Attack Money row typed",
       [&] {
         rules.attackMoneyEntered(info, {entry, "-50", base, 5}, true);
       },
       true},
      {"Attack Money typed before the rows moved on",
       [&] {
         rules.attackMoneyEntered(info, {nullptr, "40", base, 6}, false);
       },
       true},
      {"Attack Money override cleared",
       [&] {
         rules.attackMoneyEntered(info, {entry, "", "$75.00", 3}, true);
       },
       true},
      {"Attack Money row left as it was",
       [&] {
         rules.attackMoneyEntered(info, {entry, base, base, 4}, true);
       },
       false},
  };
  // Each case starts from zero edits and a saved record. Because the callback also marks the
  // record saved at its end, an IsUpdated flag after the action can only come from a write outside
  // the edit.
  for (const auto& c : cases) {
    edits = 0;
    info.MarkSaved();
    c.act();
    QVERIFY2(!info.IsUpdated(), c.entry);  // nothing written after the edit either
    QVERIFY2(edits == (c.changes ? 1 : 0), c.entry);
    // Cases that open no edit leave the before and after flags from an earlier case, so they are
    // not checked.
    if (!c.changes) continue;
    QVERIFY2(untouchedBefore, c.entry);
    QVERIFY2(changedInside, c.entry);
  }
}

QTEST_MAIN(DebtEditRulesTest)
#include "debt_edit_rules_test.moc"
