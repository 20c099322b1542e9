#pragma once

#include <string>
#include <vector>

#include "planner/controls/form.h"
#include "planner/regional/regional.h"
#include "planner/storage/backups.h"

class QLabel;
class QTreeWidget;

namespace torvane {

namespace controls {
class MessageBoxService;
}

// File > Restore from Backup...: the backups, newest first, with when each was kept and what it
// holds. Restore asks first; the dialog is accepted only when the user agreed, and chosen() then
// names the backup. The owner does the restoring.
class frmRestore : public controls::Form {
  Q_OBJECT
 public:
  frmRestore(std::vector<BackupSummary> backups, const Regional& regional,
             controls::MessageBoxService& boxes, bool unsavedChanges, QWidget* parent = nullptr);

  std::string chosen() const { return m_chosen; }
  QTreeWidget* list() const { return m_list; }

 private:
  void restoreChosen();
  void selectionChanged();

  std::vector<BackupSummary> m_backups;
  controls::MessageBoxService& m_boxes;
  bool m_unsaved;
  QTreeWidget* m_list;
  QPushButton* m_restore;
  std::string m_chosen;
};

// When a backup was kept, in the local time and the user's date format.
QString backupTime(const BackupSummary& backup);

}  // namespace torvane
