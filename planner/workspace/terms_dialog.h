#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "planner/controls/form.h"
#include "planner/core/debt_terms.h"
#include "planner/regional/regional.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTableWidget;

namespace torvane {

namespace controls {
class EditBox;
class MessageBoxService;
}  // namespace controls

// The modal dialog for one debt's terms: a promotional rate (deferred or not), rate changes
// from given months on, a minimum that is a share of the balance with a floor, and the due day.
// OK reads and checks every value and names the first one that is wrong; the dialog stays open
// then. Months are typed as YYYY-MM, rates and the share in per cent.
class TermsDialog : public controls::Form {
  Q_OBJECT
 public:
  // The debt's start-month minimum under the terms on show, for the note beside the
  // percentage minimum; nothing when it cannot be said (no readable balance yet).
  using StartMinimumOf = std::function<std::optional<double>(const DebtTerms&)>;

  TermsDialog(const Regional& regional, controls::MessageBoxService& boxes, const QString& debt,
              std::chrono::year_month start, const DebtTerms& terms, StartMinimumOf startMinimum,
              QWidget* parent = nullptr);

  bool IsOK() const { return m_isOK; }
  // The terms as accepted by OK.
  const DebtTerms& terms() const { return m_terms; }

  void reject() override;

 private:
  struct Complaint {
    QString text;
    QWidget* where;
    int row = -1;  // the table row, for a rate change
    int col = -1;
  };
  QGroupBox* createPromotion();
  QGroupBox* createRateChanges();
  QGroupBox* createMinimum();
  void showTerms(const DebtTerms& terms);
  void addRateRow(const QString& from, const QString& rate);
  void updateMinimumNote();
  // The terms on show, or what is wrong with them.
  std::optional<DebtTerms> readTerms(Complaint& complaint) const;
  std::optional<Complaint> checkedComplaint(const DebtTerms& terms) const;
  void confirm();

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  std::chrono::year_month m_start;
  StartMinimumOf m_startMinimum;
  QGroupBox* m_promo;
  controls::EditBox* m_promoUntil;
  controls::EditBox* m_promoRate;
  QCheckBox* m_deferred;
  QTableWidget* m_rates;
  QPushButton* m_addRate;
  QPushButton* m_removeRate;
  QGroupBox* m_minimum;
  controls::EditBox* m_percent;
  controls::EditBox* m_floor;
  QCheckBox* m_plusInterest;
  QLabel* m_minimumNote;
  controls::EditBox* m_dueDay;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  bool m_isOK = false;
  DebtTerms m_terms;
};

// A month typed as YYYY-MM (or M/YYYY, as the start date shows it).
std::optional<std::chrono::year_month> ReadMonth(const QString& text);

}  // namespace torvane
