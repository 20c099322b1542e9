#pragma once

#include <QPointer>
#include <filesystem>
#include <string>

#include "planner/controls/form.h"
#include "planner/regional/regional.h"

class QPushButton;
class QTabWidget;

namespace torvane {

class Cinfo;

namespace controls {
class EditBox;
class Grid;
class MessageBoxService;
class MonthPicker;
}  // namespace controls

// The first-run wizard: start month, take-home pay with the Attack Money and its growth, and
// the list of debts. Complete calls InterviewAction on the window given to SetParent, which then
// has BuildInfo write the answers into the plan record and save it.
class frmInterview : public controls::ChildWindow {
  Q_OBJECT
 public:
  frmInterview(const Regional& regional, controls::MessageBoxService& boxes,
               QWidget* parent = nullptr);

  // The window whose InterviewAction Complete calls by name.
  void SetParent(QObject* parentWindow);
  bool IsComplete() const { return m_isComplete; }
  // Writes the answers into `CurBudget` in place of its placeholder debt and saves it under
  // `FileName`. False, with the reason, when the plan could not be saved.
  bool BuildInfo(const std::filesystem::path& FileName, Cinfo& CurBudget,
                 std::string* why = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum Tab { Introduction, StartDate, ExtraMoney, ListDebts, Finished };

  QWidget* addPage(const QString& caption, const QString& heading);
  void createIntroduction();
  void createStartDate();
  void createExtraMoney();
  void createListDebts();
  void createFinished();
  void connectExtraMoney();

  void activated();
  void tabChanged(int tab);
  void nextBox();
  void addDebt();
  void deleteDebt();
  void complete();
  double number(const QString& text) const;

  Regional m_regional;
  controls::MessageBoxService& m_boxes;
  QPointer<QObject> m_parentWindow;
  bool m_isComplete = false;
  bool m_firstRowEmpty = true;
  int m_focusStep = 0;  // the Step 2 box that had the focus last: income, attack money, growth
  bool m_watchingActivation = false;

  QTabWidget* m_tabs;
  QPushButton* m_prev;
  QPushButton* m_next;
  QPushButton* m_noBeep;
  controls::MonthPicker* m_start;
  controls::EditBox* m_income;
  controls::EditBox* m_fm;
  controls::EditBox* m_growth;
  controls::Grid* m_debts;
  QPushButton* m_add;
  QPushButton* m_delete;
  QPushButton* m_complete;
};

}  // namespace torvane
