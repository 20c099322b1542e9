#pragma once

// Control kinds whose Qt widget already offers exactly what the windows use.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

namespace controls {

using Label = QLabel;
using Frame = QGroupBox;
using CheckBox = QCheckBox;
// Enter presses the focused button, else the window's default button (see Form).
using CommandButton = QPushButton;
// Tab captions, current tab, count and currentChanged.
using TabControl = QTabWidget;

// valueChanged after every change, sliderMoved while the thumb is dragged.
class VScrollBar : public QScrollBar {
 public:
  explicit VScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}
};

}  // namespace controls
