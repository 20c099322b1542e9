/*
 * Keeps per-user text settings through QSettings under the "Setting/" group, opening a fresh store
 * on each call.
 */
#include "planner/shell/settings.h"

#include <QSettings>

namespace torvane::settings {

namespace {
QSettings store() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marlowen"),
                   QStringLiteral("Marlowen"));
}
QString inGroup(const QString& key) {
  return QStringLiteral("Setting/") + key;
}
}  // namespace

QString read(const QString& key) {
  return store().value(inGroup(key), QStringLiteral("0")).toString();
}

void write(const QString& key, const QString& value) {
  QSettings s = store();
  s.setValue(inGroup(key), value);
  // sync() writes the value out at once.
  s.sync();
}

}  // namespace torvane::settings
