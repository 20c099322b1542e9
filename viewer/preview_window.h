// The preview: one page at a time; a toolbar with the desktop theme's icons, a page box to type a
// page number ("3 of 12"), a zoom box with percentages and fit modes, printing through Qt's print
// dialog (Ctrl+P), saving as PDF (Ctrl+Shift+S), the bookmarks panel, Home/End and PgUp/PgDn,
// Ctrl+wheel zoom; in background view the progress and a way to cancel.
#pragma once

#include <QMainWindow>
#include <QPageSize>
#include <functional>
#include <map>
#include <memory>

#include "docengine/jobfile/job_reader.h"
#include "viewer/page_renderer.h"

class QAction;
class QComboBox;
class QLineEdit;
class QLabel;
class QListWidget;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QDockWidget;

namespace vemo::viewer {

class PreviewWindow : public QMainWindow {
  Q_OBJECT

 public:
  enum class Fit { None, Width, Page };

  explicit PreviewWindow(QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // Shows the document; in background view only the first visiblePages pages are ready. The
  // current page is kept where it still exists. Window options (words, placement, first zoom)
  // are taken from the first document shown.
  void setDocument(std::shared_ptr<const jobfile::JobDocument> doc, const QString& jobPath,
                   int visiblePages);
  // Asks for a locked document's password and says whether it was given right. Documents that
  // arrive locked (background view) are shown only after that; without an unlocker, or when the
  // user gives up, the window closes instead.
  using Unlocker = std::function<bool(const jobfile::JobHeader&)>;
  void setUnlocker(Unlocker unlocker) { unlocker_ = std::move(unlocker); }
  // Background view: the first `visiblePages` pages of the document set last are complete. The
  // page on view is drawn again only when it is the first to arrive.
  void setArrivedPages(int visiblePages);
  // Background view: whether more pages are still coming, and the engine's progress value.
  void setArriving(bool arriving);
  void setProgress(int value);

  int currentPage() const { return current_; }  // 0-based
  int visiblePages() const { return visible_; }
  QString pageLabelText() const;
  double zoom() const { return zoom_; }
  Fit fit() const { return fit_; }
  QAction* action(const QString& objectName) const;

  void goToPage(int index);
  void setZoom(double zoom);
  void setFit(Fit fit);
  // Where Save as PDF and printing to a file suggest writing: the user's documents folder (the
  // home folder without one), the document's title as the file name.
  QString suggestedPdfPath() const;
  // Empty on success, else the message shown to the user.
  QString saveAsPdf(const QString& path);
  QString printOn(QPrinter& printer);
  // Opens the print dialog and prints when it is accepted.
  void printWithDialog();

 signals:
  void cancelRequested();  // background view: the user cancelled
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createActions();
  void applyWindowOptions(const jobfile::JobDocument& doc);
  void refresh();
  void updateControls();
  void showError(const QString& text);
  double effectiveZoom() const;
  QString documentName() const;

  // False until the unlocker let a locked document through.
  bool mayShow(const jobfile::JobHeader& header);

  std::shared_ptr<const jobfile::JobDocument> doc_;
  Unlocker unlocker_;
  bool unlocked_ = false;
  bool asking_ = false;
  bool refused_ = false;
  // What arrived while the password question was open: shown once it is answered.
  std::function<void()> pending_;
  std::unique_ptr<PageRenderer> renderer_;
  QString jobPath_;
  int visible_ = 0;
  int current_ = 0;
  double zoom_ = 1.0;
  Fit fit_ = Fit::Page;
  bool arriving_ = false;
  bool optionsApplied_ = false;

  QScrollArea* scroll_ = nullptr;
  QLabel* pageView_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QLineEdit* pageBox_ = nullptr;
  QLabel* pageCountLabel_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QDockWidget* bookmarkDock_ = nullptr;
  QListWidget* bookmarks_ = nullptr;
  std::map<QString, QAction*> actions_;
};

}  // namespace vemo::viewer
