// Carries out one viewer command: reads the job file, then previews, prints, writes PDF/PNG or
// follows a background-view document, and deletes the job file afterwards when its header asks.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "docengine/jobfile/job_reader.h"
#include "viewer/command_line.h"

class QPrinter;
class QWidget;

namespace vemo::viewer {

class BackgroundView;
class PreviewWindow;

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadJob = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOutputFailed = 3;

class ViewerSession : public QObject {
  Q_OBJECT

 public:
  // Tells the user something: a message box in the program, a recorder in tests. parent is the
  // preview when one is open.
  using Notifier = std::function<void(QWidget* parent, const QString& text, bool isError)>;

  ViewerSession(ViewerCommand command, Notifier notifier, QObject* parent = nullptr);
  ~ViewerSession() override;

  // True when a preview stays open; finished() follows when it is closed. False when the
  // command is over already; exitCode() says how it went.
  bool start();
  int exitCode() const { return exitCode_; }
  PreviewWindow* window() const { return window_.get(); }

 signals:
  void finished(int exitCode);

 private:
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
  std::shared_ptr<const jobfile::JobDocument> doc_;
  std::unique_ptr<PreviewWindow> window_;
  std::unique_ptr<BackgroundView> background_;
  int exitCode_ = kExitOk;
};

}  // namespace vemo::viewer
