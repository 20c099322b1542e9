#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace torvane::controls {

// Each window names the help page about it; F1 opens the page of the window it is pressed in.

// Marks `window`, and everything in it, as described by `page`, a file among the help pages.
void setHelpPage(QWidget* window, const QString& page);
// The page about the window that holds `widget` (the widget or one of its parents); empty when
// none names one.
QString helpPageFor(const QWidget* widget);

// How the program opens a help page, set by the main window, `owner`, for as long as it lives.
// F1 reaches the main window's Help command from every window but a modal dialog, which blocks
// it; a dialog's F1 comes here instead.
void setHelpOpener(QObject* owner, std::function<void(QWidget* from)> open);
// False when no opener is set.
bool openHelp(QWidget* from);

}  // namespace torvane::controls
