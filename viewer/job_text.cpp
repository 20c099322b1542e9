#include "viewer/job_text.h"

#include <algorithm>

#include "docengine/jobfile/job_records.h"
#include "textcodec/text_codec.h"

namespace vemo::viewer {

QString jobText(const std::string& bytes) {
  // Most texts of a report are plain ASCII, which needs no decoding.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const std::u32string chars = textcodec::decodeUtf8(bytes);
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

QString jobTitle(const jobfile::JobHeader& header) {
  return jobText(std::string(jobfile::fixedText(header.title)));
}

}  // namespace vemo::viewer
