#pragma once

#include <QString>

namespace torvane {

// The per-user settings the planner keeps: organisation and application "Marlowen", group
// "Setting", text values.
namespace settings {

inline const QString kLegal = QStringLiteral("legal");
inline const QString kTutor = QStringLiteral("tutor");

// The stored text, or "0" when the key was never written.
QString read(const QString& key);
void write(const QString& key, const QString& value);

}  // namespace settings

}  // namespace torvane
