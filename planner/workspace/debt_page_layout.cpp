/*
 * Helpers that create the debt page's labels and entry boxes on a parent and place them in twips.
 * A caption can shrink its font to fit before the control at its right, a figure label is bold,
 * and an entry box gets a length limit.
 */
#include "planner/workspace/debt_page_layout.h"

#include <QLabel>

#include "planner/controls/edit_box.h"
#include "planner/controls/fit_text.h"
#include "planner/controls/twips.h"

namespace torvane::debt_layout {

QFont bold(QFont font) {
  font.setBold(true);
  return font;
}

QLabel* caption(QWidget* parent, const QString& text, int left, int top, int right) {
  auto* shown = new QLabel(text, parent);
  if (right > 0) {
    // The room runs from left up to right, in pixels, less 2 for a gap.
    const int room = controls::twipsToPixels(right - left) - 2;
    QFont type = shown->font();
    type.setPointSizeF(controls::fittingPointSize(type, text, room));
    shown->setFont(type);
  }
  controls::moveTwips(shown, left, top);
  return shown;
}

QLabel* valueLabel(QWidget* parent, const char* name, int left, int top, int width) {
  auto* value = new QLabel(parent);
  value->setFont(bold(parent->font()));
  // Figure labels are 255 twips high; entry boxes are 285.
  controls::placeNamed(value, name, left, top, width, 255);
  return value;
}

controls::EditBox* entryBox(QWidget* parent, const char* name, int left, int top, int width,
                            int maxLength) {
  auto* entry = controls::placeNamed(new controls::EditBox(parent), name, left, top, width, 285);
  entry->setMaxLength(maxLength);
  return entry;
}

}  // namespace torvane::debt_layout
