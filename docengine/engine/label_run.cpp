#include "docengine/engine/label_run.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "docengine/engine/viewer_launch.h"
#include "docengine/include/vemo32.h"
#include "docengine/platform/folders.h"
#include "docengine/platform/profile_file.h"

namespace vemo::engine {

namespace {

// A number as settings files hold it: the leading decimal number of the text, 0 when there is
// none (so "2.5in" reads 2.5 and "abc" reads 0).
double leadingNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return end == start ? 0 : value;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string labelTemplatePath(const std::string& file, const std::string& templateName) {
  if (file.find('/') != std::string::npos) return file;
  const std::string profile = platform::systemProfilePath();
  std::string own = profile.substr(0, profile.rfind('/') + 1) + file;
  std::string shipped = vemo::platform::libraryFolder() + file;
  // The user's file adds to the shipped one: a template it lacks comes from there.
  if (isRegularFile(own) &&
      (platform::profileHasSection(own, templateName) ||
       !platform::profileHasSection(shipped, templateName)))
    return own;
  return shipped;
}

int16_t loadLabelTemplate(const std::string& path, const std::string& name, LabelTemplate& t) {
  if (!isRegularFile(path)) return VP_LABEL_NO_FILE;
  struct Key {
    const char* key;
    double minimum;  // 0 = not checked
    int16_t code;
    double* value;
  };
  double cols = 0, rows = 0, lines = 0;
  const Key keys[] = {
      {"pageheight", 0.1, VP_LABEL_PAGE_HEIGHT, &t.pageHeight},
      {"pagewidth", 0.1, VP_LABEL_PAGE_WIDTH, &t.pageWidth},
      {"tm", 0, 0, &t.tm},
      {"bm", 0, 0, &t.bm},
      {"lm", 0, 0, &t.lm},
      {"rm", 0, 0, &t.rm},
      {"cols", 1, VP_LABEL_COLUMNS, &cols},
      {"rows", 1, VP_LABEL_ROWS, &rows},
      {"labtm", 0, 0, &t.labTm},
      {"labHeight", 0.001, VP_LABEL_HEIGHT, &t.labHeight},
      {"lablm", 0, 0, &t.labLm},
      {"labWidth", 0.001, VP_LABEL_WIDTH, &t.labWidth},
      {"lines", 1, VP_LABEL_LINES, &lines},
  };
  for (const Key& k : keys) {
    const std::optional<std::string> text = platform::readProfileString(path, name, k.key);
    if (!text || text->empty()) return VP_LABEL_MISSING_KEY;
    *k.value = leadingNumber(*text);
    if (!std::isfinite(*k.value)) return VP_LABEL_NOT_FINITE;
    // Whole parts only for the counts; a count beyond a page's worth of lines is damage.
    if (k.value == &cols || k.value == &rows || k.value == &lines)
      *k.value = *k.value >= 1 && *k.value < 1000 ? static_cast<int>(*k.value) : 0;
    if (k.minimum > 0 && !(*k.value >= k.minimum)) return k.code;
  }
  // Each page of a run may write every line of every label; a sheet asking for more than
  // any real one could only make runaway job files.
  if (cols * rows * lines > kLabelLinesPerPageLimit) return VP_LABEL_TOO_MANY_LINES;
  t.cols = static_cast<int>(cols);
  t.rows = static_cast<int>(rows);
  t.lines = static_cast<int>(lines);
  return VP_OK;
}

double LabelRun::originX(int n) const {
  const int column = (n - 1) / sheet.rows + 1;
  const double pitch = (sheet.pageWidth - sheet.rm - sheet.lm) / sheet.cols;
  const double left = pitch * (column - 1) + sheet.lm;
  if (alignment == 1) return left + sheet.labLm + sheet.labWidth / 2;
  if (alignment == 2) return left + sheet.labWidth - sheet.labLm;
  return left + sheet.labLm;
}

double LabelRun::originY(int n) const {
  const int column = (n - 1) / sheet.rows + 1;
  const int row = n - (column - 1) * sheet.rows;
  const double pitch = (sheet.pageHeight - sheet.bm - sheet.tm) / sheet.rows;
  return pitch * (row - 1) + sheet.tm + sheet.labTm;
}

}  // namespace vemo::engine
