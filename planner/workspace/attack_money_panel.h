#pragma once

#include <QObject>
#include <QString>
#include <array>

class QLabel;

namespace torvane {

class Cdyninfo;
class Cinfo;
class Regional;

namespace controls {
class EditBox;
class VScrollBar;
}  // namespace controls

// What the user typed in an Attack Money row, for the payment it was typed for.
struct AttackMoneyEntry {
  controls::EditBox* box;  // the box still showing this payment, or null once the rows moved on
  QString typed;
  QString onEntry;  // what the box showed for this payment when the user came in
  int payment;
};

// One plan's page of the Extra Money panel: its Initial Attack Money and growth boxes, and five
// rows onto the planned Attack Money, a payment number and its amount a row, scrolled by the bar
// beside them. It keeps what each box showed when the user came in, and which payment a typed
// amount belongs to, also when the rows move under the box; what an entry changes in the plan is
// for its listeners.
class AttackMoneyPanel : public QObject {
  Q_OBJECT
 public:
  // Lays out the controls of plan 1 or 2 on its tab page.
  AttackMoneyPanel(QWidget* page, int plan, const Regional& regional);

  bool isPlanOne() const { return m_planOne; }
  controls::EditBox* base() const { return m_base; }
  controls::EditBox* growth() const { return m_growth; }

  // The plan's Initial Attack Money and growth as the plan record holds them.
  void showSettings(const Cinfo& info);
  // A timeline of `last` payments was built: the bar's range follows; the first build of the
  // plan starts the rows at payment 1.
  void setTimelineLength(int last);
  // Fills the rows from the built plan; `current` is the payment on view, `last` the timeline's
  // end. While the page is being rebuilt the rows show the new plan even under a box being
  // typed in.
  void showRows(const Cinfo& info, const Cdyninfo& dyn, int current, int last, bool rebuilding);
  // Rows without figures.
  void clearRows();
  // Scrolls so that `payment` is in the top row, as far as the bar goes. A rebuild moves the
  // rows without storing what was typed in them.
  void follow(int payment, bool rebuilding);
  // The page was rebuilt under a box the user is in: what it shows now is what leaving it
  // compares with, or leaving would store the old figure as a change.
  void keepEntryTexts();

 signals:
  // The Initial Attack Money or the growth box was left, or Enter pressed in it.
  void baseEntered(const QString& onEntry);
  void growthEntered(const QString& onEntry);
  // A row was left or Enter pressed in it; also, once the rows have moved on, for an amount
  // typed for a payment that scrolled away from under the box.
  void rowEntered(const AttackMoneyEntry& entry);
  // The rows now start at another payment.
  void scrolled();

 private:
  void connectEntries();
  void rowLeft(int row);
  int focusedRow() const;
  void leaveMovingRow(int first);

  const Regional& m_regional;
  bool m_planOne;
  QWidget* m_page;
  controls::EditBox* m_base;
  controls::EditBox* m_growth;
  std::array<QLabel*, 5> m_pmt{};
  std::array<controls::EditBox*, 5> m_fm{};
  controls::VScrollBar* m_scroll;
  int m_firstShown = 0;       // payment number in the top row; 0 until the plan was first built
  bool m_rebuilding = false;  // the page is moving the rows to a new plan
  QString m_baseOnEntry;
  QString m_growthOnEntry;
  QString m_fmOnEntry;
  // The payment whose figure m_fmOnEntry is: the rows may scroll under a box that has the focus.
  int m_fmPayment = 0;
};

}  // namespace torvane
