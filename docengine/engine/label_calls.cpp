// Label printing: text fed line by line onto a sheet of labels described by a template; the run
// moves to the next label and to a new page by itself.
#include <algorithm>
#include <string>

#include "docengine/engine/document_table.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"

using namespace vemo::engine;

namespace {

// Only a document whose run vpMailInit made active counts; otherwise the label calls do nothing or
// return 0.
LabelRun* activeRun(int16_t doc) {
  Document* d = findDocument(doc);
  return d && d->labels.active ? &d->labels : nullptr;
}

// Past the last label of the page: a new page (page values -1: as the page before) at label 1.
void wrapToNewPage(int16_t doc, LabelRun& run) {
  // Nothing happens while the label is still on the page; otherwise the new page starts at label
  // 1.
  if (run.label <= run.labelsPerPage()) return;
  vpNewPage(doc, -1, -1, -1);
  run.label = 1;
}

void writeLine(int16_t doc, const LabelRun& run, int label, int line, const char* text) {
  vpText(doc, static_cast<float>(run.originX(label)),
         static_cast<float>(run.originY(label) + run.lineHeight() * (line - 1)), run.alignment,
         text);
}

}  // namespace

extern "C" {

int16_t vpMailInit(int16_t doc, const char* templateFile, const char* templateName,
                   int16_t alignment) {
  Document* d = findDocument(doc);
  // The document is checked before the template is read, so a bad number never touches the
  // template file.
  if (!d) return VP_LABEL_NO_FILE;
  LabelTemplate sheet;
  const int16_t result =
      loadLabelTemplate(labelTemplatePath(std::string(trimSpaces(textArg(templateFile)))),
                        std::string(trimSpaces(textArg(templateName))), sheet);
  if (result != VP_OK) return result;
  // Replaces any earlier run and starts at label 1 with no line written yet.
  d->labels = LabelRun{true, sheet, alignment, 1, 0};
  return VP_OK;
}

void vpLabelText(int16_t doc, const char* text) {
  LabelRun* run = activeRun(doc);
  if (!run) return;
  if (++run->line > run->sheet.lines) {
    run->line = 1;
    ++run->label;
  }
  wrapToNewPage(doc, *run);
  writeLine(doc, *run, run->label, run->line, text);
}

void vpNextLabel(int16_t doc) {
  LabelRun* run = activeRun(doc);
  if (!run) return;
  run->line = 0;
  ++run->label;
  wrapToNewPage(doc, *run);
}

void vpSetLabel(int16_t doc, int16_t number) {
  LabelRun* run = activeRun(doc);
  // An out-of-range number leaves the run as it was and never changes the page.
  if (!run || number < 1 || number > run->labelsPerPage()) return;
  run->label = number;
  run->line = 0;
}

void vpSetLabelLine(int16_t doc, int16_t line) {
  LabelRun* run = activeRun(doc);
  if (run && line >= 1 && line <= run->sheet.lines) run->line = line - 1;
}

int16_t vpLabelLines(int16_t doc) {
  const LabelRun* run = activeRun(doc);
  return run ? static_cast<int16_t>(run->sheet.lines) : 0;
}

int16_t vpLabelsPerPage(int16_t doc) {
  const LabelRun* run = activeRun(doc);
  // cols*rows is an int, clamped to fit the int16_t return.
  return run ? static_cast<int16_t>(std::min(run->labelsPerPage(), 32767)) : 0;
}

void vpLabelX(int16_t doc, float* x) {
  if (!x) return;
  const LabelRun* run = activeRun(doc);
  *x = run ? static_cast<float>(run->originX(run->label)) : 0;
}

void vpLabelY(int16_t doc, float* y) {
  if (!y) return;
  const LabelRun* run = activeRun(doc);
  *y = run ? static_cast<float>(run->originY(run->label)) : 0;
}

void vpPrintTemplate(int16_t doc, int16_t alignment) {
  LabelRun* run = activeRun(doc);
  if (!run) return;
  run->alignment = alignment;
  // Writes every line of every label on the current page without starting a new one; the run is
  // left on the last line of the last label, so the next vpLabelText wraps to a new page.
  for (int label = 1; label <= run->labelsPerPage(); ++label) {
    run->label = label;
    for (int line = 1; line <= run->sheet.lines; ++line) {
      const std::string text =
          "Label # " + std::to_string(label) + ",   Line # " + std::to_string(line);
      writeLine(doc, *run, label, line, text.c_str());
      run->line = line;
    }
  }
}

}  // extern "C"
