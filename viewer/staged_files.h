// Output files written beside their final names and moved into place only once every one of
// them is complete, so a failed run (a full disk, a write error) leaves neither a part of a file
// nor a part of a set behind, and an older output stays as it was.
#pragma once

#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

namespace vemo::viewer {

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();  // removes what was not committed

  // Writes one file through writeAll (which returns an error text, empty when it succeeded)
  // into a new file beside finalPath, checking every write, the sync and the close. An existing
  // finalPath must be a regular file: a device or FIFO is never replaced. Empty on success.
  QString write(const QString& finalPath, const std::function<QString(QIODevice&)>& writeAll);
  // Moves every written file to its final name. Empty on success.
  QString commit();

 private:
  struct Staged {
    QString temp;
    QString final;
  };
  std::vector<Staged> staged_;
};

}  // namespace vemo::viewer
