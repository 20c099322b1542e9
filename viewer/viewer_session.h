// Carries out one viewer command that has a window: reads the job file, then previews, prints,
// mails or follows a background-view document, and deletes the job file afterwards when its
// header asks.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "docengine/jobfile/job_reader.h"
#include "viewer/command_line.h"

class QPrinter;
class QWidget;

namespace vemo::viewer {

class BackgroundView;
class PreviewWindow;

class ViewerSession : public QObject {
  Q_OBJECT

 public:
  // Tells the user something: a message box in the program, a recorder in tests. parent is the
  // preview when one is open.
  using Notifier = std::function<void(QWidget* parent, const QString& text, bool isError)>;

  // Asks the user for a locked document's password; nullopt when they give up. attempt counts
  // from 1.
  using PasswordAsker = std::function<std::optional<QString>(QWidget* parent, int attempt)>;

  ViewerSession(ViewerCommand command, Notifier notifier, PasswordAsker askPassword,
                QObject* parent = nullptr);
  ~ViewerSession() override;

  // True when a preview stays open; finished() follows when it is closed. False when the
  // command is over already; exitCode() says how it went.
  bool start();
  int exitCode() const { return exitCode_; }
  PreviewWindow* window() const { return window_.get(); }

 signals:
  void finished(int exitCode);

 private:
  // True when the document is open, or was unlocked with its password.
  bool unlock(const jobfile::JobHeader& header);
  // The preview, asking through unlock() for documents that arrive locked.
  void createWindow();
  bool preview(const QString& notice);
  // Prints on the printer; on failure says so and falls back to the preview.
  bool print(const QString& printerName);
  bool printWithDialog();
  // Sends the document as a PDF through the engine's mailer, with its e-mail dialog; on
  // failure says why and falls back to the preview.
  bool sendByEmail();
  static QString sendFailure(int32_t result);
  void preparePrinter(QPrinter& printer) const;
  // Prints the document; on failure shows the preview with the reason instead.
  bool printOn(QPrinter& printer);
  void startBackgroundView();
  void end(int code);
  void deleteJobWhenAsked();

  ViewerCommand command_;
  Notifier notify_;
  PasswordAsker askPassword_;
  std::shared_ptr<const jobfile::JobDocument> doc_;
  std::unique_ptr<PreviewWindow> window_;
  std::unique_ptr<BackgroundView> background_;
  int exitCode_ = kExitOk;
  bool unlocked_ = false;  // the password was given right
};

}  // namespace vemo::viewer
