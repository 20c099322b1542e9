/*
 * Keeps each window's help page as a dynamic property, found by walking up the parent chain from a
 * widget, and one program-wide opener that openHelp calls.
 */
#include "planner/controls/help_page.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace torvane::controls {
namespace {

constexpr const char* kHelpPage = "torvaneHelpPage";

struct Opener {
  QPointer<QObject> owner;
  std::function<void(QWidget*)> open;
};

Opener& opener() {
  // Made on first use and shared by every caller.
  static Opener current;
  return current;
}

}  // namespace

void setHelpPage(QWidget* window, const QString& page) {
  window->setProperty(kHelpPage, page);
}

QString helpPageFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QString page = w->property(kHelpPage).toString();
    if (!page.isEmpty()) return page;
  }
  return {};
}

void setHelpOpener(QObject* owner, std::function<void(QWidget* from)> open) {
  opener() = {owner, std::move(open)};
}

bool openHelp(QWidget* from) {
  const Opener& current = opener();
  // The QPointer clears when the owner is destroyed, so openHelp then returns false without
  // calling the stored function.
  if (!current.owner || !current.open) return false;
  current.open(from);
  return true;
}

}  // namespace torvane::controls
