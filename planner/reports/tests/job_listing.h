// A job file as readable text, one record a line, for comparing reports with stored listings.
#pragma once

#include <string>

namespace torvane {

// The document's title, units, orientation and hand-over fields, then every page's records in
// drawing order. Coordinates are written as the shortest text that reads back as the same
// single-precision number. The date after "Report Date: " is masked. Throws std::runtime_error
// with the reader's message when the file is refused.
std::string listJobFile(const std::string& path);

// Compares listing with the stored file reference/NAME.txt; on a difference the failure shows a
// unified diff. With TORVANE_UPDATE_REFERENCES=1 in the environment the stored file is written
// instead.
void expectMatchesReference(const std::string& listing, const std::string& name);

}  // namespace torvane
