#pragma once

#include "planner/controls/form.h"
#include "planner/regional/regional.h"

namespace torvane {

namespace controls {
class EditBox;
class MessageBoxService;
}  // namespace controls

// A small loan calculator: five values of a monthly level-payment loan, each with a button that
// computes it from the other four. Close only hides it, so the values stay for the whole run.
class frmCalc : public controls::Form {
  Q_OBJECT
 public:
  frmCalc(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent = nullptr);

 private:
  enum Code { PresentValue = 1, Payment, AnnualRate, Months, FutureValue };

  controls::EditBox* addRow(Code code, const char* buttonName, const QString& caption,
                            const char* fieldName, int top, int maxLength);
  void compute(Code code);
  double amount(const controls::EditBox* field) const;

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  controls::EditBox* m_pv;
  controls::EditBox* m_pay;
  controls::EditBox* m_rate;
  controls::EditBox* m_months;
  controls::EditBox* m_fv;
};

}  // namespace torvane
