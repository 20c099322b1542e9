#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QPushButton;

namespace torvane {

class Cinfo;
class Regional;
struct AttackMoneyEntry;

namespace controls {
class ChildWindow;
class EditBox;
class MessageBoxService;
}  // namespace controls

// What the user's entries on the debt page change in the plan: the checks and messages of each
// command and box, and how Enter walks the Debt Information boxes. An accepted change goes to
// `apply`, which makes it in the plan record and shows the plan that results.
class DebtEditRules : public QObject {
  Q_OBJECT
 public:
  // Makes `edit`, a change of the plan record, and shows the new plan. False when the engine
  // refused the plan: the change is undone then, and said. `edit` lives for the call only.
  using Apply = std::function<bool(const std::function<void()>& edit)>;

  // The Debt Information tab, whose boxes the rules read and put right.
  struct DebtBoxes {
    controls::EditBox* name;
    controls::EditBox* balance;
    controls::EditBox* pay;
    controls::EditBox* rate;
    QPushButton* change;
    QPushButton* nextDebt;  // the hidden catcher Enter presses in the first three boxes
  };

  // `window` is the page: its default button moves with the focus, and messages show over it.
  DebtEditRules(controls::ChildWindow& window, const Regional& regional,
                controls::MessageBoxService& boxes, const DebtBoxes& debt, Apply apply);

  // The payment log beside the plan, whose payments follow a debt that is renamed.
  void setPaymentLog(const std::filesystem::path& file) { m_paymentLog = file; }

  // Change, Delete and Add New Debt, for the debt at plan-record position `debt`.
  void changeDebt(Cinfo& info, int16_t debt);
  void deleteDebt(Cinfo& info, int16_t debt);
  void addNewDebt(Cinfo& info);
  // Take Home Pay: written back in whole currency units; nothing is recomputed.
  void takeHomePay(Cinfo& info, controls::EditBox* income);
  // The Initial Attack Money, growth and Attack Money row entries of plan 1 or 2.
  void baseEntered(Cinfo& info, controls::EditBox* base, const QString& onEntry, bool planOne);
  void growthEntered(Cinfo& info, controls::EditBox* growth, const QString& onEntry, bool planOne);
  void attackMoneyEntered(Cinfo& info, const AttackMoneyEntry& entry, bool planOne);

 signals:
  // A debt's recorded payments took its new name in the log; the plan's save keeps that, a
  // discard moves them back.
  void paymentsRenamed(const QString& from, const QString& to);

 private:
  void nextDebtBox();
  std::optional<double> number(const QString& text) const;
  bool neverPaidOff(double balance, double payment, double rate) const;
  // Moves a renamed debt's recorded payments to its new name, asking first: how many moved, or
  // empty when the user said no or they could not be moved (the debt keeps its name then).
  std::optional<int> renamePayments(const std::string& from, const std::string& to);

  controls::ChildWindow& m_window;
  const Regional& m_regional;
  controls::MessageBoxService& m_boxes;
  DebtBoxes m_debt;
  Apply m_apply;
  std::filesystem::path m_paymentLog;
  int m_enterStep = -1;
};

}  // namespace torvane
