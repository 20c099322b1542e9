// Page fields, lines and closed shapes: each call appends one record, values passed on as given.
#include "docengine/engine/document_table.h"
#include "docengine/include/vemo32.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;

extern "C" {

// When findDocument finds no document for the number, for example one already ended or never
// started, the call writes nothing and reports nothing.
void vpPageNo(int16_t doc, float x, float y, int16_t alignment, int16_t fourth) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) {
      // The fourth argument goes into the record unchanged next to the alignment.
      jf::appendPageField(out, jf::RecordCode::PageNo, x, y, alignment, fourth);
    });
}

// Same layout as vpPageNo; only the record code PageCount differs.
void vpPageCount(int16_t doc, float x, float y, int16_t alignment, int16_t fourth) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) {
      jf::appendPageField(out, jf::RecordCode::PageCount, x, y, alignment, fourth);
    });
}

// A line takes one width and one colour; the closed shapes below take two colours.
void vpLine(int16_t doc, float x1, float y1, float x2, float y2, float width, int32_t colour) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) { jf::appendLine(out, x1, y1, x2, y2, width, colour); });
}

// Rectangle and ellipse share appendShape and are told apart only by their record code.
void vpRect(int16_t doc, float x1, float y1, float x2, float y2, float width, int32_t colour1,
            int32_t colour2) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) {
      jf::appendShape(out, jf::RecordCode::Rect, x1, y1, x2, y2, width, colour1, colour2);
    });
}

void vpEllipse(int16_t doc, float x1, float y1, float x2, float y2, float width, int32_t colour1,
               int32_t colour2) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) {
      jf::appendShape(out, jf::RecordCode::Ellipse, x1, y1, x2, y2, width, colour1, colour2);
    });
}

// The four coordinate pairs are passed as one braced list in the order the caller gave them.
void vpArc(int16_t doc, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
           float y4) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) { jf::appendArc(out, {x1, y1, x2, y2, x3, y3, x4, y4}); });
}

// Same eight coordinates as vpArc plus one colour.
void vpPie(int16_t doc, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
           float y4, int32_t colour) {
  if (Document* d = findDocument(doc))
    d->write([&](jf::Bytes& out) { jf::appendPie(out, {x1, y1, x2, y2, x3, y3, x4, y4}, colour); });
}

}  // extern "C"
