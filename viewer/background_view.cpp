/*
 * Follows a document while the engine is still writing its job file. start reads what is there so
 * far, takes the engine's endpoint number from the header and opens a message endpoint, which a
 * QSocketNotifier watches. It then hands the partial document to the preview window and greets the
 * engine. After that, messages drive the window: page-ready reads the newly appended bytes,
 * progress sets the bar, and document-ready rereads the whole file. Once cancelled_ or finished_
 * is set, page updates and a further cancel stop.
 */
#include "viewer/background_view.h"

#include <QSocketNotifier>
#include <algorithm>
#include <charconv>

#include "docengine/platform/message_channel.h"
#include "viewer/preview_window.h"

namespace vemo::viewer {
namespace {

// The greeting waits up to ten seconds for the engine to take it.
constexpr int kHelloTimeoutMs = 10000;
// A cancel waits only briefly: the engine reads messages between pages.
constexpr int kCancelTimeoutMs = 3000;

// The whole text must be a decimal number. "12x", an empty text, or a value too large for int64
// gives nothing, so such a message is ignored.
std::optional<int64_t> numberIn(const std::string& text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

BackgroundView::BackgroundView(QString jobPath, PreviewWindow* window)
    : jobPath_(std::move(jobPath)), window_(window) {}

BackgroundView::~BackgroundView() = default;

QString BackgroundView::start() {
  growing_ = std::make_unique<jobfile::GrowingJob>(jobPath_.toStdString());
  // An error on the first read goes to the user as the reader gave it.
  if (const std::string error = growing_->readMore(); !error.empty())
    return QString::fromStdString(error);
  engine_ = growing_->document()->header.engineWindow;
  // With no positive engine number there is no one to greet, so start stops before any channel is
  // opened.
  if (engine_ <= 0) return jobPath_ + tr(": the job file names no engine to follow");

  // The callback captures this; the endpoint is a member and is destroyed with the view.
  endpoint_ = platform::MessageEndpoint::open(
      [this](int32_t number, const std::string& text) { onMessage(number, text); });
  if (!endpoint_) return tr("Cannot open the message channel to the document engine.");
  notifier_ = std::make_unique<QSocketNotifier>(endpoint_->fd(), QSocketNotifier::Read);
  // One notification may stand for several waiting messages, so all of them are handled with a
  // zero wait.
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    while (endpoint_->handleOne(0)) {
    }
  });
  connect(window_, &PreviewWindow::cancelRequested, this, &BackgroundView::cancel);

  // The partial document is shown with 0 as its last argument and marked as still arriving;
  // showFinished later passes the full page count.
  window_->setDocument(growing_->document(), jobPath_, 0);
  window_->setArriving(true);
  // The greeting carries this endpoint's own number as decimal text.
  if (!endpoint_->send(engine_, platform::kMsgViewerHello, std::to_string(endpoint_->number()),
                       kHelloTimeoutMs))
    return tr("The document engine did not answer; the document cannot be followed.");
  return {};
}

void BackgroundView::onMessage(int32_t dataNumber, const std::string& text) {
  switch (dataNumber) {
    case platform::kMsgPageReady:
      if (const auto position = numberIn(text)) showPagesUpTo(*position);
      break;
    case platform::kMsgDocumentReady:
      showFinished();
      break;
    case platform::kMsgProgress:
      if (const auto value = numberIn(text))
        window_->setProgress(static_cast<int>(std::clamp<int64_t>(*value, 0, 100)));
      break;
    default:
      break;
  }
}

// The page whose NewPage record stands at `position` is complete, and so is every page before it.
// Only the bytes appended since the last page are read, so following a document is linear.
void BackgroundView::showPagesUpTo(int64_t position) {
  if (cancelled_ || finished_) return;
  // A read error is reported through failed; the pages already shown stay.
  if (const std::string error = growing_->readMore(); !error.empty()) {
    emit failed(QString::fromStdString(error));
    return;
  }
  const auto& pages = growing_->document()->pages;
  // Counts the leading pages whose NewPage record is at or before position, which assumes
  // positions ascend. E.g. pages at 100, 900 and 1800 with position 900 gives 2.
  const auto ready =
      std::partition_point(pages.begin(), pages.end(),
                           [&](const jobfile::JobPage& p) { return p.position <= position; });
  window_->setArrivedPages(static_cast<int>(ready - pages.begin()));
}

void BackgroundView::showFinished() {
  // After a cancel, the ready message is ignored.
  if (cancelled_) return;
  // The finished document is read afresh from the whole file, not taken from the growing reader.
  jobfile::JobReadResult read = jobfile::readJobFile(jobPath_.toStdString());
  window_->setArriving(false);
  if (!read.document) {
    emit failed(QString::fromStdString(read.error));
    return;
  }
  // Once finished_ is set, later page-ready messages and cancels are ignored.
  finished_ = std::make_shared<const jobfile::JobDocument>(std::move(*read.document));
  window_->setDocument(finished_, jobPath_, static_cast<int>(finished_->pages.size()));
}

void BackgroundView::cancel() {
  // A cancel is sent at most once and never after the document is complete; the result of the send
  // is not checked.
  if (cancelled_ || finished_) return;
  cancelled_ = true;
  endpoint_->send(engine_, platform::kMsgCancel, "cancel", kCancelTimeoutMs);
}

}  // namespace vemo::viewer
