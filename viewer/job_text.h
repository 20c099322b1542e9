// Texts in a job file are UTF-8 as the engine writes them; bytes that are not valid UTF-8 come
// from older writers and are read as Windows-1252.
#pragma once

#include <QString>
#include <string>

namespace vemo::viewer {

QString jobText(const std::string& bytes);

}  // namespace vemo::viewer
