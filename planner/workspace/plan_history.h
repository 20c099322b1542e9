#pragma once

#include <QObject>
#include <QString>

#include "planner/core/plan_record.h"

class QUndoStack;

namespace torvane {

// What changed from one plan to the next, named for the Edit menu: "Change Visa's balance",
// "Add Car", "Delete Visa", "Move Visa", "Change take-home pay"... "Change the plan" when more
// than one thing changed. Empty when nothing did (the password is not counted).
QString describePlanChange(const Cinfo& before, const Cinfo& after);

// The same plan in every figure the user edits (the password and the saved mark aside).
bool samePlan(const Cinfo& a, const Cinfo& b);

// Undo and redo for the plan record: each change is kept as the plan before and after it, named
// after what changed. Windows change the record directly; the history compares it with the last
// state it knows whenever record() is called (after every change the windows report) and keeps
// any difference as one change. The password is left out: undo never sets or removes it.
class PlanHistory : public QObject {
  Q_OBJECT
 public:
  // Every change comes from the user's keys or clicks, so the history looks at the plan after
  // each key and mouse button is let go: a change is kept before anything can be undone.
  explicit PlanHistory(Cinfo& info, QObject* parent = nullptr);
  ~PlanHistory() override;

  QUndoStack* stack() const { return m_stack; }

  // The plan as it is now starts a new history (a plan loaded or restored).
  void reset();
  // Keeps what changed since the last known state as one change, named `name` or after the
  // change itself. Nothing happens when nothing changed.
  void record(const QString& name = {});
  // The plan as it is now is what the plan file holds: undoing or redoing back to it clears the
  // record's changed mark.
  void saved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // Undo or redo put another plan in the record: the windows show it again.
  void planReplaced();

 private:
  friend class PlanChange;
  void put(const Cinfo& plan);

  Cinfo& m_info;
  Cinfo m_known;
  QUndoStack* m_stack;
};

}  // namespace torvane
