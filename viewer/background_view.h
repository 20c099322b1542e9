// Background view: the engine starts the viewer at the beginning of a document and announces
// pages as they are finished. The viewer greets the engine's endpoint named in the job header,
// shows each announced page, shows the engine's progress, and tells the engine when the user
// cancels (or closes the preview before the document is complete).
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "docengine/jobfile/job_reader.h"

class QSocketNotifier;

namespace vemo::platform {
class MessageEndpoint;
}

namespace vemo::viewer {

class PreviewWindow;

class BackgroundView : public QObject {
  Q_OBJECT

 public:
  BackgroundView(QString jobPath, PreviewWindow* window);
  ~BackgroundView() override;

  // Opens the channel and greets the engine. Empty on success, else the message for the user.
  QString start();
  // The whole document once the engine said it is ready and it read cleanly, else null.
  std::shared_ptr<const jobfile::JobDocument> finishedDocument() const { return finished_; }

 signals:
  void failed(const QString& message);

 private:
  void onMessage(int32_t dataNumber, const std::string& text);
  void showPagesUpTo(int64_t position);
  void showFinished();
  void cancel();

  QString jobPath_;
  PreviewWindow* window_;
  std::unique_ptr<jobfile::GrowingJob> growing_;
  std::unique_ptr<platform::MessageEndpoint> endpoint_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int32_t engine_ = 0;
  bool cancelled_ = false;
  std::shared_ptr<const jobfile::JobDocument> finished_;
};

}  // namespace vemo::viewer
