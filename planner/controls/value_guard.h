#pragma once

class QWidget;

namespace torvane::controls {

// Date, number and list controls (date and spin boxes, drop-down lists, sliders) change their
// value on the mouse wheel and on the stepping keys (arrows, Page Up and Down) only while they
// hold a focus the user gave them: a click, Tab or a mnemonic. A wheel turned over them on the
// way elsewhere, or a key pressed where the program put the focus, changes nothing, and the
// wheel never takes the focus to them. Typing into them is not affected.
//
// Watches the whole program once installed; every window and value control installs it when
// made, so calling it again does nothing.
void guardValueControls();

// True when the control holds the focus and the user put it there.
bool hasUserFocus(const QWidget* control);

}  // namespace torvane::controls
