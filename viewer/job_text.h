// Texts of a job file as Qt text, decoded exactly as the engine measured them.
#pragma once

#include <QString>
#include <string>

namespace vemo::viewer {

QString jobText(const std::string& bytes);

}  // namespace vemo::viewer
