#pragma once

class QWidget;

namespace torvane::controls {

// Links each entry control of the window to the caption written above it or to its left (a
// short, one-line label beside it), so a screen reader announces the box by its caption and the
// caption's mnemonic, when it has one, reaches the box. Controls already named and labels
// already linked are left as they are; run again, it changes nothing.
void linkCaptions(QWidget* window);

}  // namespace torvane::controls
