#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace torvane {

// The help pages in a window of the program's own, so help works without a web browser: links
// between the pages, Back, Forward and Home; Escape closes it. Links that leave the help go to the
// desktop.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // homePage: the help's home page; its folder holds the other pages.
  explicit HelpWindow(const QString& homePage, QWidget* parent = nullptr);

  // Shows the page (a file name in the help's folder), or the home page when there is none.
  void showPage(const QString& page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_home;
  QTextBrowser* m_browser;
  QToolButton* m_back;
  QToolButton* m_forward;
};

// The help page about the window that holds `focused` (a widget or one of its parents), or the
// home page's name when no page is about it.
QString helpPageFor(const QWidget* focused);

}  // namespace torvane
