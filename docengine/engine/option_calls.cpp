// Output options of a document: copies, duplex, password, the viewer's words and window, its
// e-mail and fax parameters, the job file's name, and the library's version.
#include <algorithm>
#include <array>
#include <cstring>

#include "docengine/engine/document_table.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"
#include "docengine/jobfile/password_seal.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;

namespace {

// Copies are kept within 1..kMaxCopies.
constexpr int32_t kMaxCopies = 2000;
constexpr int16_t kMailFlag = 4;
constexpr int16_t kFaxFlag = 2;

}  // namespace

extern "C" {

void vpPrinterCopies(int16_t doc, int32_t copies) {
  // A count of 0 or below becomes 1, and 5000 becomes 2000.
  if (Document* d = findDocument(doc)) d->header.copies = std::clamp(copies, 1, kMaxCopies);
}

void vpDuplex(int16_t doc, int32_t bits) {
  // Bits are ORed in, so they add up over calls and this call never clears one.
  if (Document* d = findDocument(doc)) d->header.startFlags |= bits;
}

void vpSetPassword(int16_t doc, const char* password) {
  if (Document* d = findDocument(doc)) jf::sealPassword(d->header, trimSpaces(textArg(password)));
}

void vpChangeWords(int16_t doc, int16_t word, const char* text) {
  Document* d = findDocument(doc);
  const std::string_view trimmed = trimSpaces(textArg(text));
  if (!d || trimmed.empty()) return;
  // The header names a record only once it was written: a cut document drops it.
  const int32_t at = d->position();
  if (!d->write([&](jf::Bytes& out) { jf::appendChangeWords(out, word, trimmed); })) return;
  const auto& numbers = jf::kWordPosNumbers;
  // Only words listed in kWordPosNumbers get a header entry; others are written but not indexed,
  // and a later call for the same word replaces its position.
  if (const auto it = std::find(numbers.begin(), numbers.end(), word); it != numbers.end())
    d->header.wordPos[static_cast<std::size_t>(it - numbers.begin())] = at;
}

void vpSetScreenOptions(int16_t doc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t value) {
  Document* d = findDocument(doc);
  if (!d) return;
  const int32_t at = d->position();
  // The rectangle is normalised, so left 100 and right 10 are stored as 10 and 100.
  if (d->write([&](jf::Bytes& out) {
        jf::appendScreenOptions(out, std::min(left, right), std::min(top, bottom),
                                std::max(left, right), std::max(top, bottom), value);
      }))
    d->header.screenOptionsPos = at;
}

void vpSetEMailOptions(int16_t doc, const char* text1, const char* text2, const char* text3,
                       const char* text4, const char* text5, const char* text6, int16_t option1,
                       int16_t option2) {
  Document* d = findDocument(doc);
  if (!d) return;
  const std::array<std::string_view, 6> texts = {
      trimSpaces(textArg(text1)), trimSpaces(textArg(text2)), trimSpaces(textArg(text3)),
      trimSpaces(textArg(text4)), trimSpaces(textArg(text5)), trimSpaces(textArg(text6))};
  // The mail flag is set only while flag8192 is zero.
  if (d->header.flag8192 == 0) d->header.mailFlags |= kMailFlag;
  // Cleared before the checks, so a call with text 3 or 4 empty leaves earlier e-mail options in
  // the file but no longer named by the header.
  d->header.mailOptionsPos = 0;
  if (texts[2].empty() || texts[3].empty()) return;
  const int32_t at = d->position();
  if (d->write([&](jf::Bytes& out) { jf::appendEMailOptions(out, option1, option2, texts); }))
    d->header.mailOptionsPos = at;
}

void vpSetFaxOptions(int16_t doc, const char* text1, const char* text2, const char* text3,
                     const char* text4, const char* text5, int16_t option) {
  Document* d = findDocument(doc);
  if (!d) return;
  const std::array<std::string_view, 5> texts = {
      trimSpaces(textArg(text1)), trimSpaces(textArg(text2)), trimSpaces(textArg(text3)),
      trimSpaces(textArg(text4)), trimSpaces(textArg(text5))};
  d->header.faxFlags |= kFaxFlag;
  // As with e-mail: the fax flag is always set, and an empty text 3 unlinks earlier fax options.
  d->header.faxOptionsPos = 0;
  if (texts[2].empty()) return;
  const int32_t at = d->position();
  if (d->write([&](jf::Bytes& out) { jf::appendFaxOptions(out, option, texts); }))
    d->header.faxOptionsPos = at;
}

void vpGetFileName(int16_t doc, char* buffer, int16_t size) {
  Document* d = findDocument(doc);
  // A negative size is ignored; the terminator is written just after the copied bytes, at index
  // path.size().
  if (!d || !buffer || size < 0) return;
  const std::string_view path = jf::cutUtf8(trimSpaces(d->path), static_cast<std::size_t>(size));
  std::memcpy(buffer, path.data(), path.size());
  buffer[path.size()] = '\0';
}

int16_t vpGetMajorVersion(void) {
  return VEMO_VERSION_MAJOR;
}

int16_t vpGetMinorVersion(void) {
  return VEMO_VERSION_MINOR;
}

}  // extern "C"
