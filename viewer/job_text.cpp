#include "viewer/job_text.h"

#include "textcodec/text_codec.h"

namespace vemo::viewer {

QString jobText(const std::string& bytes) {
  const std::u32string chars = textcodec::decodeUtf8(bytes);
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

}  // namespace vemo::viewer
