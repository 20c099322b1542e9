#pragma once

#include <QList>
#include <QWidget>

class QTabBar;

namespace torvane::controls {

// A tab control whose pages cover the whole control, tab strip included, so the controls on a
// page are placed in twips from the control's own top left corner, as the window layouts give
// them. Setting the current tab shows its page and reports the change.
class TabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);

  // A new page at the end; its children are placed in twips from the control's corner.
  QWidget* addPage(const QString& caption);
  QWidget* page(int index) const;
  int count() const;
  QString tabText(int index) const;
  int currentIndex() const;
  void setCurrentIndex(int index);

 signals:
  void currentChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPage(int index);

  QTabBar* m_bar;
  QList<QWidget*> m_pages;
};

}  // namespace torvane::controls
