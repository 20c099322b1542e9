#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "planner/controls/form.h"
#include "planner/core/debt_terms.h"
#include "planner/regional/regional.h"

class QPushButton;

namespace torvane {

namespace controls {
class EditBox;
class MessageBoxService;
}  // namespace controls

// The modal dialog in which the user enters one new debt. The caller shows it with exec() and
// then reads IsOK(); when true, the entry below. A caller that refuses the entry may show the
// same dialog again: the boxes keep their texts between showings.
class frmNewDebt : public controls::Form {
  Q_OBJECT
 public:
  frmNewDebt(const Regional& regional, controls::MessageBoxService& boxes,
             QWidget* parent = nullptr);

  // Says which descriptions the plan holds already; the dialog refuses them.
  void setNameTaken(std::function<bool(const QString&)> taken) { m_nameTaken = std::move(taken); }
  // Why a description the plan holds already is refused.
  static QString nameTakenText(const QString& name);

  bool IsOK() const { return m_isOK; }
  QString description() const;
  double balance() const;
  // Zero or negative: money paid out.
  double payment() const;
  // Annual rate as a fraction: 18 % is 0.18.
  double rate() const { return m_rate; }

  // Shows the Terms... button, for a plan that starts in `start`. Without it the debt has none.
  void enableTerms(std::chrono::year_month start);
  // The terms entered through Terms... (empty when none).
  const DebtTerms& terms() const { return m_terms; }

  // Cancel, Escape and the close box all end the entry without a debt.
  void reject() override;

 private:
  void createControls();
  void nextBlock();
  void confirm();
  // Checks the entry in order, readying the payment and rate boxes on the way; answers the
  // first complaint, or nothing when the entry is good.
  std::optional<QString> checkEntry();
  void editTerms();
  // With a percentage minimum the payment box shows the start month's minimum.
  void showStartMinimum();

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  controls::EditBox* m_name;
  controls::EditBox* m_balance;
  controls::EditBox* m_pay;
  controls::EditBox* m_rateBox;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QPushButton* m_nextBlock;
  QPushButton* m_termsButton;
  std::chrono::year_month m_start{};
  DebtTerms m_terms;
  std::function<bool(const QString&)> m_nameTaken;
  bool m_isOK = false;
  int m_focusStep = 0;  // the box that had the focus last: 0 name, 1 balance, 2 payment
  double m_rate = 0;
};

}  // namespace torvane
