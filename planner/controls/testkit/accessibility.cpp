#include "planner/controls/testkit/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace torvane::testkit {
namespace {

bool isInteractive(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::EditableText:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
      return true;
    default:
      return false;
  }
}

QString describe(QAccessibleInterface* node) {
  const QObject* object = node->object();
  const QString name = object ? object->objectName() : QString();
  return QStringLiteral("%1 %2").arg(
      QString::fromLatin1(QAccessible::staticMetaObject.enumerator(
                              QAccessible::staticMetaObject.indexOfEnumerator("Role"))
                              .valueToKey(node->role())),
      name.isEmpty() && object ? QString::fromLatin1(object->metaObject()->className()) : name);
}

void walk(QAccessibleInterface* node, QStringList& unnamed) {
  auto* widget = qobject_cast<QWidget*>(node->object());
  // A control hidden on purpose is out of the tree; a page hidden behind its tab is not.
  if (widget && widget->isHidden() && isInteractive(node->role())) return;
  // Scroll bars that belong to a list or a table come with it and are never named apart.
  if (node->role() == QAccessible::ScrollBar && widget && widget->parentWidget() &&
      widget->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea")))
    return;
  if (isInteractive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
    unnamed << describe(node);
  // The cells of a table are its text, named by their contents; a combo box's entry and list
  // are the combo box.
  if (node->role() == QAccessible::Table || node->role() == QAccessible::List ||
      node->role() == QAccessible::ComboBox)
    return;
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface* child = node->child(i)) walk(child, unnamed);
}

}  // namespace

QStringList unnamedControls(QWidget* window) {
  QStringList unnamed;
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
    walk(root, unnamed);
  return unnamed;
}

QStringList tabOrder(QWidget* first, int limit) {
  first->setFocus(Qt::TabFocusReason);
  QStringList visited = {first->objectName()};
  const QWidget* last = first;
  for (int i = 0; i < limit; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QWidget* now = QApplication::focusWidget();
    // A date box takes Tab from field to field before it lets the focus go.
    if (now == last) continue;
    if (!now || now == first) break;
    last = now;
    visited << (now->objectName().isEmpty()
                    ? QString::fromLatin1(now->metaObject()->className())
                    : now->objectName());
  }
  return visited;
}

}  // namespace torvane::testkit
