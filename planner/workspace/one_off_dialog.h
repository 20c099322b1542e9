#pragma once

#include <chrono>
#include <vector>

#include "planner/controls/form.h"
#include "planner/core/debt_terms.h"
#include "planner/regional/regional.h"

class QTableWidget;

namespace torvane {

namespace controls {
class MessageBoxService;
}  // namespace controls

// The modal table of one-off payments: a month (YYYY-MM) and an amount a row, each added to
// that month's Attack Money in both plans. OK reads and checks every row and names the first
// value that is wrong; the dialog stays open then.
class OneOffDialog : public controls::Form {
  Q_OBJECT
 public:
  OneOffDialog(const Regional& regional, controls::MessageBoxService& boxes,
               std::chrono::year_month start, const std::vector<OneOffPayment>& payments,
               QWidget* parent = nullptr);

  bool IsOK() const { return m_isOK; }
  // The payments as accepted by OK, in the order of the table.
  const std::vector<OneOffPayment>& payments() const { return m_payments; }

  void reject() override;

 private:
  void addRow(const QString& month, const QString& amount);
  void confirm();
  void complain(const QString& text, int row, int col);

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  std::chrono::year_month m_start;
  QTableWidget* m_table;
  QPushButton* m_remove;
  bool m_isOK = false;
  std::vector<OneOffPayment> m_payments;
};

}  // namespace torvane
