#include "viewer/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vemo::viewer {
namespace {

QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// A new file beside path, created with the usual permissions (the umask applies).
int createBeside(const QString& path, QString& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp =
        path + QString(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    const int fd =
        ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

StagedFiles::~StagedFiles() {
  for (const Staged& s : staged_) QFile::remove(s.temp);
}

QString StagedFiles::write(const QString& finalPath,
                           const std::function<QString(QIODevice&)>& writeAll) {
  struct stat st {};
  if (::stat(QFile::encodeName(finalPath).constData(), &st) == 0 && !S_ISREG(st.st_mode))
    return finalPath + ": not a regular file, so it is not replaced";
  QString temp;
  const int fd = createBeside(finalPath, temp);
  if (fd < 0) return finalPath + ": cannot create a file beside it: " + systemError();
  staged_.push_back({temp, finalPath});
  QFile file;
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return finalPath + ": cannot write: " + file.errorString();
  }
  QString error = writeAll(file);
  if (error.isEmpty() && file.flush() && ::fsync(fd) != 0)
    error = finalPath + ": cannot write: " + systemError();
  file.close();
  if (error.isEmpty() && file.error() != QFileDevice::NoError)
    error = finalPath + ": cannot write: " + file.errorString();
  return error;
}

QString StagedFiles::commit() {
  while (!staged_.empty()) {
    const Staged& s = staged_.front();
    if (std::rename(QFile::encodeName(s.temp).constData(),
                    QFile::encodeName(s.final).constData()) != 0)
      return s.final + ": cannot put the file in place: " + systemError();
    staged_.erase(staged_.begin());
  }
  return {};
}

}  // namespace vemo::viewer
