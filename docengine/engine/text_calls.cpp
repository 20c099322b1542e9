// Fonts, single lines of text and measuring.
#include "docengine/engine/document_table.h"
#include "docengine/engine/printer_notice.h"
#include "docengine/engine/text_measure.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/include/vemo32.h"
#include "textcodec/text_codec.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;

extern "C" {

// Trims spaces from the face. An unknown document or a blank face writes nothing and keeps the
// current font. Otherwise the Font record is written and the style, size, colour and face are kept
// on the document, where measuring reads them.
void vpFont(int16_t doc, int16_t style, float size, int32_t colour, const char* face) {
  Document* d = findDocument(doc);
  const std::string_view name = trimSpaces(textArg(face));
  if (!d || name.empty()) return;
  d->write([&](jf::Bytes& out) { jf::appendFont(out, style, size, colour, name); });
  d->fontStyle = style;
  d->fontSize = size;
  d->fontColour = colour;
  d->fontFace = std::string(name);
}

// Spacing is kept in points; vpTextWidth divides it by 72 to add inches per gap. Every call on a
// known document writes a record.
void vpFontSpacing(int16_t doc, double spacing) {
  Document* d = findDocument(doc);
  if (!d) return;
  d->spacing = spacing;
  d->write([&](jf::Bytes& out) { jf::appendFontSpacing(out, spacing); });
}

void vpText(int16_t doc, float x, float y, int16_t alignment, const char* text) {
  Document* d = findDocument(doc);
  // Blank means NULL, empty, or only spaces after trimming. Text that passes is written untrimmed.
  if (!d || trimSpaces(textArg(text)).empty()) return;
  d->write([&](jf::Bytes& out) {
    jf::appendText(out, jf::RecordCode::Text, x, y, alignment, textArg(text));
  });
}

void vpAngleText(int16_t doc, float x, float y, int16_t angle, const char* text) {
  Document* d = findDocument(doc);
  // Only NULL or empty text is skipped; spaces alone are still written.
  if (!d || textArg(text).empty()) return;
  d->write([&](jf::Bytes& out) {
    jf::appendText(out, jf::RecordCode::AngleText, x, y, angle, textArg(text));
  });
}

void vpClipText(int16_t doc, float x, float y, float width, int16_t alignment, const char* text) {
  Document* d = findDocument(doc);
  if (!d || trimSpaces(textArg(text)).empty()) return;
  d->write([&](jf::Bytes& out) { jf::appendClipText(out, x, y, width, alignment, textArg(text)); });
}

// Measures UTF-8 text in inches with the current font at the default printer's resolution. It then
// adds spacing and converts to centimetres for documents in unit 1. An unknown document gives 0.
float vpTextWidth(int16_t doc, const char* text) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  const std::u32string chars = textcodec::decodeUtf8(textArg(text));
  double width = 0;
  const TextMeasure measure(*d);
  // With no printer the notice is shown once per process, and that flag is shared by all
  // documents. With no font the width stays 0 and nothing is shown. In both cases spacing is still
  // added below.
  if (measure.status() == TextMeasure::Status::Ready) {
    width = measure.width(chars);
  } else if (measure.status() == TextMeasure::Status::NoPrinter) {
    static bool noticeShown = false;
    if (!noticeShown) showNoPrinterNotice();
    noticeShown = true;
  }
  // One gap for each pair of neighbouring characters: spacing 72 on "abc" adds 72 / 72 × 2 = 2
  // inches. A single character gets none.
  if (chars.size() > 1) width += d->spacing / 72.0 * static_cast<double>(chars.size() - 1);
  // A centimetre document turns 2 inches into 5.08.
  if (d->header.units == 1) width *= 2.54;
  return static_cast<float>(width);
}

}  // extern "C"
