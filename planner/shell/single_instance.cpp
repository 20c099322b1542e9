#include "planner/shell/single_instance.h"

#include <QDir>
#include <QStandardPaths>

namespace torvane {

SingleInstance::SingleInstance()
    : SingleInstance(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                         .filePath(QStringLiteral("torvane.lock"))) {}

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath) {
  // Never stale by age: a copy may run for days. A dead holder is still detected by its process.
  m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire() {
  return m_lock.tryLock(0);
}

}  // namespace torvane
