#include "planner/storage/plan_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace torvane;

namespace {

using namespace std::chrono;

TEST(PlanJson, RoundTripsEverythingTheRecordKeeps) {
  Cinfo info;
  info.SetStartDate(2031y / March / 1d);
  info.SetIncome(4321.5);
  info.SetFMbase(250, true);
  info.SetFMgrowthFraction(1.5, true);  // 150 %: a fraction of 1 or more survives the trip
  info.AddFM(2, 20.25, true, false);
  info.AddFM(9, 90, true, false);
  info.SetFMbase(-10, false);
  info.AddFM(0, 5, false, false);
  info.AddDebt("Visa \"gold\"", 1234.56, -45.67, 0.1899);
  info.AddDebt("Car", 9000, -260, 0.069);

  const QByteArray json = QJsonDocument(planToJson(info)).toJson();
  const Cinfo back = planFromJson(json);
  EXPECT_EQ(back.GetStartDate(), 2031y / March / 1d);
  EXPECT_EQ(back.GetIncome(), 4321.5);
  for (bool plan1 : {true, false}) {
    EXPECT_EQ(back.GetFMIndex(plan1), info.GetFMIndex(plan1));
    for (int32_t code : {Cinfo::kFMGrowth, Cinfo::kFMBase}) {
      EXPECT_EQ(back.GetFM(0, code, plan1), info.GetFM(0, code, plan1));
    }
    for (int16_t i = 0; i < static_cast<int16_t>(info.GetFMIndex(plan1).size()); ++i) {
      EXPECT_EQ(back.GetFM(i, Cinfo::kFMAmount, plan1), info.GetFM(i, Cinfo::kFMAmount, plan1));
    }
  }
  ASSERT_EQ(back.GetDebtCount(), 2);
  for (int16_t d = 0; d < 2; ++d) {
    for (int32_t code = Cinfo::kDebtName; code <= Cinfo::kDebtMinInterest; ++code) {
      EXPECT_EQ(back.GetDebt(d, code), info.GetDebt(d, code)) << d << " " << code;
    }
  }
  // Writing the read plan gives the same text again.
  EXPECT_EQ(QJsonDocument(planToJson(back)).toJson(), json);
}

// A plan file may hold overrides out of order or before the start month; its JSON form shows
// them as they are, and reading that form back sorts them or refuses the month.
TEST(PlanJson, OverridesAreReadByMonthAndNeverBeforeTheStart) {
  Cinfo info;
  info.SetStartDate(2031y / March / 1d);
  info.AddFM(15, 0, true, false);
  info.AddFM(3, 1200, true, false);
  info.AddFM(3, 1300, true, false);  // the same month again replaces the amount
  const QByteArray json = QJsonDocument(planToJson(info)).toJson();
  const Cinfo back = planFromJson(json);
  EXPECT_EQ(back.GetFMIndex(true), (std::vector<int16_t>{3, 15}));
  EXPECT_EQ(back.GetFM(0, Cinfo::kFMAmount, true).number(), 1300);
  EXPECT_EQ(back.GetFM(1, Cinfo::kFMAmount, true).number(), 0);

  info.AddFM(-1, 5, false, false);
  try {
    planFromJson(QJsonDocument(planToJson(info)).toJson());
    ADD_FAILURE() << "month -1 was read";
  } catch (const PlanJsonError& e) {
    EXPECT_STREQ(e.what(), "plan2.overrides[0][0]: expected a whole month index from 0 to 32767");
  }
}

TEST(PlanJson, PlanWithoutOverridesWritesEmptyLists) {
  Cinfo info;
  info.SetStartDate(2027y / September / 1d);
  info.AddDebt("A", 100, -10, 0);
  const QJsonObject o = planToJson(info);
  EXPECT_TRUE(
      o[QStringLiteral("plan1")].toObject()[QStringLiteral("overrides")].toArray().isEmpty());
  EXPECT_EQ(o[QStringLiteral("start")].toString(), QStringLiteral("2027-09"));
}

// Payments are recorded by a debt's name, so a plan never holds one name twice; names that
// differ by a byte are different names, as the payment log takes them.
TEST(PlanJson, ADebtNameTakenAlreadyIsRefused) {
  Cinfo info;
  info.SetStartDate(2027y / September / 1d);
  for (const char* name : {"Visa", "visa", "Visa ", "Car", "Visa"}) info.AddDebt(name, 100, -10, 0);
  try {
    planFromJson(QJsonDocument(planToJson(info)).toJson());
    ADD_FAILURE() << "a second Visa was read";
  } catch (const PlanJsonError& e) {
    EXPECT_STREQ(e.what(), "debts[4].name: \"Visa\" is the name of debts[0] already; each debt "
                           "needs a name of its own");
  }
  info.DeleteDebt(4);
  EXPECT_EQ(planFromJson(QJsonDocument(planToJson(info)).toJson()).GetDebtCount(), 4);
}

}  // namespace
