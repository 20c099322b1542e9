/*
 * ViewerSession carries one viewer command from start to finish. start reads and unlocks the job
 * file, then prints, mails or previews it according to the action, and falls back to the preview
 * window with a notice whenever output is unavailable or fails. A true return means a window is
 * open; the session then ends when that window closes and finished is emitted. A false return
 * means the work is done or refused, with exitCode_ holding any failure code. unlocked_ is shared
 * between the startup check and the window's unlocker, so a password accepted once is not asked
 * for again.
 */
#include "viewer/viewer_session.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#include "docengine/include/vemo32.h"
#include "docengine/jobfile/password_seal.h"
#include "viewer/background_view.h"
#include "viewer/default_paper.h"
#include "viewer/document_output.h"
#include "viewer/job_text.h"
#include "viewer/page_renderer.h"
#include "viewer/preview_window.h"
#include "viewer/printer_output.h"

namespace vemo::viewer {

ViewerSession::ViewerSession(ViewerCommand command, Notifier notifier, PasswordAsker askPassword,
                             QObject* parent)
    : QObject(parent),
      command_(std::move(command)),
      notify_(std::move(notifier)),
      askPassword_(std::move(askPassword)) {}

ViewerSession::~ViewerSession() = default;

bool ViewerSession::start() {
  // Background view reads the job through BackgroundView, so no document is loaded here. Whether
  // the window still exists tells whether it started.
  if (command_.action == ViewerAction::BackgroundView) {
    startBackgroundView();
    return window_ != nullptr;
  }
  jobfile::JobReadResult read = jobfile::readJobFile(command_.jobPath.toStdString());
  if (!read.document) {
    notify_(nullptr, QString::fromStdString(read.error), true);
    exitCode_ = kExitBadJob;
    return false;
  }
  doc_ = std::make_shared<const jobfile::JobDocument>(std::move(*read.document));
  // doc_ is reset so that deleteJobWhenAsked does nothing for a document that was never opened.
  if (!unlock(doc_->header)) {
    doc_.reset();  // a locked document's header is not followed: its file stays
    exitCode_ = kExitLocked;
    return false;
  }
  switch (command_.action) {
    case ViewerAction::Print: {
      const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
      // A missing printer is not an error: preview returns true and exitCode_ is left as it was.
      if (printer.isNull())
        return preview(
            tr("No default printer is installed, so the document was not printed. "
               "It is shown in the preview instead."));
      return print(printer.printerName());
    }
    case ViewerAction::PrintOn:
      if (QPrinterInfo::printerInfo(command_.printer).isNull())
        return preview(tr("The printer \"%1\" is not installed, so the document was not "
                          "printed. It is shown in the preview instead.")
                           .arg(command_.printer));
      return print(command_.printer);
    case ViewerAction::PrintDialog:
      return printWithDialog();
    case ViewerAction::Fax:
      return preview(
          tr("Sending by fax is not available: there is no fax service here. The document is "
             "shown in the preview instead."));
    case ViewerAction::EMail:
      return sendByEmail();
    case ViewerAction::Preview:
    case ViewerAction::BackgroundView:
    case ViewerAction::Pdf:  // written by vemo itself, never handed to the window
    case ViewerAction::Png:
      break;
  }
  // Preview and the remaining actions open the window with no notice.
  return preview({});
}

// Codes -3 to -5 and server replies from 200 to 599 get their own wording. Any other value is read
// as an errno number for strerror.
QString ViewerSession::sendFailure(int32_t result) {
  switch (result) {
    case -3:
      return tr("the dial-up entry of the mail options does not exist");
    case -4:
      return tr("dialling failed");
    case -5:
      return tr("the subject or the file name holds a line break");
    default:
      if (result >= 200 && result < 600) return tr("the mail server answered %1").arg(result);
      return QString::fromLocal8Bit(std::strerror(result));
  }
}

bool ViewerSession::sendByEmail() {
  // The document travels as a PDF named after its title, from a folder of its own.
  const QTemporaryDir folder;
  const QString title = jobTitle(doc_->header);
  // The attachment name is the trimmed title, or "document" when the title is blank, with '/'
  // turned into '-' and ';' into ','. For example, "Q1/Q2; draft" becomes "Q1-Q2, draft.pdf". The
  // file on disk is always document.pdf.
  QString name = title.trimmed().isEmpty() ? QStringLiteral("document") : title.trimmed();
  name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(';'), QLatin1Char(','));
  name += QStringLiteral(".pdf");
  const QString pdf = folder.filePath(QStringLiteral("document.pdf"));
  const PageRenderer renderer(doc_, QFileInfo(command_.jobPath).absolutePath(), defaultPaper());
  // Either an invalid temporary folder or an error from writePdf falls back to the preview.
  if (const QString error = writePdf(renderer, title, pdf); !folder.isValid() || !error.isEmpty())
    return preview(error + " " + tr("The document is shown in the preview instead."));
  const int32_t result = vmSendMail(0, "", "vemo.ini", "smtp", title.toUtf8().constData(), "",
                                    pdf.toUtf8().constData(), name.toUtf8().constData(), 1);
  // Success and cancellation both finish without a window: false is returned and the job may be
  // deleted. The folder and its PDF are removed when folder leaves scope.
  if (result == 0 || result == -1 || result == -2) {  // sent, or the user cancelled
    deleteJobWhenAsked();
    return false;
  }
  // Any other result marks the output as failed but still shows the document.
  exitCode_ = kExitOutputFailed;
  return preview(tr("The e-mail was not sent: %1. The document is shown in the preview instead.")
                     .arg(sendFailure(result)));
}

bool ViewerSession::unlock(const jobfile::JobHeader& header) {
  if (unlocked_ || !jobfile::isLocked(header)) return true;
  constexpr int kAttempts = 3;
  // Each attempt number is passed to the asker. A cancelled dialog (no value) stops at once, and
  // three wrong passwords give false.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const std::optional<QString> typed = askPassword_(nullptr, attempt);
    if (!typed) return false;
    unlocked_ = jobfile::passwordMatches(header, typed->toStdString());
    if (unlocked_) return true;
    notify_(nullptr, tr("The password is not correct."), true);
  }
  return false;
}

void ViewerSession::createWindow() {
  window_ = std::make_unique<PreviewWindow>();
  window_->setUnlocker([this](const jobfile::JobHeader& header) { return unlock(header); });
}

bool ViewerSession::preview(const QString& notice) {
  createWindow();
  window_->setDocument(doc_, command_.jobPath, static_cast<int>(doc_->pages.size()));
  // Closing the window ends the session with whatever exitCode_ holds, which an earlier output
  // failure may have set.
  connect(window_.get(), &PreviewWindow::closed, this, [this] { end(exitCode_); });
  window_->show();
  window_->activateWindow();
  // The notice is passed with false as its last argument, unlike the error notices, and belongs to
  // the open window.
  if (!notice.isEmpty()) notify_(window_.get(), notice, false);
  return true;
}

bool ViewerSession::print(const QString& printerName) {
  QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
  preparePrinter(printer);
  return printOn(printer);
}

bool ViewerSession::printWithDialog() {
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer);
  QPrintDialog dialog(&printer);
  // The page range choices are limited to the document's pages, e.g. 1 to 5 for a five-page job.
  dialog.setMinMax(1, static_cast<int>(doc_->pages.size()));
  if (dialog.exec() == QDialog::Accepted) return printOn(printer);
  // A cancelled dialog counts as finished: the job may be deleted and nothing is previewed.
  deleteJobWhenAsked();
  return false;
}

void ViewerSession::preparePrinter(QPrinter& printer) const {
  applyJobOptions(printer, doc_->header);
  printer.setDocName(jobTitle(doc_->header));
}

bool ViewerSession::printOn(QPrinter& printer) {
  // Pages are laid out on the printer's page size, taken after preparePrinter has applied the
  // job's options, rather than on the default paper used for e-mail.
  const PageRenderer renderer(doc_, QFileInfo(command_.jobPath).absolutePath(),
                              printer.pageLayout().pageSize());
  const QString error = printPages(renderer, printer);
  if (!error.isEmpty()) {
    exitCode_ = kExitOutputFailed;
    return preview(error + " " + tr("The document is shown in the preview instead."));
  }
  deleteJobWhenAsked();  // handed to the printing system
  return false;
}

void ViewerSession::startBackgroundView() {
  createWindow();
  // The background view fills the window it is given. On a start error both are dropped before the
  // notice, so no window remains and start returns false.
  background_ = std::make_unique<BackgroundView>(command_.jobPath, window_.get());
  const QString error = background_->start();
  if (!error.isEmpty()) {
    window_.reset();
    background_.reset();
    notify_(nullptr, error, true);
    exitCode_ = kExitBadJob;
    return;
  }
  connect(background_.get(), &BackgroundView::failed, this,
          [this](const QString& text) { notify_(window_.get(), text, true); });
  connect(window_.get(), &PreviewWindow::closed, this, [this] {
    // The document is taken from the background view only at close, so deleteJobWhenAsked in end
    // sees the header that was read.
    doc_ = background_->finishedDocument();
    end(exitCode_);
  });
  window_->show();
  window_->activateWindow();
}

void ViewerSession::end(int code) {
  // Deletion comes before finished is emitted, so listeners are told only after the job has been
  // handled.
  deleteJobWhenAsked();
  exitCode_ = code;
  emit finished(code);
}

// This needs a loaded document: with doc_ empty, as after a locked or unreadable job, the file is
// kept.
void ViewerSession::deleteJobWhenAsked() {
  // A self-contained file is the program itself: it is never deleted.
  if (doc_ && doc_->header.deleteAfterUse != 0 && doc_->header.selfContained == 0)
    QFile::remove(command_.jobPath);
}

}  // namespace vemo::viewer
