/*
 * Stacks full-size pages under a QTabBar raised above them and shows only the page whose index the
 * bar reports as current. The bar's currentChanged drives both the pages' visibility and the
 * control's own currentChanged, so setCurrentIndex only has to move the bar. resizeEvent keeps the
 * bar across the top and every page at the full rectangle; paintEvent draws the frame below the
 * bar.
 */
#include "planner/controls/tab_control.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <cassert>
#include <stdexcept>

namespace torvane::controls {

TabControl::TabControl(QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
  m_bar->setDrawBase(false);
  m_bar->setExpanding(false);
  connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
    showPage(index);
    emit currentChanged(index);
  });
}

QWidget* TabControl::addPage(const QString& caption) {
  auto* page = new QWidget(this);
  // Sized now, since resizeEvent only resizes pages already listed.
  page->setGeometry(rect());
  m_pages.append(page);
  m_bar->addTab(caption);
  // Raised after each page is made, since a new child is stacked above its older siblings and
  // would cover the tabs.
  m_bar->raise();
  // A page added after the first is hidden here unless its tab is current.
  showPage(m_bar->currentIndex());
  return page;
}

QWidget* TabControl::page(int index) const {
  assert(index >= 0 && index < m_pages.size());
  if (index < 0 || index >= m_pages.size()) throw std::out_of_range("no such tab");
  return m_pages[index];
}

int TabControl::count() const {
  return m_bar->count();
}

QString TabControl::tabText(int index) const {
  return m_bar->tabText(index);
}

int TabControl::currentIndex() const {
  return m_bar->currentIndex();
}

void TabControl::setCurrentIndex(int index) {
  // Throws on a bad index before the bar sees it.
  page(index);  // checks the index
  m_bar->setCurrentIndex(index);
}

void TabControl::showPage(int index) {
  for (int i = 0; i < m_pages.size(); ++i) m_pages[i]->setVisible(i == index);
}

void TabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
  for (QWidget* page : m_pages) page->setGeometry(rect());
}

void TabControl::paintEvent(QPaintEvent*) {
  // The page frame below the tab strip; the pages themselves are transparent.
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  const int top = m_bar->sizeHint().height();
  // The frame starts one pixel above the bar's bottom edge, so the tabs meet it.
  frame.rect = rect().adjusted(0, top - 1, 0, 0);
  frame.tabBarSize = m_bar->sizeHint();
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace torvane::controls
