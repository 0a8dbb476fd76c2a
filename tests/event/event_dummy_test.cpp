/*
 * event_dummy_test.cpp - dummy series of events in a list over series
 * blocks: date keys under ADD and OR (Mondays per month from pandas,
 * event_mondays.csv), the AND rule, combinations (MULT, a member cycle,
 * the work array given back), DATEKEY indicators, unplaceable
 * occurrences, WEASTER, the statistics, and dummies by name and outlier.
 */
#include <cmath>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "event/event_dummy.h"
#include "event/event_list.h"
#include "event/event_names.h"
#include "event/event_qualifiers.h"
#include "event/event_registry.h"
#include "host/missing_values.h"
#include "tests/event/dummy_series.h"
#include "tests/event/event_fixture.h"
#include "tests/interval/custom_test_support.h"
#include "tests/interval/oracle_csv.h"
#include "tests/support/module_host.h"

namespace {

using orvtest::day;

using Fixture = orvtest::EventFixture;

// A monthly series of 24 months from January 2020 is checked against event_mondays.csv, where
// column 0 of each row must equal the time id and column 1 the ADD value, which is the number of
// Mondays in that month.
TEST(EventDummy, MondaysPerMonthUnderAddAndOr)
{
    Fixture f;
    orvtest::TestSeries months;
    orvtest::makeSeries(months, "MONTH", day(2020, 1, 1), 24);
    const auto rows = orvtest::readOracleCsv("event_mondays.csv");
    ASSERT_EQ(rows.size(), 24u);
    ZTSEV_EVENT *mondays = f.keyword("MONDAY");
    ASSERT_NE(mondays, nullptr);
    int status = -1;
    std::vector<double> added = f.dummy(mondays, &months.block, &status);
    EXPECT_EQ(status, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(months.ids[i], rows[i].number(0)) << "line " << rows[i].line;
        EXPECT_EQ(added[i], rows[i].number(1)) << "line " << rows[i].line;
    }
    // Under OR each month yields 1 rather than its count, since every month holds at least one
    // Monday.
    mondays->effective.rule = ZTSEV_RULE_OR;
    EXPECT_EQ(f.dummy(mondays, &months.block, &status), std::vector<double>(24, 1.0));
}

TEST(EventDummy, AndRuleNeedsEveryOperand)
{
    Fixture f;
    orvtest::TestSeries days;
    // The 14 days run from 1 to 14 January, so index 5 is Monday the 6th, 6 is Tuesday the 7th, 12
    // is Monday the 13th and 13 is Tuesday the 14th.
    orvtest::makeSeries(days, "DAY", day(2020, 1, 1), 14);
    /* 6 January 2020 is a Monday, 7 January a Tuesday. */
    ZTSEV_EVENT *both = f.dates("BOTH", {day(2020, 1, 6), day(2020, 1, 7)});
    f.addKey("BOTH", "MONDAY");
    both->effective.rule = ZTSEV_RULE_AND;
    int status = -1;
    std::vector<double> expected(14, 0.0);
    // Under AND only index 5 is both a listed date and a Monday; the 7th is listed but no Monday,
    // and the 13th is a Monday but not listed.
    expected[5] = 1;
    EXPECT_EQ(f.dummy(both, &days.block, &status), expected);
    EXPECT_EQ(status, 0);
    /* Under ADD the key's Monday adds to the date's. */
    both->effective.rule = ZTSEV_RULE_ADD;
    // Under ADD the operands are summed: the 6th counts its date and its Monday (2), the 7th its
    // date alone and the 13th its Monday alone (1 each).
    expected[5] = 2;
    expected[6] = expected[12] = 1;
    EXPECT_EQ(f.dummy(both, &days.block, &status), expected);
    // NEVER lists no dates and two keys that no day satisfies together, so AND gives all zeros.
    ZTSEV_EVENT *never = f.dates("NEVER", {});
    f.addKey("NEVER", "MONDAY");
    f.addKey("NEVER", "TUESDAY");
    never->effective.rule = ZTSEV_RULE_AND;
    EXPECT_EQ(f.dummy(never, &days.block, &status), std::vector<double>(14, 0.0));
    never->effective.rule = ZTSEV_RULE_ADD;
    std::vector<double> either = f.dummy(never, &days.block, &status);
    // Under ADD each Monday (indexes 5 and 12) and each Tuesday (6 and 13) adds 1, so these four
    // entries total 4.
    EXPECT_EQ(either[5] + either[6] + either[12] + either[13], 4);
}

TEST(EventDummy, Combinations)
{
    Fixture f;
    orvtest::TestSeries days;
    // Over 1 to 5 January, INSIDE marks indexes 1 and 2, and OUTSIDE falls in 2021, so its series
    // is 0 everywhere.
    orvtest::makeSeries(days, "DAY", day(2020, 1, 1), 5);
    f.dates("INSIDE", {day(2020, 1, 2), day(2020, 1, 3)});
    f.dates("OUTSIDE", {day(2021, 1, 2)});
    int status = -1;
    // MULT multiplies the members, and OUTSIDE's zeros wipe out INSIDE's ones.
    EXPECT_EQ(f.dummy(f.comb("TIMES", {"INSIDE", "OUTSIDE"}, ZTSEV_RULE_MULT), &days.block, &status),
              std::vector<double>(5, 0.0));
    EXPECT_EQ(status, 0);
    ZTSEV_EVENT *sum = f.comb("SUM", {"INSIDE", "OUTSIDE"}, ZTSEV_RULE_ADD);
    EXPECT_EQ(f.dummy(sum, &days.block, &status), (std::vector<double>{0, 1, 1, 0, 0}));
    /* The work array goes back to the pool: repeated dummies hold no more
     * blocks than the first. */
    double *values = nullptr;
    // The first call is made before the count is taken, so any blocks that stay alive after one
    // call are already in the baseline; the five later calls must add none.
    ASSERT_EQ(ZTSEVMakeDummy(f.list, sum, &days.block, &values, f.pool), 0);
    const size_t blocks = orvtest::moduleHost().memory().liveBlockCount();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(ZTSEVMakeDummy(f.list, sum, &days.block, &values, f.pool), 0);
    EXPECT_EQ(orvtest::moduleHost().memory().liveBlockCount(), blocks);
    /* A member that names no event is left out; without members the
     * series is 0, also under MULT. */
    ZTSEV_EVENT *unknown = f.comb("UNKNOWN", {"INSIDE", "NOSUCHEVENT"}, ZTSEV_RULE_MULT);
    // NOSUCHEVENT is dropped, so the MULT over the remaining member INSIDE returns INSIDE's series
    // unchanged.
    EXPECT_EQ(f.dummy(unknown, &days.block, &status), (std::vector<double>{0, 1, 1, 0, 0}));
    EXPECT_EQ(status, 0);
    ZTSEV_EVENT *empty = f.comb("EMPTY", {"NOSUCHEVENT"}, ZTSEV_RULE_MULT);
    // With no member left the result is 0 rather than an empty product of 1.
    EXPECT_EQ(f.dummy(empty, &days.block, &status), std::vector<double>(5, 0.0));
    EXPECT_EQ(status, 0);
    /* A cycle of combinations stops with status 37 and a note naming the
     * combination met inside itself, also from outside the cycle. */
    f.comb("LOOPA", {"LOOPB"}, ZTSEV_RULE_ADD);
    ZTSEV_EVENT *loop = f.comb("LOOPB", {"LOOPA"}, ZTSEV_RULE_ADD);
    ZTSEV_EVENT *outer = f.comb("OUTER", {"INSIDE", "LOOPA"}, ZTSEV_RULE_ADD);
    // Starting at LOOPB the walk meets LOOPB again, so the note names LOOPB; starting at OUTER it
    // goes through LOOPA and LOOPB back to LOOPA, so the note names LOOPA, not OUTER.
    for (auto [event, named] : {std::pair{loop, "LOOPB"}, std::pair{outer, "LOOPA"}}) {
        // The log is drained first so that the comparison below sees only the note written by this
        // dummy.
        orvtest::takeLog();
        EXPECT_EQ(f.dummy(event, &days.block, &status), std::vector<double>(5, 0.0)) << named;
        EXPECT_EQ(status, ZTSEV_DUMMY_COMB_CYCLE) << named;
        EXPECT_EQ(orvtest::takeLog(), "NOTE: The combined event " + std::string(named) +
                                          " contains itself through its members; its series is set to 0.\n");
    }
}

TEST(EventDummy, IndicatorsAndUnplaceableOccurrences)
{
    Fixture f;
    orvtest::TestSeries days;
    orvtest::makeSeries(days, "DAY", day(2020, 1, 1), 4);
    ZTSEV_EVENT *key = f.dates("KEY", {day(2020, 1, 2)});
    key->cls = ZTSEV_CLASS_DATEKEY;
    key->effective.type = ZTSEV_TYPE_QUAD;
    int status = -1;
    // For a DATEKEY event the value 0.5 or -2 does not scale the series, which stays a 0/1 mark on
    // 2 January, and the call leaves the event's type at QUAD.
    for (double value : {0.5, -2.0}) {
        key->effective.value = value;
        EXPECT_EQ(f.dummy(key, &days.block, &status), (std::vector<double>{0, 1, 0, 0})) << value;
        EXPECT_EQ(key->effective.type, ZTSEV_TYPE_QUAD);
    }
    /* A datetime that cannot be indexed makes the whole series 0. */
    ZTSEV_EVENT *bad = f.dates("BAD", {day(2020, 1, 2), 1e300});
    EXPECT_EQ(f.dummy(bad, &days.block, &status), std::vector<double>(4, 0.0));
    EXPECT_EQ(status, 15);
    ZTSEV_EVENT *none = f.dates("NONE", {});
    // An event with neither dates nor keys has no timing.
    EXPECT_EQ(f.dummy(none, &days.block, &status), std::vector<double>(4, 0.0));
    EXPECT_EQ(status, ZTSEV_DUMMY_NO_TIMING);
    orvtest::TestSeries empty;
    orvtest::makeSeries(empty, "DAY", day(2020, 1, 1), 0);
    // On a series of zero length the same event reports NO_TIMEIDS instead of NO_TIMING, so the
    // empty time ids are found first.
    f.dummy(none, &empty.block, &status);
    EXPECT_EQ(status, ZTSEV_DUMMY_NO_TIMEIDS);
}

/* A user event of the date-key list as the key of another: its own
 * window (one day before) shapes the pulse, and with a key of durations 0
 * the plain window of the event applies. */
TEST(EventDummy, UserEventAsKeyWindow)
{
    Fixture f;
    orvtest::TestSeries days;
    orvtest::makeSeries(days, "DAY", day(2020, 1, 1), 14);
    ZTSEV_LIST *keys = f.list->datekeyList;
    const double tenth = day(2020, 1, 10);
    // K is a user event in the date-key list with one date, 10 January, which is index 9 of the
    // series.
    ZTSEVInitSimpleEvent(keys, nullptr, "K", 1, &tenth, 8, nullptr);
    ZTSEVCreateEvent(keys, "K");
    int status = 0;
    ZTSEV_EVENT *key = ZTSEVFindEvent(keys, "K", &status);
    key->effective.before = 2;
    ZTSEV_EVENT *event = f.dates("E", {});
    f.addKey("E", "K");
    // Naming a user event of the date-key list as a key stores the code ZTSEV_USER_DATEKEY in
    // place of a predefined one.
    ASSERT_EQ(event->datekeyCodes[0], ZTSEV_USER_DATEKEY);
    std::vector<double> expected(14, 0.0);
    // With the key's before at 2 the pulse covers 9 and 10 January, so before counts the key's own
    // day.
    expected[8] = expected[9] = 1;
    EXPECT_EQ(f.dummy(event, &days.block, &status), expected);
    EXPECT_EQ(status, 0);
    key->effective.before = 1;
    event->effective.after = 3;
    // With the key's before at 1 and the event's after at 3, the pulse runs from 10 to 12 January
    // (indexes 9 to 11).
    expected[8] = 0;
    expected[10] = expected[11] = 1;
    EXPECT_EQ(f.dummy(event, &days.block, &status), expected);
}

/* WEASTER: the three weeks up to Easter Sunday (12 April 2020). */
TEST(EventDummy, PredefinedWeaster)
{
    Fixture f;
    orvtest::TestSeries days;
    orvtest::makeSeries(days, "DAY", day(2020, 3, 1), 61);
    int status = -1;
    // The name lengths 2 and 7 are passed together with the strings.
    ZTSEV_EVENT *we = ZTSEVFindKeyword(f.list, f.list->datekeyList, "WE", 2, "WEASTER", 7, &status);
    ASSERT_NE(we, nullptr);
    std::vector<double> values = f.dummy(we, &days.block, &status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 61; ++i) {
        const double d = day(2020, 3, 1) + i;
        // Day i is 1 March plus i; the 22 days from 22 March to 12 April inclusive must be 1, and
        // every other day 0.
        EXPECT_EQ(values[size_t(i)], d >= day(2020, 3, 22) && d <= day(2020, 4, 12) ? 1 : 0) << i;
    }
}

TEST(EventDummy, Statistics)
{
    // largest is the greatest absolute value and smallestNonZero the smallest nonzero absolute
    // value: for {0, -3, 1} these are 3 and 1.
    struct Case {
        const char *id;
        std::vector<double> values;
        int allZero, constant;
        double largest, smallestNonZero;
        int status;
    } cases[] = {
        {"zeros", {0, 0, 0}, 1, 1, 0, 0, 0},
        {"twos", {2, 2}, 0, 1, 2, 2, 0},
        {"mixed", {0, -3, 1}, 0, 0, 3, 1, 0},
        {"empty", {}, 1, 1, 0, 0, 10},
        {"longer than the lanes", {0, 0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 1, 1, 0},
        {"tail holds the extremes", {1, 1, 1, 1, 1, 1, 1, 1, -5, 0.5}, 0, 0, 5, 0.5, 0},
        {"a NaN is passed over", {0, 0, NAN, 0, 0, 2}, 0, 0, 2, 2, 0},
        {"a leading NaN", {NAN, 0, 0, 0, 0, 3}, 0, 0, 3, 3, 0},
        {"only infinite besides zeros", {0, HUGE_VAL, 0, 0, 0}, 0, 0, HUGE_VAL, HUGE_VAL, 0},
        {"negative zeros", {-0.0, 0, 0, -0.0, 0}, 1, 1, 0, 0, 0},
    };
    // An empty series returns status 10 and still sets allZero and constant to 1 and both extremes
    // to 0; negative zeros count as zero, and a NaN is skipped even when it comes first.
    for (Case &c : cases) {
        ZTSEV_DUMMY dummy{};
        dummy.values = c.values.data();
        dummy.nobs = int64_t(c.values.size());
        EXPECT_EQ(ZTSEVDummyInfo(&dummy), c.status) << c.id;
        EXPECT_EQ(dummy.allZero, c.allZero) << c.id;
        EXPECT_EQ(dummy.constant, c.constant) << c.id;
        EXPECT_EQ(dummy.largest, c.largest) << c.id;
        EXPECT_EQ(dummy.smallestNonZero, c.smallestNonZero) << c.id;
    }
}

/* The statistics of dummies of every length up to a few lanes, with and
 * without a NaN, match a plain walk with fmin and fmax. */
TEST(EventDummy, StatisticsMatchFminAndFmax)
{
    // Rounds where round % 3 == 0 draw from all ten entries, NaN and HUGE_VAL included; the others
    // draw only from the first eight.
    const double pool[] = {0, 0, 0, 1, -1, 0.25, -0.0, 7, NAN, HUGE_VAL};
    uint32_t seed = 20;
    for (int round = 0; round < 2000; ++round) {
        // Lengths cycle from 1 to 13, so runs shorter than, equal to and longer than any fixed
        // chunk width are all covered.
        std::vector<double> values(size_t(1 + round % 13));
        for (double &x : values) {
            seed = seed * 1103515245u + 12345u;
            x = pool[(seed >> 16) % (round % 3 == 0 ? 10 : 8)];
        }
        // fmin and fmax return the other argument when one is NaN, so the reference skips NaNs; a
        // leading NaN in smallest is replaced by the first nonzero magnitude, because NaN != 0 and
        // fmin(NaN, m) is m.
        double lowest = values[0], highest = values[0], smallest = std::fabs(values[0]);
        for (size_t i = 1; i < values.size(); ++i) {
            lowest = std::fmin(lowest, values[i]);
            highest = std::fmax(highest, values[i]);
            const double m = std::fabs(values[i]);
            if (m != 0) smallest = smallest == 0 ? m : std::fmin(smallest, m);
        }
        ZTSEV_DUMMY dummy{};
        dummy.values = values.data();
        dummy.nobs = int64_t(values.size());
        ASSERT_EQ(ZTSEVDummyInfo(&dummy), 0);
        EXPECT_EQ(dummy.allZero, lowest == 0 && highest == 0) << round;
        // -0.0 == 0 holds, so a mix of signed zeros counts as constant and all zero.
        EXPECT_EQ(dummy.constant, lowest == highest) << round;
        const double largest = std::fmax(std::fabs(lowest), std::fabs(highest));
        // The expected values are NaN only when every entry is NaN, and NaN never equals itself,
        // so that case is matched through isnan.
        EXPECT_TRUE(dummy.largest == largest || (std::isnan(dummy.largest) && std::isnan(largest))) << round;
        EXPECT_TRUE(dummy.smallestNonZero == smallest || (std::isnan(dummy.smallestNonZero) && std::isnan(smallest)))
            << round;
    }
}

TEST(EventDummy, DummiesByNameAndOutliers)
{
    Fixture f;
    orvtest::TestSeries days, hours, obs;
    orvtest::makeSeries(days, "DAY", day(2020, 1, 1), 4);
    orvtest::makeSeries(hours, "DTHOUR", day(2020, 1, 1) * 86400, 24);
    orvtest::makeSeries(obs, "OBS", 1, 6);
    // GROUP is made as a combined event with zero members, and asking for its dummy by name gives
    // DUMMY_GROUP and no dummy.
    ZTSEVInitCompEvent(f.list, nullptr, "GROUP", 0, nullptr);
    MEMORY_OBJECT *pool = nullptr;
    int status = -1;
    EXPECT_EQ(ZTSEVGetDummy("GROUP", f.list, &days.block, &pool, &status), nullptr);
    EXPECT_EQ(status, ZTSEV_DUMMY_GROUP);
    EXPECT_EQ(ZTSEVGetDummy("NOSUCHNAME", f.list, &days.block, &pool, &status), nullptr);
    EXPECT_EQ(status, ZTSEV_NOT_FOUND);
    EXPECT_EQ(ZTSEVGetDummy("X", nullptr, &days.block, &pool, &status), nullptr);
    EXPECT_EQ(status, ZTSEV_NO_LIST);
    char name[32];
    // Type 3 is outside the outlier types used in the cases below (1 for AO, 2 for LS), so no
    // dummy is made and the status is DUMMY_BAD_TYPE.
    EXPECT_EQ(ZTSEVGetOutlier(3, 8, name, f.list, &days.block, &pool, day(2020, 1, 2), &status), nullptr);
    EXPECT_EQ(status, ZTSEV_DUMMY_BAD_TYPE);
    // The name is built from the type and the date; an AO dummy is 1 only at its date, and an LS
    // dummy is 1 from its date to the end, as in LS at observation 5 giving {0, 0, 0, 0, 1, 1}.
    struct Case {
        const char *id;
        int type, kind;
        const ZTSEV_SERIES *series;
        double date;
        const char *name;
        int64_t code;
        std::vector<double> values;
    } cases[] = {
        {"ao-date", 1, 8, &days.block, day(2020, 1, 2), "AO02JAN2020D", ZTSEV_OUTLIER_AO, {0, 1, 0, 0}},
        {"ls-date", 2, 8, &days.block, day(2020, 1, 3), "LS03JAN2020D", ZTSEV_OUTLIER_LS, {0, 0, 1, 1}},
        {"ao-datetime", 1, 10, &hours.block, day(2020, 1, 1) * 86400 + 3 * 3600, "AO01JAN2020h03m00s00DT",
         ZTSEV_OUTLIER_AO, {}},
        {"ls-obs", 2, 4, &obs.block, 5, "LS5OBS", ZTSEV_OUTLIER_LS, {0, 0, 0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        // pool is reset to nullptr before each case, so every case starts from an empty pool.
        pool = nullptr;
        ZTSEV_DUMMY *dummy = ZTSEVGetOutlier(c.type, c.kind, name, f.list, c.series, &pool, c.date, &status);
        EXPECT_STREQ(name, c.name) << c.id;
        ASSERT_NE(dummy, nullptr) << c.id << " " << status;
        // The hourly case lists no values, so only its name, length and largest value are checked.
        if (!c.values.empty()) {
            EXPECT_EQ(std::vector<double>(dummy->values, dummy->values + dummy->nobs), c.values) << c.id;
        }
        EXPECT_EQ(dummy->nobs, c.series->count) << c.id;
        EXPECT_EQ(dummy->largest, 1) << c.id;
        double date = 0;
        int kind = 0, outlierStatus = -1;
        int64_t duration = 0;
        // zoutlnchk parses the written name back, and it must return the outlier code and give
        // back the same date and kind.
        EXPECT_EQ(zoutlnchk(name, int(std::strlen(name)), 1, &date, &kind, &duration, &outlierStatus), c.code)
            << c.id;
        EXPECT_EQ(date, c.date) << c.id;
        EXPECT_EQ(kind, c.kind) << c.id;
        EXPECT_EQ(ZTSEVDeleteDummy(dummy), 0);
    }
    // Deleting a null dummy also returns 0.
    EXPECT_EQ(ZTSEVDeleteDummy(nullptr), 0);
}

/* The season key FISCALQ_2 over a daily series: 1 on exactly the days of
 * the fiscal quarters with SEASON 2 in fqend.csv (pandas 'Q-JAN' quarter 2,
 * tests/oracle/custom_intervals.py), its pulse being the quarter. */
TEST(EventDummy, CustomSeasonKeyMarksItsQuarters)
{
    // FISCALQ is mapped to CI.FQEND before the fixture is built.
    orvtest::useIntervalDs("(FISCALQ=CI.FQEND)");
    Fixture f;
    std::vector<std::pair<double, double>> second;
    std::ifstream calendar(std::string(ORV_SOURCE_DIR) + "/tests/fixtures/custom_intervals/fqend.csv");
    std::string line;
    // The header line is skipped; each following row holds a begin date, an end date and a season
    // number, and only the spans of season 2 are kept.
    std::getline(calendar, line);
    while (std::getline(calendar, line)) {
        int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0, season = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d-%d-%d,%d-%d-%d,%d", &y1, &m1, &d1, &y2, &m2, &d2, &season), 7);
        if (season == 2) second.emplace_back(day(y1, m1, d1), day(y2, m2, d2));
    }
    ASSERT_EQ(second.size(), 5u);
    orvtest::TestSeries days;
    // 1095 days from 1 January 2018 span the five season-2 quarters that the assertion above
    // requires.
    orvtest::makeSeries(days, "DAY", day(2018, 1, 1), 3 * 365);
    ZTSEV_EVENT *q2 = f.keyword("FISCALQ_2");
    ASSERT_NE(q2, nullptr);
    int status = -1;
    const std::vector<double> values = f.dummy(q2, &days.block, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(values.size(), days.ids.size());
    for (size_t i = 0; i < values.size(); ++i) {
        double expected = 0;
        for (const auto &[begin, end] : second)
            if (begin <= days.ids[i] && days.ids[i] <= end) expected = 1;
        EXPECT_EQ(values[i], expected) << "day " << days.ids[i];
    }
    // Building this dummy must write nothing to the log.
    EXPECT_EQ(orvtest::takeLog(), "");
}

}  // namespace
