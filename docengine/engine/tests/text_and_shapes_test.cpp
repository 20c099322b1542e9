/*
 * Checks the job records written by text, font and shape calls. Each test draws on a fresh
 * document, reads the job file back, and compares record codes, sizes and fields at fixed offsets
 * in each record's block. It also checks that blank text is dropped and that coordinates are
 * stored as given. Finally it checks how text width follows font style, character spacing and
 * centimetre units.
 */
#include <cmath>

#include "docengine/include/vemo32.h"
#include "engine_test_support.h"

using namespace vemo_test;

namespace {

class TextAndShapes : public EngineTest {
 protected:
  // Runs the drawing calls on a fresh document and returns what came after its default font.
  template <typename F>
  std::vector<Record> drawn(F&& draw, int16_t units = 0) {
    // Units 0 are inches and 1 centimetres. The file is loaded after the document ends with mode
    // 2. job_ is kept as a member because each Record's block is an offset that the test reads
    // through job_.
    path_ = tmpDir() + "/drawn.vmc";
    const int16_t doc = vpStartDoc(0, "t", path_.c_str(), units, 0, 0, 0, 0);
    EXPECT_GT(doc, 0);
    draw(doc);
    vpEndDoc(doc, 2);
    job_ = JobBytes::load(path_);
    auto all = readRecords(job_);
    return std::vector<Record>(all.begin() + 3,
                               all.end() - 1);  // NewPage, Font, FontSpacing ... DocEnd
  }
  std::string path_;
  JobBytes job_;
};

}  // namespace

// vpText and vpClipText skip text that is NULL, empty or only spaces. vpAngleText skips only empty
// text, so the spaces-only angled text survives. Kept text is stored untrimmed, and seven calls
// give three records.
TEST_F(TextAndShapes, TextCallsDropBlankTextsAndKeepTheRestUnchanged) {
  const auto records = drawn([](int16_t doc) {
    vpText(doc, 1, 2, 0, "   ");
    vpText(doc, 1.5f, 2.25f, 2, " A ");
    vpText(doc, 1, 2, 0, nullptr);
    vpClipText(doc, 1, 2, 3, 1, "  ");
    vpClipText(doc, 0.5f, 1, 2, 1, "clip me");
    vpAngleText(doc, 1, 2, 90, "");
    vpAngleText(doc, 3, 4, 45, "  ");
  });
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(2, records[0].code);
  // Text block: x at 0, y at 4, and the alignment as a 16-bit value at 8. The string follows the
  // block.
  EXPECT_EQ(1.5f, job_.f32(records[0].block));
  EXPECT_EQ(2.25f, job_.f32(records[0].block + 4));
  EXPECT_EQ(2, job_.i16(records[0].block + 8));
  EXPECT_EQ(" A ", records[0].trailing);
  EXPECT_EQ(16, records[1].code);
  // ClipText keeps x and y in the same places but puts the width at 8 and the alignment at 12.
  EXPECT_EQ(2.0f, job_.f32(records[1].block + 8));
  EXPECT_EQ(1, job_.i16(records[1].block + 12));
  EXPECT_EQ("clip me", records[1].trailing);
  EXPECT_EQ(3, records[2].code);
  // AngleText stores the angle where Text stores the alignment.
  EXPECT_EQ(45, job_.i16(records[2].block + 8));
  EXPECT_EQ("  ", records[2].trailing);
}

TEST_F(TextAndShapes, FontRecordsTheTrimmedFaceAndAnEmptyFaceIsIgnored) {
  const auto records = drawn([](int16_t doc) {
    vpFont(doc, 3, 12.5f, 0x0000FF, "  Arial  ");
    vpFont(doc, 1, 20, 0, "   ");
    vpFontSpacing(doc, 1.5);
  });
  // The spaces-only face leaves no record, so only the Font and FontSpacing records follow.
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(7, records[0].code);
  EXPECT_EQ(3, job_.i16(records[0].block));
  // Font block: style at 0, size at 2 and colour at 6. The face after it has its spaces trimmed.
  EXPECT_EQ(12.5f, job_.f32(records[0].block + 2));
  EXPECT_EQ(0x0000FF, job_.i32(records[0].block + 6));
  EXPECT_EQ("Arial", records[0].trailing);
  EXPECT_EQ(21, records[1].code);
  // Spacing is stored as a 64-bit double.
  EXPECT_EQ(1.5, job_.f64(records[1].block));
}

TEST_F(TextAndShapes, ShapesAndPageFieldsAreWrittenAsGiven) {
  const auto records = drawn([](int16_t doc) {
    vpLine(doc, 0.5f, 1, 7.5f, 1, 0.65f, 0);
    vpRect(doc, 5, 4, 1, 2, 0.65f, 65535, 16777215);  // reversed corners stay reversed
    vpEllipse(doc, 1, 2, 3, 4, 1, 255, 0);
    vpPageNo(doc, 4.25f, 10.5f, 0, 0);
    vpPageCount(doc, 4, 10, 2, 7);
    vpArc(doc, 1, 2, 3, 4, 5, 6, 7, 8);
    vpPie(doc, 1, 2, 3, 4, 5, 6, 7, 8, 0x00FF00);
  });
  ASSERT_EQ(7u, records.size());
  const Record& line = records[0];
  EXPECT_EQ(5, line.code);
  // A record's size is the step to the next record's position. Here it is two bytes more than the
  // block fields: the line's last field ends at 22 + 4 = 26, and its size is 28.
  EXPECT_EQ(28u, line.size);
  EXPECT_EQ(28, records[1].position - line.position);
  // The 0.65 argument sits at 16, followed by a 16-bit and a 32-bit field, both zero here.
  EXPECT_EQ(0.65f, job_.f32(line.block + 16));
  EXPECT_EQ(0, job_.i16(line.block + 20));
  EXPECT_EQ(0, job_.i32(line.block + 22));

  const Record& rect = records[1];
  EXPECT_EQ(6, rect.code);
  EXPECT_EQ(32u, rect.size);
  // Corners are not reordered: 5,4 and then 1,2 are stored just as passed.
  EXPECT_EQ(5.0f, job_.f32(rect.block));
  EXPECT_EQ(4.0f, job_.f32(rect.block + 4));
  EXPECT_EQ(1.0f, job_.f32(rect.block + 8));
  EXPECT_EQ(2.0f, job_.f32(rect.block + 12));
  // The rectangle's two colour arguments land at 22 and 26.
  EXPECT_EQ(65535, job_.i32(rect.block + 22));
  EXPECT_EQ(16777215, job_.i32(rect.block + 26));
  EXPECT_EQ(20, records[2].code);
  // The ellipse's first colour sits at 22, as the rectangle's does.
  EXPECT_EQ(255, job_.i32(records[2].block + 22));

  EXPECT_EQ(4, records[3].code);
  // PageNo holds two floats and two 16-bit fields: 12 bytes plus two.
  EXPECT_EQ(14u, records[3].size);
  EXPECT_EQ(4.25f, job_.f32(records[3].block));
  EXPECT_EQ(10, records[4].code);
  // PageCount's last two arguments sit at 8 and 10.
  EXPECT_EQ(2, job_.i16(records[4].block + 8));
  EXPECT_EQ(7, job_.i16(records[4].block + 10));

  EXPECT_EQ(22, records[5].code);
  EXPECT_EQ(34u, records[5].size);
  // Arc stores its eight floats in argument order, 32 bytes plus two. The pie adds its colour
  // after them, at 32.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(static_cast<float>(i + 1),
              job_.f32(records[5].block + 4 * static_cast<std::size_t>(i)));
  EXPECT_EQ(23, records[6].code);
  EXPECT_EQ(38u, records[6].size);
  EXPECT_EQ(0x00FF00, job_.i32(records[6].block + 32));
}

TEST_F(TextAndShapes, TextWidthUsesThePrinterResolutionFontStyleSpacingAndUnits) {
  const std::string path = tmpDir() + "/width.vmc";
  const int16_t doc = vpStartDoc(0, "t", path.c_str(), 0, 0, 0, 0, 0);
  vpFont(doc, 1, 12, 0, "Arial");
  // Liberation Sans Bold, 100 px per em at 600 dpi: hinted advances sum to 892 px.
  EXPECT_FLOAT_EQ(892.0f / 600.0f, vpTextWidth(doc, "Payment Schedule"));
  // Style 1 gives the bold width. Adding styles 4 and 8 must leave it unchanged, while style 0
  // must measure narrower.
  const float bold = vpTextWidth(doc, "Payment Schedule");
  vpFont(doc, 1 | 4 | 8, 12, 0, "Arial");
  EXPECT_EQ(bold, vpTextWidth(doc, "Payment Schedule"));  // underline, strike-through: same width
  vpFont(doc, 0, 12, 0, "Arial");
  const float regular = vpTextWidth(doc, "Payment Schedule");
  EXPECT_LT(regular, bold);
  vpFont(doc, 2, 12, 0, "Arial");
  EXPECT_GT(vpTextWidth(doc, "Payment Schedule"), 0.0f);

  vpFont(doc, 0, 10, 0, "Arial");
  const float abc = vpTextWidth(doc, "abc");
  const float a = vpTextWidth(doc, "a");
  vpFontSpacing(doc, 72);
  // Spacing of 72 points adds one inch per gap. The two gaps in "abc" add 2, the single "a" gets
  // nothing, and empty text stays 0.
  EXPECT_FLOAT_EQ(abc + 2.0f, vpTextWidth(doc, "abc"));
  EXPECT_FLOAT_EQ(a, vpTextWidth(doc, "a"));
  EXPECT_EQ(0.0f, vpTextWidth(doc, ""));
  vpEndDoc(doc, 6);

  // A centimetre document multiplies the inch width by 2.54. No spacing is set on this new
  // document, so the result is abc × 2.54.
  const int16_t cm = vpStartDoc(0, "t", "", 1, 0, 0, 0, 0);
  vpFont(cm, 0, 10, 0, "Arial");
  EXPECT_FLOAT_EQ(abc * 2.54f, vpTextWidth(cm, "abc"));
  vpEndDoc(cm, 6);
}
