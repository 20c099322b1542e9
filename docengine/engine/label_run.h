// A label run: the sheet described by a template, and where the next line of text goes. Labels
// are numbered down the columns, from 1 within a page.
#pragma once

#include <cstdint>
#include <string>

namespace vemo::engine {

struct LabelTemplate {
  double pageHeight = 0, pageWidth = 0;
  double tm = 0, bm = 0, lm = 0, rm = 0;  // sheet margins
  int cols = 0, rows = 0;
  double labTm = 0, labHeight = 0, labLm = 0, labWidth = 0;
  int lines = 0;
};

// Reads template `name` from the settings file at path. Returns VP_OK and fills t, else the
// VP_LABEL_* code of the failure.
int16_t loadLabelTemplate(const std::string& path, const std::string& name, LabelTemplate& t);

// Where a template file named without a folder is found: the user's vemo settings folder when
// it has the file, else beside the library (where the shipped vemo.ini lives).
std::string labelTemplatePath(const std::string& name);

struct LabelRun {
  bool active = false;
  LabelTemplate sheet;
  int16_t alignment = 0;
  int label = 1;  // current label, 1..labelsPerPage()
  int line = 0;   // current line, 0 = before the first

  int labelsPerPage() const { return sheet.cols * sheet.rows; }
  double lineHeight() const { return sheet.labHeight / sheet.lines; }
  // Text origin of label n's first line (alignment 1 centres on the label, 2 ends at its right
  // margin).
  double originX(int n) const;
  double originY(int n) const;
};

}  // namespace vemo::engine
