/*
 * Shows one rendered page of a job document at a time in a scroll area, with a toolbar, a bookmark
 * dock and a status bar that carries a progress bar. setDocument builds a PageRenderer for each
 * new document, setArrivedPages widens the range of pages that may be shown as they come in, and
 * refresh renders the current page at effectiveZoom times the screen resolution, with
 * updateControls keeping buttons, boxes and labels in step. A locked document is shown only after
 * the unlocker callback agrees, and calls that arrive while that question is open are held in
 * pending_, keeping only the latest. Printing and saving as PDF hand the renderer to printPages
 * and writePdf.
 */
#include "viewer/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "docengine/jobfile/password_seal.h"
#include "viewer/default_paper.h"
#include "viewer/document_output.h"
#include "viewer/job_text.h"
#include "viewer/printer_output.h"

namespace vemo::viewer {
namespace {

// Zoom 1.0 renders the page at 96 dots per inch, so a page 8.5 inches wide becomes 816 pixels.
constexpr double kScreenDpi = 96;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
// Each zoom step multiplies or divides by this: from 100%, one step in gives 125% and two give
// about 156%.
constexpr double kZoomStep = 1.25;
// Also subtracted on both sides of the viewport in effectiveZoom, so a fitted page keeps its grey
// border.
constexpr int kPageMargin = 24;  // pixels of grey around the page

// Interface words a document may replace (ChangeWords), by word number.
constexpr std::array<std::pair<int16_t, const char*>, 10> kWordActions = {{
    {11, "print"},
    {12, "savePdf"},
    {18, "first"},
    {19, "previous"},
    {20, "next"},
    {21, "last"},
    {22, "zoomIn"},
    {23, "zoomOut"},
    {24, "bookmarks"},
    {25, "close"},
}};

// Stored as item data beside the negative codes for the two fit entries, so a positive value
// always means a percentage.
constexpr std::array<int, 7> kZoomPercents = {50, 75, 100, 125, 150, 200, 400};

// The desktop theme's icon; themes such as Adwaita have only the symbolic form. Null when the
// theme has neither, and the tool button then shows the action's text.
QIcon themeIcon(const QString& name) {
  // Without a desktop (no theme named, or only the base "hicolor") the common Adwaita stands in.
  static const bool themeChosen = [] {
    // The static initialiser runs this check once per process, however many icons are asked for.
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != "hicolor") return true;
    // Icon folders under the system data locations are added without duplicates, so the fallback
    // theme can be found there.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        "icons", QStandardPaths::LocateDirectory))
      if (!paths.contains(dir)) paths << dir;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName("Adwaita");
    return true;
  }();
  (void)themeChosen;
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) icon = QIcon::fromTheme(name + "-symbolic");
  return icon;
}

// "125%", "125 %" or "125" as 1.25; nullopt for anything else.
std::optional<double> zoomFromText(QString text) {
  // Every '%' is removed, not just a trailing one.
  text.remove('%');
  bool ok = false;
  const double percent = text.trimmed().toDouble(&ok);
  // Zero, negatives and text that is not a number are refused; there is no upper bound here, so
  // "900%" gives 9, and setZoom then clamps it to 8.
  return ok && percent > 0 ? std::optional<double>(percent / 100) : std::nullopt;
}

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("vemoPreview");
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  pageView_ = new QLabel(scroll_);
  pageView_->setObjectName("pageView");
  pageView_->setMargin(kPageMargin);
  scroll_->setWidget(pageView_);
  // The label keeps the pixmap's own size, so scroll bars appear whenever the page is larger than
  // the viewport.
  scroll_->setWidgetResizable(false);
  // The filter below handles viewport resizes for the fit modes and Ctrl with the wheel for
  // zooming.
  scroll_->viewport()->installEventFilter(this);
  setCentralWidget(scroll_);

  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName("pageLabel");
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(200);
  progress_->hide();
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(pageLabel_);

  bookmarks_ = new QListWidget(this);
  bookmarks_->setAccessibleName(tr("Bookmarks"));
  bookmarkDock_ = new QDockWidget(tr("Bookmarks"), this);
  bookmarkDock_->setObjectName("bookmarks");
  bookmarkDock_->setWidget(bookmarks_);
  addDockWidget(Qt::LeftDockWidgetArea, bookmarkDock_);
  // Stays hidden until setDocument finds bookmarks in a document.
  bookmarkDock_->hide();
  // The stored page number is 1-based; goToPage clamps it, so a mark past the visible pages goes
  // to the last one.
  connect(bookmarks_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { goToPage(item->data(Qt::UserRole).toInt() - 1); });

  // Must come before refresh, which reads the actions, the page box and the zoom box made here.
  createActions();
  // The window's own picture: the desktop's print preview icon, else a page from the style.
  const QIcon own = themeIcon("document-print-preview");
  setWindowIcon(own.isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView) : own);
  resize(1000, 800);
  // With no document, visible_ is 0, so this clears the view and shows "No pages".
  refresh();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::createActions() {
  QToolBar* bar = addToolBar(tr("Pages"));
  bar->setObjectName("toolbar");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // make registers the action on the window and in actions_ only; add also puts it on the toolbar,
  // so Fit Width, Fit Page and Close are reached only by shortcut or the zoom box.
  auto make = [&](const char* name, const QString& text, const char* icon, const QKeySequence& key,
                  auto slot) {
    QAction* a = new QAction(themeIcon(icon), text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      // For example "First Page (Home)".
      a->setToolTip(text + " (" + key.toString(QKeySequence::NativeText) + ")");
    }
    connect(a, &QAction::triggered, this, slot);
    addAction(a);  // shortcuts work whether the action is on the toolbar or not
    actions_[name] = a;
    return a;
  };
  auto add = [&](auto&&... args) {
    QAction* a = make(args...);
    bar->addAction(a);
    return a;
  };

  // The dock's own toggle action, so its checked state follows the dock however it is shown or
  // hidden.
  QAction* sidebar = bookmarkDock_->toggleViewAction();
  sidebar->setObjectName("bookmarks");
  sidebar->setIcon(themeIcon("sidebar-show"));
  sidebar->setText(tr("Bookmarks"));
  sidebar->setToolTip(tr("Show or hide the bookmarks"));
  // Registered by name so setDocument can disable it and a document's word 24 can rename it.
  actions_["bookmarks"] = sidebar;
  bar->addAction(sidebar);
  bar->addSeparator();

  add("first", tr("First Page"), "go-first", QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
  add("previous", tr("Previous Page"), "go-previous", QKeySequence(Qt::Key_PageUp),
      [this] { goToPage(current_ - 1); });
  pageBox_ = new QLineEdit(this);
  pageBox_->setObjectName("pageBox");
  pageBox_->setAlignment(Qt::AlignRight);
  pageBox_->setMaximumWidth(56);
  pageBox_->setToolTip(tr("Type a page number and press Enter"));
  pageBox_->setAccessibleName(tr("Page number"));
  // Digits only; a number beyond the document goes to its last page.
  pageBox_->setValidator(new QIntValidator(1, 999999, pageBox_));
  connect(pageBox_, &QLineEdit::returnPressed, this, [this] {
    goToPage(pageBox_->text().toInt() - 1);
    // goToPage returns early when the page does not change, so this refresh is what rewrites the
    // box: typing 50 on page 10 of a 10-page document puts 10 back.
    refresh();  // shows the page actually reached
    scroll_->setFocus();
  });
  bar->addWidget(pageBox_);
  pageCountLabel_ = new QLabel(this);
  pageCountLabel_->setObjectName("pageCountLabel");
  pageCountLabel_->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(pageCountLabel_);
  add("next", tr("Next Page"), "go-next", QKeySequence(Qt::Key_PageDown),
      [this] { goToPage(current_ + 1); });
  add("last", tr("Last Page"), "go-last", QKeySequence(Qt::Key_End),
      [this] { goToPage(visible_ - 1); });
  bar->addSeparator();

  add("zoomOut", tr("Zoom Out"), "zoom-out", QKeySequence::ZoomOut,
      [this] { setZoom(effectiveZoom() / kZoomStep); });
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("zoomBox");
  zoomBox_->setEditable(true);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  zoomBox_->setToolTip(tr("Zoom"));
  zoomBox_->setAccessibleName(tr("Zoom"));
  // -1 and -2 mark the two fit entries for the activated handler.
  zoomBox_->addItem(tr("Fit Page"), -1);
  zoomBox_->addItem(tr("Fit Width"), -2);
  for (int percent : kZoomPercents) zoomBox_->addItem(QString("%1%").arg(percent), percent);
  zoomBox_->setMinimumContentsLength(8);
  connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
    const int value = zoomBox_->itemData(index).toInt();
    if (value == -1)
      setFit(Fit::Page);
    else if (value == -2)
      setFit(Fit::Width);
    else
      setZoom(value / 100.0);
  });
  // Text that does not read as a zoom, such as "abc", is replaced by the zoom in force.
  connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (const auto zoom = zoomFromText(zoomBox_->currentText()))
      setZoom(*zoom);
    else
      refresh();  // puts the figure in force back
  });
  bar->addWidget(zoomBox_);
  add("zoomIn", tr("Zoom In"), "zoom-in", QKeySequence::ZoomIn,
      [this] { setZoom(effectiveZoom() * kZoomStep); });
  make("fitWidth", tr("Fit Width"), "zoom-fit-width", QKeySequence(),
       [this] { setFit(Fit::Width); });
  make("fitPage", tr("Fit Page"), "zoom-fit-best", QKeySequence(Qt::CTRL | Qt::Key_0),
       [this] { setFit(Fit::Page); });
  bar->addSeparator();

  add("print", tr("Print"), "document-print", QKeySequence(Qt::CTRL | Qt::Key_P),
      [this] { printWithDialog(); });
  add("savePdf", tr("Save as PDF"), "document-save-as",
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Save as PDF"), suggestedPdfPath(), tr("PDF files (*.pdf)"));
        if (path.isEmpty()) return;
        const QString error = saveAsPdf(path);
        if (!error.isEmpty()) showError(error);
      });
  // Visible only while pages arrive; setArriving hides it again along with the progress bar.
  add("cancel", tr("Cancel"), "process-stop", QKeySequence(), [this] {
    emit cancelRequested();
    setArriving(false);
  })->setVisible(false);
  // Escape closes the window as well as Ctrl+W.
  make("close", tr("Close"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_W),
       [this] { close(); })
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
}

QAction* PreviewWindow::action(const QString& objectName) const {
  // find rather than operator[], so an unknown name gives nullptr without adding an entry.
  const auto found = actions_.find(objectName);
  return found == actions_.end() ? nullptr : found->second;
}

bool PreviewWindow::mayShow(const jobfile::JobHeader& header) {
  // Once unlocked, later headers are not checked again.
  if (unlocked_ || !jobfile::isLocked(header)) return true;
  if (refused_) return false;  // asked once already: the window is closing
  asking_ = true;
  // asking_ marks the time the question is open, so setDocument and setArrivedPages store their
  // call instead of asking a second time; without an unlocker a locked document is refused.
  unlocked_ = unlocker_ && unlocker_(header);
  asking_ = false;
  refused_ = !unlocked_;
  // Closing is queued rather than done here, so the window closes after the current call has
  // returned.
  if (refused_) QTimer::singleShot(0, this, &QWidget::close);
  return unlocked_;
}

void PreviewWindow::setDocument(std::shared_ptr<const jobfile::JobDocument> doc,
                                const QString& jobPath, int visiblePages) {
  // Only the latest held call is kept; each new one overwrites pending_.
  if (asking_) {  // pages arrived while the password question is open
    pending_ = [this, doc, jobPath, visiblePages] { setDocument(doc, jobPath, visiblePages); };
    return;
  }
  if (!mayShow(doc->header)) return;
  // A call held during the question carries newer pages, so it runs in place of this one; pending_
  // is cleared first so the replay does not loop.
  if (pending_) {
    const auto latest = std::move(pending_);
    pending_ = nullptr;
    return latest();
  }
  doc_ = std::move(doc);
  jobPath_ = jobPath;
  renderer_ =
      std::make_unique<PageRenderer>(doc_, QFileInfo(jobPath).absolutePath(), defaultPaper());
  // The current page survives a new document when still in range, else it is clamped: page index 7
  // with 5 visible becomes 4, and with none visible becomes 0.
  visible_ = std::clamp(visiblePages, 0, renderer_->pageCount());
  current_ = std::clamp(current_, 0, std::max(visible_ - 1, 0));
  const QString title = jobTitle(doc_->header);
  setWindowTitle(title.isEmpty() ? tr("vemo") : title + tr(" - vemo"));

  bookmarks_->clear();
  for (const jobfile::Bookmark& mark : doc_->bookmarks) {
    auto* item = new QListWidgetItem(
        tr("%1 (page %2)").arg(jobText(std::string(doc_->text(mark))).trimmed()).arg(mark.page));
    item->setData(Qt::UserRole, static_cast<int>(mark.page));
    bookmarks_->addItem(item);
  }
  bookmarkDock_->setVisible(!doc_->bookmarks.empty());
  actions_["bookmarks"]->setEnabled(!doc_->bookmarks.empty());
  // Options apply to the first document only, so later updates do not undo the user's zoom or
  // window placement.
  if (!optionsApplied_) applyWindowOptions(*doc_);
  refresh();
}

// The document's own words for the buttons, its window placement and its first zoom.
void PreviewWindow::applyWindowOptions(const jobfile::JobDocument& doc) {
  optionsApplied_ = true;
  // Word numbers not in kWordActions are ignored.
  for (const auto& [word, text] : doc.words)
    for (const auto& [number, name] : kWordActions)
      if (word == number) {
        actions_[name]->setText(jobText(text));
        actions_[name]->setToolTip(jobText(text));
      }
  if (doc.screenOptions) {
    const auto& s = *doc.screenOptions;
    // The placement is used only when it has positive width and height.
    if (s.right > s.left && s.bottom > s.top)
      setGeometry(s.left, s.top, s.right - s.left, s.bottom - s.top);
    if (s.value == 1) setWindowState(windowState() | Qt::WindowMaximized);
  }
  // Codes 256, 512 and 1024 fix the zoom at 100%, 75% and 50%, 128 fits the width, and any other
  // code fits the page.
  switch (doc.header.viewCode) {
    case 128:
      fit_ = Fit::Width;
      break;
    case 256:
      fit_ = Fit::None;
      zoom_ = 1.0;
      break;
    case 512:
      fit_ = Fit::None;
      zoom_ = 0.75;
      break;
    case 1024:
      fit_ = Fit::None;
      zoom_ = 0.5;
      break;
    default:
      fit_ = Fit::Page;
      break;
  }
}

void PreviewWindow::setArrivedPages(int visiblePages) {
  if (asking_) {  // pages arrived while the password question is open
    pending_ = [this, visiblePages] { setArrivedPages(visiblePages); };
    return;
  }
  // The engine may lock the document after it began; the header read with the pages says so.
  if (!doc_ || !mayShow(doc_->header)) return;
  if (pending_) {
    const auto latest = std::move(pending_);
    pending_ = nullptr;
    return latest();
  }
  // Only the first arriving page needs a render; later arrivals just update counts and buttons,
  // leaving the shown page as it is.
  const bool firstArrived = visible_ == 0;
  visible_ = std::clamp(visiblePages, 0, renderer_ ? renderer_->pageCount() : 0);
  firstArrived ? refresh() : updateControls();
}

void PreviewWindow::setArriving(bool arriving) {
  arriving_ = arriving;
  actions_["cancel"]->setVisible(arriving);
  progress_->setVisible(arriving);
  // Refreshing when arrival ends re-enables printing and saving and drops "(more to come)".
  refresh();
}

void PreviewWindow::setProgress(int value) {
  progress_->setValue(std::clamp(value, 0, 100));
}

QString PreviewWindow::pageLabelText() const {
  if (visible_ == 0) return arriving_ ? tr("Waiting for the first page...") : tr("No pages");
  QString text = tr("Page %1 of %2").arg(current_ + 1).arg(visible_);
  if (arriving_) text += tr(" (more to come)");
  return text;
}

void PreviewWindow::goToPage(int index) {
  // Does nothing with no page shown or when the page does not change; a real change scrolls back
  // to the top.
  if (visible_ == 0) return;
  const int page = std::clamp(index, 0, visible_ - 1);
  if (page == current_) return;
  current_ = page;
  refresh();
  scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom) {
  fit_ = Fit::None;
  // Any explicit zoom leaves the fit modes.
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  refresh();
}

void PreviewWindow::setFit(Fit fit) {
  fit_ = fit;
  refresh();
}

double PreviewWindow::effectiveZoom() const {
  if (fit_ == Fit::None || !renderer_ || visible_ == 0) return zoom_;
  // The current page's own paper is used, so pages of mixed sizes each fit.
  const QSizeF inches = renderer_->pageLayout(current_).fullRect(QPageLayout::Inch).size();
  const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
  const double byWidth = room.width() / (inches.width() * kScreenDpi);
  const double byHeight = room.height() / (inches.height() * kScreenDpi);
  // Example: a Letter page (8.5 by 11 inches) in a 1000 by 800 viewport leaves 952 by 752 pixels,
  // so byWidth is 952/816, about 1.17, and byHeight is 752/1056, about 0.71; Fit Page takes 0.71,
  // Fit Width 1.17, and a tiny viewport is held at 0.1.
  return std::clamp(fit_ == Fit::Width ? byWidth : std::min(byWidth, byHeight), kMinZoom, kMaxZoom);
}

void PreviewWindow::updateControls() {
  const bool any = visible_ > 0;
  actions_["first"]->setEnabled(any && current_ > 0);
  actions_["previous"]->setEnabled(any && current_ > 0);
  actions_["next"]->setEnabled(any && current_ < visible_ - 1);
  actions_["last"]->setEnabled(any && current_ < visible_ - 1);
  actions_["print"]->setEnabled(any && !arriving_);
  actions_["savePdf"]->setEnabled(any && !arriving_);
  pageLabel_->setText(pageLabelText());
  pageView_->setAccessibleName(pageLabelText());
  pageBox_->setEnabled(any);
  pageBox_->setText(any ? QString::number(current_ + 1) : QString());
  pageCountLabel_->setText(tr("of %1").arg(visible_));
  {
    // Keeps the combo box from signalling while its text is rewritten.
    const QSignalBlocker quiet(zoomBox_);
    // Rounded to a whole percentage, so 0.712 shows as "71%".
    zoomBox_->setEditText(any ? QString("%1%").arg(std::lround(effectiveZoom() * 100)) : QString());
  }
}

void PreviewWindow::refresh() {
  updateControls();
  // A screen reader hears the page as its text, not as one unnamed picture.
  pageView_->setAccessibleDescription(visible_ == 0 ? QString() : renderer_->pageText(current_));
  if (visible_ == 0) {
    pageView_->setPixmap(QPixmap());
    pageView_->adjustSize();
    return;
  }
  pageView_->setPixmap(
      QPixmap::fromImage(renderer_->renderImage(current_, effectiveZoom() * kScreenDpi)));
  pageView_->adjustSize();
}

QString PreviewWindow::saveAsPdf(const QString& path) {
  if (!renderer_ || visible_ == 0) return tr("There is no page to save.");
  const QString title = jobTitle(doc_->header);
  return writePdf(*renderer_, title, path);
}

QString PreviewWindow::printOn(QPrinter& printer) {
  if (!renderer_ || visible_ == 0) return tr("There is no page to print.");
  return printPages(*renderer_, printer);
}

QString PreviewWindow::documentName() const {
  const QString title = doc_ ? jobTitle(doc_->header).trimmed() : QString();
  // Without a title, the job file's name up to its last suffix is used: "report.2.job" gives
  // "report.2".
  QString name = title.isEmpty() ? QFileInfo(jobPath_).completeBaseName() : title;
  // A title such as "A/B" becomes "A-B", so it cannot name a subfolder.
  return name.replace(QLatin1Char('/'), QLatin1Char('-'));  // a title is no path
}

QString PreviewWindow::suggestedPdfPath() const {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when there is no usable documents folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(documentName() + QStringLiteral(".pdf"));
}

void PreviewWindow::printWithDialog() {
  if (!renderer_ || visible_ == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  // The options are set on the printer before the dialog opens, so the dialog starts from them.
  applyJobOptions(printer, doc_->header);
  printer.setDocName(documentName());
  QPrintDialog dialog(&printer, this);
  // The dialog's page range is limited to the pages shown so far.
  dialog.setMinMax(1, visible_);
  // Qt's dialog offers printing to a file named after the document in the current folder,
  // which is wherever the viewer was started from: the documents folder for the while.
  const QString startedIn = QDir::currentPath();
  QDir::setCurrent(QFileInfo(suggestedPdfPath()).absolutePath());
  const int answer = dialog.exec();
  // The starting folder is restored whether the dialog was accepted or not.
  QDir::setCurrent(startedIn);
  if (answer != QDialog::Accepted) return;
  const QString error = printOn(printer);
  if (!error.isEmpty()) showError(error);
}

void PreviewWindow::showError(const QString& text) {
  QMessageBox::warning(this, tr("vemo"), text);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  if (arriving_) emit cancelRequested();  // closing while pages still come is a cancel
  // The close is always accepted; cancelling arrival does not keep the window open.
  event->accept();
  emit closed();
}

// The viewport gets its size after the window's own resize, so fitting follows the viewport.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the fit modes depend on the viewport's size; a fixed zoom is not re-rendered.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None)
    refresh();
  // Ctrl and the wheel zoom, one step per notch, as document viewers do.
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // One notch is 120 units: a delta of 240 is two notches, zooming by 1.25 squared, and
      // smaller deltas give zero notches and no zoom.
      const int notches = wheel->angleDelta().y() / 120;
      if (notches != 0) setZoom(effectiveZoom() * std::pow(kZoomStep, notches));
      // The event is consumed even with zero notches, so Ctrl with the wheel never scrolls the
      // page.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vemo::viewer
