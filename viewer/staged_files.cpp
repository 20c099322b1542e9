/*
 * Writes output files under temporary names beside their targets and renames them all into place
 * in commit. write adds temp/final pairs to staged_, commit drains it in order, and the destructor
 * removes every temp still listed. A file is first created unnamed with O_TMPFILE and linked to a
 * ".part-" name only after its data is written and synced; where O_TMPFILE fails, it is given that
 * name from the start.
 */
#include "viewer/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vemo::viewer {
namespace {

QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

QString partName(const QString& path) {
  // The random number becomes 8 zero-padded hex digits, e.g. 42 gives ".part-0000002a".
  return path + QString(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
}

// A new file beside path, created with the usual permissions (the umask applies). Unnamed
// where the file system allows (temp stays empty), so a viewer that dies while writing leaves
// nothing behind; it gets a name only once it is complete.
int createBeside(const QString& path, QString& temp) {
  temp.clear();
  const QString folder = QFileInfo(path).absolutePath();
  const int unnamed =
      ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) return unnamed;
  // O_EXCL guarantees a fresh file; only a name clash retries, up to 100 times, and any other
  // error returns -1 at once with errno set.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = partName(path);
    const int fd =
        ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

StagedFiles::~StagedFiles() {
  // Only entries not yet renamed are still here, since commit erases each one after its rename.
  for (const Staged& s : staged_) QFile::remove(s.temp);
}

QString StagedFiles::write(const QString& finalPath,
                           const std::function<QString(QIODevice&)>& writeAll) {
  struct stat st {};
  // A finalPath that does not exist yet fails stat and passes this check.
  if (::stat(QFile::encodeName(finalPath).constData(), &st) == 0 && !S_ISREG(st.st_mode))
    return finalPath + ": not a regular file, so it is not replaced";
  QString temp;
  const int fd = createBeside(finalPath, temp);
  if (fd < 0) return finalPath + ": cannot create a file beside it: " + systemError();
  // A named temp is listed at once so the destructor removes it even if writing fails below.
  if (!temp.isEmpty()) staged_.push_back({temp, finalPath});
  QFile file;
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return finalPath + ": cannot write: " + file.errorString();
  }
  QString error = writeAll(file);
  // fsync runs only after flush moved Qt's buffer to the descriptor, so the sync covers all data.
  if (error.isEmpty() && file.flush() && ::fsync(fd) != 0)
    error = finalPath + ": cannot write: " + systemError();
  if (error.isEmpty() && temp.isEmpty() && file.error() == QFileDevice::NoError) {
    // Named beside its final name, to be moved there with the others.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100 && temp.isEmpty(); ++attempt) {
      temp = partName(finalPath);
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(temp).constData(),
                   AT_SYMLINK_FOLLOW) != 0) {
        // A clash retries with a new name; any other failure stops the loop with its reason.
        if (errno != EEXIST) error = finalPath + ": cannot write: " + systemError();
        temp.clear();
        if (!error.isEmpty()) break;
      }
    }
    if (!temp.isEmpty()) staged_.push_back({temp, finalPath});
    else if (error.isEmpty()) error = finalPath + ": cannot create a file beside it";
  }
  file.close();
  // Closing can report a late error that the checks above did not see.
  if (error.isEmpty() && file.error() != QFileDevice::NoError)
    error = finalPath + ": cannot write: " + file.errorString();
  return error;
}

QString StagedFiles::commit() {
  while (!staged_.empty()) {
    // When a rename fails, this entry and later ones stay listed for the destructor to remove,
    // while files already moved stay in place.
    const Staged& s = staged_.front();
    if (std::rename(QFile::encodeName(s.temp).constData(),
                    QFile::encodeName(s.final).constData()) != 0)
      return s.final + ": cannot put the file in place: " + systemError();
    staged_.erase(staged_.begin());
  }
  return {};
}

}  // namespace vemo::viewer
