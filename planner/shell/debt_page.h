#pragma once

#include "planner/controls/form.h"

class Cinfo;
class Cdyninfo;
class QLabel;

// Stands in for the debt page until it joins the program: lists the plan's debts and the month
// they are paid off under Plan 1. The main window uses only what the real page offers.
class PlaceholderDebtPage : public controls::ChildWindow {
  Q_OBJECT
 public:
  explicit PlaceholderDebtPage(QWidget* parent = nullptr);

  void SetInfo(Cinfo& info, Cdyninfo& dyn);
  void BuildDebtPage();
  // True while Plan 1 is on view.
  bool GetPlan() const { return true; }

 private:
  Cinfo* m_info = nullptr;
  Cdyninfo* m_dyn = nullptr;
  QLabel* m_text;
};

using DebtPage = PlaceholderDebtPage;
