#pragma once

// How the debt page and its parts lay out their controls: captions, bold figures and entry boxes
// placed in twips.

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace torvane {

namespace controls {
class EditBox;
}

namespace debt_layout {

QFont bold(QFont font);

// A caption at (left, top); one that would run into the control at `right` is set smaller.
QLabel* caption(QWidget* parent, const QString& text, int left, int top, int right = 0);

// A bold label whose text the page sets; wide enough for any figure it shows.
QLabel* valueLabel(QWidget* parent, const char* name, int left, int top, int width);

controls::EditBox* entryBox(QWidget* parent, const char* name, int left, int top, int width,
                            int maxLength);

}  // namespace debt_layout

}  // namespace torvane
