#pragma once

// Control kinds whose Qt widget already offers exactly what the windows use.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace torvane::controls {

using Label = QLabel;
using CheckBox = QCheckBox;
// Enter presses the focused button, else the window's default button (see Form).
using CommandButton = QPushButton;

// valueChanged after every change, sliderMoved while the thumb is dragged.
class VScrollBar : public QScrollBar {
 public:
  explicit VScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}
};

}  // namespace torvane::controls
