// One open vemo32 document as the reports draw it: Arial throughout, coordinates in inches as
// single-precision numbers, colours as Windows colour values.
#pragma once

#include <cstdint>
#include <string>

#include "planner/reports/vemo_binding.h"

namespace torvane::reports {

inline constexpr int32_t kBlack = 0;
inline constexpr int32_t kGreen = 65280;
inline constexpr int32_t kYellow = 65535;
inline constexpr int32_t kWhite = 16777215;
inline constexpr float kRule = 0.65f;  // width of every line and frame, in points

enum Align : int16_t { kLeft = 0, kCentre = 1, kRight = 2 };

class ReportDocument {
 public:
  ReportDocument(const VemoCalls& calls, int16_t doc) : vp_(calls), doc_(doc) {}

  void font(int16_t style, float size, int32_t colour = kBlack) {
    vp_.vpFont(doc_, style, size, colour, "Arial");
  }
  void text(float x, float y, Align align, const std::string& s) {
    vp_.vpText(doc_, x, y, align, s.c_str());
  }
  void line(float x1, float y1, float x2, float y2) {
    vp_.vpLine(doc_, x1, y1, x2, y2, kRule, kBlack);
  }
  void rect(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2) {
    vp_.vpRect(doc_, x1, y1, x2, y2, kRule, colour1, colour2);
  }
  void wrapText(float x1, float y1, float x2, float y2, float lineHeight, const std::string& s) {
    vp_.vpWrapText(doc_, x1, y1, x2, y2, lineHeight, s.c_str());
  }
  // The title block at the top of every page: a green box from (0.75, 0.5) to (right, bottom),
  // the program name, the report's title and its date centred on x = centre.
  void titleBlock(float right, float bottom, float centre, const std::string& title,
                  const std::string& reportDate) {
    constexpr float kTop = 0.5f;
    rect(0.75f, kTop, right, bottom, kGreen, kBlack);
    font(1, 16);
    text(centre, kTop + 0.09f, kCentre, "Marlowen");
    font(1, 12);
    text(centre, kTop + 0.36f, kCentre, title);
    text(centre, kTop + 0.63f, kCentre, "Report Date: " + reportDate);
  }
  void pageNo(float x, float y) { vp_.vpPageNo(doc_, x, y, kLeft, 0); }
  void newPage(int16_t orientation) { vp_.vpNewPage(doc_, 0, orientation, 0); }
  // One of the VP_VIEWER_* results.
  int16_t end(int16_t mode) { return vp_.vpEndDoc(doc_, mode); }

 private:
  VemoCalls vp_;
  int16_t doc_;
};

}  // namespace torvane::reports
