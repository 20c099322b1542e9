#pragma once

#include <QLockFile>
#include <QString>

namespace torvane {

// Tells whether another copy of the planner is running, through a lock file that lives as long
// as the copy holding it. A lock left by a copy that crashed is taken over.
class SingleInstance {
 public:
  // The lock in the user's runtime folder.
  SingleInstance();
  explicit SingleInstance(const QString& lockPath);

  // True when this copy now holds the lock; false while another running copy holds it.
  bool acquire();

 private:
  QLockFile m_lock;
};

}  // namespace torvane
