// Texts of a job file as Qt text, decoded exactly as the engine measured them.
#pragma once

#include <QString>
#include <string>

namespace vemo::jobfile {
struct JobHeader;
}

namespace vemo::viewer {

QString jobText(const std::string& bytes);
// The document's title, as its header holds it.
QString jobTitle(const jobfile::JobHeader& header);

}  // namespace vemo::viewer
