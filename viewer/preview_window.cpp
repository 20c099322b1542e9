#include "viewer/preview_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <array>

#include "viewer/document_output.h"
#include "viewer/job_text.h"

namespace vemo::viewer {
namespace {

constexpr double kScreenDpi = 96;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
constexpr double kZoomStep = 1.25;
constexpr int kPageMargin = 24;  // pixels of grey around the page

// Interface words a document may replace (ChangeWords), by word number.
constexpr std::array<std::pair<int16_t, const char*>, 8> kWordActions = {{
    {11, "print"},
    {12, "savePdf"},
    {18, "first"},
    {19, "previous"},
    {20, "next"},
    {21, "last"},
    {22, "zoomIn"},
    {23, "zoomOut"},
}};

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
  scroll_->setWidgetResizable(false);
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
  bookmarkDock_ = new QDockWidget(tr("Bookmarks"), this);
  bookmarkDock_->setObjectName("bookmarks");
  bookmarkDock_->setWidget(bookmarks_);
  addDockWidget(Qt::LeftDockWidgetArea, bookmarkDock_);
  bookmarkDock_->hide();
  connect(bookmarks_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { goToPage(item->data(Qt::UserRole).toInt() - 1); });

  createActions();
  resize(1000, 800);
  refresh();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::createActions() {
  QToolBar* bar = addToolBar(tr("Pages"));
  bar->setObjectName("toolbar");
  bar->setMovable(false);
  auto add = [&](const char* name, const QString& text, QKeySequence key, auto slot) {
    QAction* a = bar->addAction(text);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    actions_[name] = a;
    return a;
  };
  add("first", tr("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(0); });
  add("previous", tr("Previous"), QKeySequence(Qt::Key_PageUp), [this] { goToPage(current_ - 1); });
  add("next", tr("Next"), QKeySequence(Qt::Key_PageDown), [this] { goToPage(current_ + 1); });
  add("last", tr("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { goToPage(visible_ - 1); });
  bar->addSeparator();
  add("zoomOut", tr("Zoom Out"), QKeySequence::ZoomOut,
      [this] { setZoom(effectiveZoom() / kZoomStep); });
  add("zoomIn", tr("Zoom In"), QKeySequence::ZoomIn,
      [this] { setZoom(effectiveZoom() * kZoomStep); });
  add("fitWidth", tr("Fit Width"), QKeySequence(), [this] { setFit(Fit::Width); });
  add("fitPage", tr("Fit Page"), QKeySequence(), [this] { setFit(Fit::Page); });
  bar->addSeparator();
  add("print", tr("Print..."), QKeySequence::Print, [this] { printWithDialog(); });
  add("savePdf", tr("Save as PDF..."), QKeySequence::SaveAs, [this] {
    const QString title =
        doc_ ? jobText(std::string(jobfile::fixedText(doc_->header.title))) : QString();
    const QString suggested =
        (title.isEmpty() ? QFileInfo(jobPath_).completeBaseName() : title) + ".pdf";
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save as PDF"), suggested, tr("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    const QString error = saveAsPdf(path);
    if (!error.isEmpty()) showError(error);
  });
  add("cancel", tr("Cancel"), QKeySequence(), [this] {
    emit cancelRequested();
    setArriving(false);
  })->setVisible(false);
  bar->addSeparator();
  add("close", tr("Close"), QKeySequence::Close, [this] { close(); });
}

QAction* PreviewWindow::action(const QString& objectName) const {
  const auto found = actions_.find(objectName);
  return found == actions_.end() ? nullptr : found->second;
}

void PreviewWindow::setDocument(std::shared_ptr<const jobfile::JobDocument> doc,
                                const QString& jobPath, int visiblePages) {
  doc_ = std::move(doc);
  jobPath_ = jobPath;
  renderer_ =
      std::make_unique<PageRenderer>(doc_, QFileInfo(jobPath).absolutePath(), defaultPaper());
  visible_ = std::clamp(visiblePages, 0, renderer_->pageCount());
  current_ = std::clamp(current_, 0, std::max(visible_ - 1, 0));
  const QString title = jobText(std::string(jobfile::fixedText(doc_->header.title)));
  setWindowTitle(title.isEmpty() ? tr("vemo") : title + tr(" - vemo"));

  bookmarks_->clear();
  for (const jobfile::Bookmark& mark : doc_->bookmarks) {
    auto* item = new QListWidgetItem(
        tr("%1 (page %2)").arg(jobText(std::string(doc_->text(mark))).trimmed()).arg(mark.page));
    item->setData(Qt::UserRole, static_cast<int>(mark.page));
    bookmarks_->addItem(item);
  }
  bookmarkDock_->setVisible(!doc_->bookmarks.empty());
  if (!optionsApplied_) applyWindowOptions(*doc_);
  refresh();
}

// The document's own words for the buttons, its window placement and its first zoom.
void PreviewWindow::applyWindowOptions(const jobfile::JobDocument& doc) {
  optionsApplied_ = true;
  for (const auto& [word, text] : doc.words)
    for (const auto& [number, name] : kWordActions)
      if (word == number) actions_[name]->setText(jobText(text));
  if (doc.screenOptions) {
    const auto& s = *doc.screenOptions;
    if (s.right > s.left && s.bottom > s.top)
      setGeometry(s.left, s.top, s.right - s.left, s.bottom - s.top);
    if (s.value == 1) setWindowState(windowState() | Qt::WindowMaximized);
  }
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
  const bool firstArrived = visible_ == 0;
  visible_ = std::clamp(visiblePages, 0, renderer_ ? renderer_->pageCount() : 0);
  firstArrived ? refresh() : updateControls();
}

void PreviewWindow::setArriving(bool arriving) {
  arriving_ = arriving;
  actions_["cancel"]->setVisible(arriving);
  progress_->setVisible(arriving);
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
  if (visible_ == 0) return;
  const int page = std::clamp(index, 0, visible_ - 1);
  if (page == current_) return;
  current_ = page;
  refresh();
  scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom) {
  fit_ = Fit::None;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  refresh();
}

void PreviewWindow::setFit(Fit fit) {
  fit_ = fit;
  refresh();
}

double PreviewWindow::effectiveZoom() const {
  if (fit_ == Fit::None || !renderer_ || visible_ == 0) return zoom_;
  const QSizeF inches = renderer_->pageLayout(current_).fullRect(QPageLayout::Inch).size();
  const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
  const double byWidth = room.width() / (inches.width() * kScreenDpi);
  const double byHeight = room.height() / (inches.height() * kScreenDpi);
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
}

void PreviewWindow::refresh() {
  updateControls();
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
  const QString title = jobText(std::string(jobfile::fixedText(doc_->header.title)));
  return writePdf(*renderer_, title, path);
}

QString PreviewWindow::printOn(QPrinter& printer) {
  if (!renderer_ || visible_ == 0) return tr("There is no page to print.");
  return printPages(*renderer_, printer);
}

void PreviewWindow::printWithDialog() {
  if (!renderer_ || visible_ == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setCopyCount(std::clamp(doc_->header.copies, 1, 2000));
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, visible_);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString error = printOn(printer);
  if (!error.isEmpty()) showError(error);
}

void PreviewWindow::showError(const QString& text) {
  QMessageBox::warning(this, tr("vemo"), text);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  if (arriving_) emit cancelRequested();  // closing while pages still come is a cancel
  event->accept();
  emit closed();
}

// The viewport gets its size after the window's own resize, so fitting follows the viewport.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None)
    refresh();
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vemo::viewer
