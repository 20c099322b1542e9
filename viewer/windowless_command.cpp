/*
 * Carries out --pdf and --png without a window. It reads the job file and checks the password when
 * the document is locked. It then renders through PageRenderer and writes either a PDF or PNG
 * files. Each failure is reported through complain and gets its own exit code.
 */
#include "viewer/windowless_command.h"

#include <QFileInfo>
#include <QObject>
#include <memory>

#include "docengine/jobfile/job_reader.h"
#include "docengine/jobfile/password_seal.h"
#include "viewer/default_paper.h"
#include "viewer/document_output.h"
#include "viewer/job_text.h"
#include "viewer/page_renderer.h"

namespace vemo::viewer {

int writeFiles(const ViewerCommand& command, const std::function<void(const QString&)>& complain) {
  // PNG pages are always rendered at this fixed resolution.
  constexpr double kPngDpi = 150;
  jobfile::JobReadResult read = jobfile::readJobFile(command.jobPath.toStdString());
  if (!read.document) {
    complain(QString::fromStdString(read.error));
    return kExitBadJob;
  }
  const auto doc = std::make_shared<const jobfile::JobDocument>(std::move(*read.document));
  // A locked document needs a password that is both present and matching, and either failure
  // returns kExitLocked; an unlocked document ignores any password it is given.
  if (jobfile::isLocked(doc->header)) {
    if (!command.password) {
      complain(command.jobPath +
               QObject::tr(": the document is locked; give its password with --password"));
      return kExitLocked;
    }
    if (!jobfile::passwordMatches(doc->header, command.password->toStdString())) {
      complain(command.jobPath + QObject::tr(": the password is not correct"));
      return kExitLocked;
    }
  }
  // A script's own output: the job file is left alone, whatever its header asks.
  const PageRenderer renderer(doc, QFileInfo(command.jobPath).absolutePath(), defaultPaper());
  // Any action other than Pdf writes PNGs, and an empty error string from either writer means
  // success.
  const QString error = command.action == ViewerAction::Pdf
                            ? writePdf(renderer, jobTitle(doc->header), command.output)
                            : writePngs(renderer, command.output, kPngDpi);
  if (!error.isEmpty()) {
    complain(error);
    return kExitOutputFailed;
  }
  return kExitOk;
}

}  // namespace vemo::viewer
