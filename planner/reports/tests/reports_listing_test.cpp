// Each report of a fixed plan, listed record by record and compared with its stored listing.
// After a reviewed change: TORVANE_UPDATE_REFERENCES=1 ctest --test-dir build -R ReportListing
#include "planner/reports/tests/job_listing.h"
#include "planner/reports/tests/report_test_support.h"

using namespace torvane;

namespace {

// One listing to check: the stored plan's name, summary or schedule, and whether the timeline is
// computed as Plan 1.
struct ListingCase {
  const char* plan;
  bool summary;
  bool plan1;
};

// gtest finds this through argument lookup and prints it as the case's description in failure
// output.
void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << (c.summary ? "summary of " : "schedule of ") << c.plan << (c.plan1 ? "" : ", plan 2");
}

class ReportListing : public ReportTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(ReportListing, MatchesTheStoredListing) {
  const ListingCase c = GetParam();
  const Cinfo info = testPlan(c.plan);
  const Cdyninfo dyn = computed(info, c.plan1);
  const std::string path = jobPath("listing");
  Cprint print(settings(path));
  if (c.summary) {
    print.SummaryPrint(info, dyn, c.plan1, false);
  } else {
    print.PaymentSch(info, dyn, false);
  }
  // gtest streams the message only when the assertion fails, so front() is read only when the
  // vector is not empty.
  ASSERT_TRUE(messages.empty()) << messages.front();
  // The reference name joins report, plan and plan suffix, e.g. {"september", true, false}
  // compares against "summary_september_plan2".
  expectMatchesReference(listJobFile(path), std::string(c.summary ? "summary_" : "schedule_") +
                                                c.plan + (c.plan1 ? "" : "_plan2"));
}

INSTANTIATE_TEST_SUITE_P(Plans, ReportListing,
                         testing::Values(ListingCase{"september", false, true},
                                         ListingCase{"september", true, true},
                                         ListingCase{"september", true, false},
                                         ListingCase{"third_year_march", false, true},
                                         ListingCase{"thirty_debts", false, true},
                                         ListingCase{"thirty_debts", true, true},
                                         ListingCase{"saved_time_below_zero", true, true}),
                         [](const testing::TestParamInfo<ListingCase>& i) {
                           // Names must be unique across the suite, e.g. Summary_september_plan2,
                           // so each combination of report, plan and plan number is listed only
                           // once.
                           return std::string(i.param.summary ? "Summary_" : "Schedule_") +
                                  i.param.plan + (i.param.plan1 ? "" : "_plan2");
                         });

}  // namespace
