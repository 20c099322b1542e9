/*
 * A top-level help window: a QTextBrowser whose search path is the home page's folder, so relative
 * links between pages resolve, plus Back, Forward and Home buttons. The browser's history signals
 * enable Back and Forward, and each new source retitles the window with that page's title.
 * showPage falls back to the home page for an empty or missing name, and helpPageFor falls back to
 * "home.htm" when no page is found for the focused widget.
 */
#include "planner/shell/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/shell/program_icon.h"

namespace torvane {

namespace {

QToolButton* navigation(QWidget* parent, const char* name, const QString& text,
                        QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  // The icon comes from the current style, so it follows the desktop theme.
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}

}  // namespace

HelpWindow::HelpWindow(const QString& homePage, QWidget* parent)
    : QWidget(parent, Qt::Window), m_home(homePage), m_browser(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowIcon(programIcon());
  setWindowTitle(controls::kProgramTitle + QStringLiteral(" Help"));
  m_browser->setObjectName(QStringLiteral("helpBrowser"));
  m_browser->setOpenExternalLinks(true);
  // Relative links and images inside a page are looked up in the home page's folder.
  m_browser->setSearchPaths({QFileInfo(homePage).absolutePath()});

  m_back = navigation(this, "helpBack", QStringLiteral("Back"), QStyle::SP_ArrowBack);
  m_forward = navigation(this, "helpForward", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
  QToolButton* home = navigation(this, "helpHome", QStringLiteral("Home"), QStyle::SP_DirHomeIcon);
  // Both buttons stay off until the browser reports history in that direction.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
  // Home passes an empty name, which showPage turns into the home page.
  connect(home, &QToolButton::clicked, this, [this] { showPage(QString()); });
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
    // A page without a title leaves just the program title plus " Help".
    const QString page = m_browser->documentTitle();
    setWindowTitle(controls::kProgramTitle + QStringLiteral(" Help") +
                   (page.isEmpty() ? QString() : QStringLiteral(" - ") + page));
  });

  auto* buttons = new QHBoxLayout;
  for (QToolButton* button : {m_back, m_forward, home}) buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);
  resize(640, 560);
  // The keys scroll the page from the start.
  m_browser->setFocus();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape closes the window; Escape with any modifier goes on to QWidget.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HelpWindow::showPage(const QString& page) {
  // The name is resolved against the home page's folder, e.g. "debts.htm" becomes that folder's
  // debts.htm.
  const QString file = QFileInfo(m_home).absoluteDir().filePath(page);
  // A name that is not an existing file, such as a misspelling, shows the home page instead of a
  // blank browser.
  const bool there = !page.isEmpty() && QFileInfo(file).isFile();
  m_browser->setSource(QUrl::fromLocalFile(there ? file : m_home));
}

QString helpPageFor(const QWidget* focused) {
  const QString page = controls::helpPageFor(focused);
  return page.isEmpty() ? QStringLiteral("home.htm") : page;
}

}  // namespace torvane
