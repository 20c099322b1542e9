/*
 * Checks word wrapping and tab stops through the Text records they leave in the job file. SetUp
 * starts a document for each test, and finish ends it and reads the records back. texts keeps only
 * Text records as position and string, and TearDown ends any document finish did not. The cases
 * cover character counts for UTF-8 and other bytes, line breaks, line fitting, long-word
 * splitting, continuation over pages, zero heights, centimetres, tab cells and a seeded random
 * mix.
 */
#include <cmath>
#include <random>
#include <sstream>

#include "docengine/include/vemo32.h"
#include "engine_test_support.h"

using namespace vemo_test;

namespace {

// One placed Text record: its x, its y and its string.
struct Placed {
  float x;
  float y;
  std::string text;
};

class WrapAndTabs : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    path_ = tmpDir() + "/wrap.vmc";
    doc_ = vpStartDoc(0, "t", path_.c_str(), 0, 0, 0, 0, 0);
    ASSERT_GT(doc_, 0);
  }
  void TearDown() override {
    // finish sets doc_ to 0, so TearDown does not end a finished document again.
    if (doc_ > 0) vpEndDoc(doc_, 6);
    EngineTest::TearDown();
  }
  // Ends the document and returns the records after the first page's font and spacing.
  std::vector<Record> finish() {
    vpEndDoc(doc_, 2);
    doc_ = 0;
    job_ = JobBytes::load(path_);
    auto all = readRecords(job_);
    // Skips NewPage, Font and FontSpacing at the start and the closing record at the end.
    return std::vector<Record>(all.begin() + 3, all.end() - 1);
  }
  std::vector<Placed> texts() {
    std::vector<Placed> out;
    // Code 2 is the Text record that wrapping writes.
    for (const auto& r : recordsOf(finish(), 2))
      out.push_back({job_.f32(r.block), job_.f32(r.block + 4), r.trailing});
    return out;
  }
  std::string path_;
  int16_t doc_ = 0;
  JobBytes job_;
};

}  // namespace

TEST_F(WrapAndTabs, TextThatFitsTakesOneLine) {
  const std::string text = "Pay the smallest debt first.";
  // vpWrapText returns how many characters it used. Here all of them fit on one line, and
  // vpWrapCount gives the lines placed by that call.
  EXPECT_EQ(static_cast<int32_t>(text.size()), vpWrapText(doc_, 1, 2, 7, 4, 0.18f, text.c_str()));
  EXPECT_EQ(1, vpWrapCount(doc_));
  EXPECT_EQ(0, vpWrapContinue(doc_, 1, 1, 7, 3, 0.18f));  // nothing left
  const auto placed = texts();
  ASSERT_EQ(1u, placed.size());
  EXPECT_EQ(text, placed[0].text);
  EXPECT_EQ(1.0f, placed[0].x);
  EXPECT_EQ(2.0f, placed[0].y);
}

TEST_F(WrapAndTabs, UsedLengthCountsCharactersNotBytes) {
  const std::string text = "Caf\u00e9 cr\u00e8me \u20ac5";  // 17 bytes, 13 characters
  EXPECT_EQ(17u, text.size());
  // Counts characters, not bytes: é and è take two bytes each and € three, so 17 bytes are 13
  // characters.
  EXPECT_EQ(13, vpWrapText(doc_, 1, 1, 7, 2, 0.2f, text.c_str()));
  const auto placed = texts();
  ASSERT_EQ(1u, placed.size());
  EXPECT_EQ(text, placed[0].text);
}

TEST_F(WrapAndTabs, BytesThatAreNotUtf8AreReadAsWindows1252) {
  // Seven bytes count as seven characters, and the placed text comes back as UTF-8.
  EXPECT_EQ(7, vpWrapText(doc_, 1, 1, 7, 2, 0.2f,
                          "\x80"
                          "5 caf\xE9"));
  const auto placed = texts();
  ASSERT_EQ(1u, placed.size());
  EXPECT_EQ(
      "\u20ac"
      "5 caf\u00e9",
      placed[0].text);
}

TEST_F(WrapAndTabs, CarriageReturnLineFeedEndsALineAndTwoInARowLeaveAnEmptyLine) {
  // 13 characters, counting CR and LF, give two lines. Each placed line ends with a space.
  EXPECT_EQ(13, vpWrapText(doc_, 1, 1, 7, 5, 0.25f, "First\r\nSecond"));
  EXPECT_EQ(2, vpWrapCount(doc_));
  // A, CR, LF, CR, LF, B make six characters and three lines. The empty middle line writes no
  // record, so B sits two lines down at 3 + 2 × 0.25 = 3.5.
  EXPECT_EQ(6, vpWrapText(doc_, 1, 3, 7, 5, 0.25f, "A\r\n\r\nB"));
  EXPECT_EQ(3, vpWrapCount(doc_));
  const auto placed = texts();
  ASSERT_EQ(4u, placed.size());
  EXPECT_EQ("First ", placed[0].text);
  EXPECT_EQ("Second ", placed[1].text);
  EXPECT_EQ(1.25f, placed[1].y);
  EXPECT_EQ("A ", placed[2].text);
  EXPECT_EQ(3.0f, placed[2].y);
  EXPECT_EQ("B ", placed[3].text);
  EXPECT_EQ(3.5f, placed[3].y);  // line 3
}

TEST_F(WrapAndTabs, ParagraphLinesAreAsLongAsTheColumnAllows) {
  const std::string text =
      "Every month the minimum payment of a paid-off debt joins the Attack Money, so the "
      "amount aimed at the next debt grows as the list gets shorter, and the last debts fall "
      "much faster than the first.";
  // The column runs from left 1 to right 3.5, a width of 2.5 inches.
  const float width = 2.5f;
  vpFont(doc_, 0, 10, 0, "Arial");
  EXPECT_EQ(static_cast<int32_t>(text.size()),
            vpWrapText(doc_, 1, 1, 1 + width, 9, 0.18f, text.c_str()));
  // Measure the placed lines in a second document with the same font.
  const int16_t probe = vpStartDoc(0, "probe", "", 0, 0, 0, 0, 0);
  vpFont(probe, 0, 10, 0, "Arial");
  // texts ends doc_, so the lines are measured in the probe document, which has the same font.
  const auto placed = texts();
  ASSERT_GE(placed.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(placed[i].text);
    EXPECT_LE(vpTextWidth(probe, placed[i].text.c_str()), width);
    // Each line drops by the line height: 1, 1.18, 1.36 and so on.
    EXPECT_FLOAT_EQ(1.0f + 0.18f * static_cast<float>(i), placed[i].y);
    // Joining the lines with one space rebuilds the text. So breaks fall at single spaces and the
    // break space itself is not placed.
    joined += (i ? " " : "") + placed[i].text;
    if (i + 1 < placed.size()) {
      // The next line's first word would not have fitted.
      const std::string next = placed[i + 1].text.substr(0, placed[i + 1].text.find(' '));
      EXPECT_GT(vpTextWidth(probe, (placed[i].text + " " + next).c_str()), width);
    }
  }
  EXPECT_EQ(text, joined);
  vpEndDoc(probe, 6);
}

TEST_F(WrapAndTabs, WordWiderThanTheColumnIsSplitAfterTheLastCharacterThatFits) {
  vpFont(doc_, 0, 10, 0, "Arial");
  const std::string word = "Supercalifragilisticexpialidocious";
  // 0.6 inch is narrower than the word at 10 points, so the word is split over several lines with
  // no separator.
  const float width = 0.6f;
  EXPECT_EQ(static_cast<int32_t>(word.size()),
            vpWrapText(doc_, 1, 1, 1 + width, 5, 0.2f, word.c_str()));
  const int16_t probe = vpStartDoc(0, "probe", "", 0, 0, 0, 0, 0);
  vpFont(probe, 0, 10, 0, "Arial");
  const auto placed = texts();
  ASSERT_GE(placed.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    joined += placed[i].text;
    EXPECT_LE(vpTextWidth(probe, placed[i].text.c_str()), width);
    if (i + 1 < placed.size()) {
      // Adding the next piece's first letter would pass the width, so each split comes as late as
      // it can.
      EXPECT_GT(vpTextWidth(probe, (placed[i].text + placed[i + 1].text[0]).c_str()), width);
    }
  }
  EXPECT_EQ(word, joined);
  vpEndDoc(probe, 6);

  // A column narrower than any character still takes one character per line.
  doc_ = vpStartDoc(0, "t", (tmpDir() + "/narrow.vmc").c_str(), 0, 0, 0, 0, 0);
  // texts reset doc_, so this new document is the one TearDown ends. A right edge of 1.001 leaves
  // 0.001 inch, yet each W still gets its own line: three characters, three lines.
  EXPECT_EQ(3, vpWrapText(doc_, 1, 1, 1.001f, 2, 0.2f, "WWW"));
  EXPECT_EQ(3, vpWrapCount(doc_));
}

TEST_F(WrapAndTabs, LongTextContinuesOnTheNextPageUntilDone) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "word" + std::to_string(i) + " ";
  // The text overflows the three line slots; the rest waits for vpWrapContinue.
  const int32_t used = vpWrapText(doc_, 1, 1, 3, 1.6f, 0.2f, text.c_str());  // 3 line slots
  EXPECT_EQ(3, vpWrapCount(doc_));
  EXPECT_GT(used, 0);
  EXPECT_LT(used, static_cast<int32_t>(text.size()));
  int pages = 1;
  // Each round opens a page and continues. A result of 1 means text is left, and the 50-page cap
  // stops a run that never ends.
  for (int32_t more = 1; more == 1 && pages < 50; ++pages) {
    vpNewPage(doc_, 0, 0, 0);
    more = vpWrapContinue(doc_, 1, 1, 3, 1.6f, 0.2f);
  }
  EXPECT_LT(pages, 50);
  // Once everything is placed, continuing again returns 0.
  EXPECT_EQ(0, vpWrapContinue(doc_, 1, 1, 3, 1.6f, 0.2f));
  std::string joined;
  for (const auto& p : texts()) joined += p.text + " ";
  // Each line is placed without its break space, and the text ends with a space. So each line plus
  // one space rebuilds the text.
  EXPECT_EQ(text, joined);
}

TEST_F(WrapAndTabs, ZeroLineHeightOrHeightPlacesNothing) {
  // A line height of 0 places nothing, and so does a height equal to the top (1 to 1).
  EXPECT_EQ(0, vpWrapText(doc_, 1, 1, 5, 3, 0, "text"));
  EXPECT_EQ(0, vpWrapText(doc_, 1, 1, 5, 1, 0.2f, "text"));
  EXPECT_EQ(0, vpWrapCount(doc_));
  const auto records = finish();
  ASSERT_EQ(2u, records.size());  // only the two spacing records
  EXPECT_EQ(21, records[0].code);
  EXPECT_EQ(21, records[1].code);
}

TEST_F(WrapAndTabs, CentimetreDocumentsWrapInTheirOwnUnits) {
  vpEndDoc(doc_, 6);
  doc_ = vpStartDoc(0, "t", path_.c_str(), 1, 0, 0, 0, 0);
  // In a centimetre document every length is in centimetres. The 8 characters are o, n, e, CR, LF,
  // t, w, o.
  EXPECT_EQ(8, vpWrapText(doc_, 2.54f, 2.54f, 15, 10, 0.5f, "one\r\ntwo"));
  const auto placed = texts();
  ASSERT_EQ(2u, placed.size());
  EXPECT_NEAR(2.54f, placed[0].x, 1e-5);
  // The second line sits at 2.54 + 0.5 = 3.04.
  EXPECT_NEAR(3.04f, placed[1].y, 1e-5);
}

TEST_F(WrapAndTabs, TabStopsPlaceCellsByAlignmentPositionAndWidth) {
  // A stop with no letter ("1") is left-aligned (0) at 1, and R4.5 is right-aligned (2) at 4.5.
  // The third cell has no stop and is dropped.
  vpSetTabs(doc_, "1 R4.5");
  vpTabText(doc_, 2, "Name\t12.50\textra");
  // C gives centre alignment (1) at 3. With W2 the cell becomes a ClipText of width 2, but with
  // W0.05 it stays plain Text, and the lowercase c3w2 also gives plain Text. Cells are trimmed,
  // the blank fourth cell writes nothing, and the fifth cell has no stop.
  vpSetTabs(doc_, " C3W0.05 C3W2 c3w2 L1 ");
  vpTabText(doc_, 3, " a \tb\tc\t  \tnot written");
  // A line of only spaces writes nothing.
  vpTabText(doc_, 4, "   ");
  vpSetTabs(doc_, "  ");
  // After the blank vpSetTabs, this line writes nothing.
  vpTabText(doc_, 5, "ignored");
  const auto records = finish();
  ASSERT_EQ(5u, records.size());
  struct Expect {
    int16_t code;
    float x;
    float y;
    int16_t alignment;
    std::string text;
  };
  const std::vector<Expect> expected = {{2, 1, 2, 0, "Name"},
                                        {2, 4.5f, 2, 2, "12.50"},
                                        {2, 3, 3, 1, "a"},
                                        {16, 3, 3, 1, "b"},
                                        {2, 3, 3, 1, "c"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    const Record& r = records[i];
    EXPECT_EQ(expected[i].code, r.code);
    EXPECT_EQ(expected[i].x, job_.f32(r.block));
    EXPECT_EQ(expected[i].y, job_.f32(r.block + 4));
    // ClipText keeps its alignment at 12, Text at 8.
    EXPECT_EQ(expected[i].alignment, job_.i16(r.block + (r.code == 16 ? 12 : 8)));
    EXPECT_EQ(expected[i].text, r.trailing);
  }
  EXPECT_EQ(2.0f, job_.f32(records[3].block + 8));  // the clip width
}

TEST_F(WrapAndTabs, AnyMixOfSpacesAndLineBreaksIsPlacedWholeAcrossContinuations) {
  // Seeded mixes of words, runs of spaces, lone and paired CR/LF, in narrow and wide columns:
  // every call ends, and the non-space characters placed are exactly those of the text.
  std::mt19937 random(20261212);
  const std::vector<std::string> pieces = {
      "a", "Wide", "  ", " ", "\r\n", "\r", "\n", "xyzzy", "Supercalifragilistic"};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    // Each round draws a piece count, then the pieces, then a width from 0.05 to 3.04 inches. The
    // replay below must draw in this same order.
    const int count = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const float width = 0.05f + static_cast<float>(random() % 300) / 100.0f;
    SCOPED_TRACE(::testing::Message() << "round " << round << " width " << width);
    // Each round starts on a new page and continues until the call returns 0, with 1000 pages as
    // the bound.
    vpNewPage(doc_, 0, 0, 0);
    const int32_t used = vpWrapText(doc_, 1, 1, 1 + width, 2, 0.2f, text.c_str());
    // The first call can claim no more characters than the text has bytes.
    EXPECT_LE(used, static_cast<int32_t>(text.size()));
    int pages = 0;
    while (vpWrapContinue(doc_, 1, 1, 1 + width, 2, 0.2f) == 1) {
      vpNewPage(doc_, 0, 0, 0);
      ASSERT_LT(++pages, 1000);
    }
  }
  // Compare the letters written with the letters given, over the whole run.
  std::mt19937 replay(20261212);
  std::string given;
  for (int round = 0; round < 150; ++round) {
    const int count = 1 + static_cast<int>(replay() % 30);
    for (int i = 0; i < count; ++i) given += pieces[replay() % pieces.size()];
    // Discards the width draw so the next round's draws line up.
    replay();
  }
  std::string written;
  for (const auto& p : texts()) written += p.text;
  // Spaces, CR and LF may be dropped or added at line ends, so only the other characters are
  // compared.
  auto letters = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ' && c != '\r' && c != '\n') out += c;
    return out;
  };
  EXPECT_EQ(letters(given), letters(written));
}
