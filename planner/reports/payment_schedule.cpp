// The payment schedule: landscape pages laid out for 11 x 8.5 inches, one block per calendar
// year with twelve month columns.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/reports/print_report.h"

namespace torvane {

using namespace reports;

namespace {

constexpr float kTop = 0.5f;
constexpr float kLeftEdge = 0.75f;
constexpr float kRowHeight = 0.18f;
constexpr float kTextDrop = 0.045f;
constexpr float kHalfColumn = 0.335f;
constexpr int16_t kLandscape = 1;
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Boundary k (0 to 12) of the month columns; column j (1 to 12) lies between x(j - 1) and x(j).
float x(int k) {
  return 0.75f + 1.14f + 0.67f * static_cast<float>(k);
}

struct Cell {
  enum Kind { Empty, Amount, Text } kind = Empty;
  std::string text;
  double amount = 0;
};

// One calendar year: per debt in payoff order its description and twelve month cells, then the
// Attack Money row.
struct YearTable {
  std::vector<std::string> descriptions;
  std::vector<std::array<Cell, 13>> rows;  // cells 1 to 12 are January to December
};

class ScheduleReport {
 public:
  ScheduleReport(ReportDocument& doc, const Cinfo& info, const Cdyninfo& dyn,
                 const PayoffOrder& order, const PrintSettings& settings)
      : doc_(doc), info_(info), dyn_(dyn), order_(order), settings_(settings) {}

  void draw();

 private:
  YearTable yearTable(int year) const;
  Cell paymentCell(int16_t debt, int month) const;
  void header();
  void footer();
  void yearLabel(int year);
  void rowFrame();
  void debtRow(const std::string& description, const std::array<Cell, 13>& cells);
  void attackMoneyRow(const std::array<Cell, 13>& cells);

  ReportDocument& doc_;
  const Cinfo& info_;
  const Cdyninfo& dyn_;
  const PayoffOrder& order_;
  const PrintSettings& settings_;
  float J_ = 0;  // top of the last drawn row
  float S_ = 0;  // bottom of the row being drawn
  float y_ = 0;  // text line of the row being drawn
};

std::string currency(const PrintSettings& settings, double amount) {
  return settings.regional.currencyText(amount, 2);
}

Cell ScheduleReport::paymentCell(int16_t debt, int month) const {
  // Months past a 16-bit index lie past every payoff; the timeline answers "Paid Off" there.
  const Value v =
      dyn_.GetInfo(debt, static_cast<int16_t>(std::min(month, 32767)), Cdyninfo::kPayment);
  if (v.isNumber()) return {Cell::Amount, currency(settings_, 0.0 - v.number()), 0};
  return {Cell::Text, v.text(), 0};
}

YearTable ScheduleReport::yearTable(int year) const {
  const std::chrono::year_month_day start = info_.GetStartDate();
  const int d = year - static_cast<int>(start.year());
  const int m0 = static_cast<int>(static_cast<unsigned>(start.month()));
  const int a = d <= 0 ? 12 * d : 12 * d - m0 + 1;  // month index of the block's January

  YearTable t;
  for (const PayoffEntry& e : order_) {
    std::array<Cell, 13> cells{};
    for (int j = 1; j <= 12; ++j) {
      if (d == 0) {
        if (j >= m0) cells[j] = paymentCell(e.position, j - m0);
      } else {
        cells[j] = paymentCell(e.position, a + j - 1);
      }
    }
    t.descriptions.push_back(info_.GetDebt(e.position, Cinfo::kDebtName).text());
    t.rows.push_back(cells);
  }

  // The Attack Money row ends with the month after the last payment of the plan.
  std::array<Cell, 13> attack{};
  auto applied = [this](int month) {
    return Cell{Cell::Amount, {}, dyn_.GetCalcFM(static_cast<int16_t>(std::min(month, 32767)))};
  };
  if (d == 0) {
    const std::array<Cell, 13>& last = t.rows.back();
    int k = 0;
    bool outside = true;
    for (int j = 1; j <= 12; ++j) {
      if (last[j].kind == Cell::Amount) {
        attack[j] = applied(k++);
        outside = false;
      } else if (!outside) {
        attack[j] = applied(k);
        outside = true;
      }
    }
  } else {
    for (int j = 1; j <= 12; ++j) {
      const int month = a + j - 1;
      attack[j] = applied(month);
      if (month >= dyn_.GetMaxTime()) break;
    }
  }
  t.rows.push_back(attack);
  return t;
}

void ScheduleReport::header() {
  doc_.titleBlock(10.25f, kTop + 1.26f, 5.5f, "Payment Schedule",
                  settings_.regional.reportDate(settings_.today));
  const float B = kTop + 1.53f;
  doc_.rect(x(0), B, x(12), B + kRowHeight, kYellow, kWhite);
  doc_.line(x(0), B, x(12), B);
  for (int k = 0; k <= 12; ++k) doc_.line(x(k), B, x(k), B + kRowHeight);
  doc_.font(0, 9);
  for (int k = 0; k <= 11; ++k)
    doc_.text(x(k) + kHalfColumn, B + kTextDrop, kCentre, kMonthNames[k]);
  J_ = B;
}

void ScheduleReport::footer() {
  doc_.font(0, 9);
  doc_.text(5.5f, 8, kCentre, "confirm minimum payment on statement");
  doc_.text(9.65f, 8, kLeft, "page");
  doc_.pageNo(10, 8);
}

void ScheduleReport::yearLabel(int year) {
  doc_.font(1, 12);
  doc_.text(1.32f, J_, kCentre, std::to_string(year));
}

void ScheduleReport::rowFrame() {
  J_ = J_ + kRowHeight;
  S_ = J_ + kRowHeight;
  doc_.rect(kLeftEdge, J_, x(0), S_, kYellow, kWhite);
  doc_.line(kLeftEdge, J_, x(12), J_);
  doc_.line(kLeftEdge, J_, kLeftEdge, S_);
  for (int k = 0; k <= 12; ++k) doc_.line(x(k), J_, x(k), S_);
  doc_.line(kLeftEdge, S_, x(12), S_);
  y_ = J_ + kTextDrop;
}

void ScheduleReport::debtRow(const std::string& description, const std::array<Cell, 13>& cells) {
  rowFrame();
  for (int j = 1; j <= 12; ++j) {
    const Cell& c = cells[j];
    if (c.kind == Cell::Amount) {
      doc_.font(0, 9);
      doc_.text(x(j) - 0.05f, y_, kRight, c.text);
      continue;
    }
    // "Paid Off" sits on green; an empty cell's text is dropped by the engine.
    if (c.kind == Cell::Text) doc_.rect(x(j - 1), J_, x(j), S_, kGreen, kBlack);
    doc_.font(0, 9);
    doc_.text(x(j) - kHalfColumn, y_, kCentre, c.text);
  }
  doc_.font(0, 9);
  doc_.text(0.8f, y_, kLeft, description);
}

void ScheduleReport::attackMoneyRow(const std::array<Cell, 13>& cells) {
  J_ = J_ + 0.09f;
  rowFrame();
  doc_.font(0, 9);
  doc_.text(0.8f, y_, kLeft, "Attack Money");
  for (int j = 1; j <= 12; ++j) {
    if (cells[j].kind == Cell::Amount) {
      doc_.font(0, 9);
      doc_.text(x(j) - 0.05f, y_, kRight, currency(settings_, cells[j].amount));
    } else {
      doc_.font(0, 9, kWhite);
      doc_.text(x(j) - kHalfColumn, y_, kCentre, "");
    }
  }
}

void ScheduleReport::draw() {
  const int firstYear = static_cast<int>(info_.GetStartDate().year());
  const size_t n = order_.size();
  bool firstYearBlock = true;
  header();
  for (int yearOffset = 0;; ++yearOffset) {
    footer();
    const int year = firstYear + yearOffset;
    const YearTable table = yearTable(year);
    // The document ends with the first later year whose January finds the last debt paid off.
    if (table.rows[n - 1][1].kind != Cell::Amount && !firstYearBlock) break;
    yearLabel(year);
    firstYearBlock = false;
    for (size_t r = 0; r < n;) {
      if (J_ >= 7.0f) {
        doc_.newPage(kLandscape);
        header();
        yearLabel(year);
      } else {
        debtRow(table.descriptions[r], table.rows[r]);
        ++r;
      }
    }
    attackMoneyRow(table.rows[n]);
    const float R = J_;
    if (R + kRowHeight * static_cast<float>(n + 4) >= 8.0f) {
      doc_.newPage(kLandscape);
      header();
    } else {
      J_ = R + 0.36f;
    }
  }
}

}  // namespace

void Cprint::PaymentSch(const Cinfo& CurBudget, const Cdyninfo& CurDynamic, bool NoView) {
  const std::optional<PayoffOrder> order = payoffOrder(CurBudget, CurDynamic);
  if (!order) return;
  std::optional<ReportDocument> doc = startDocument("Payment Schedule", kLandscape);
  if (!doc) return;
  ScheduleReport(*doc, CurBudget, CurDynamic, *order, settings_).draw();
  handOver(*doc, NoView);
}

}  // namespace torvane
