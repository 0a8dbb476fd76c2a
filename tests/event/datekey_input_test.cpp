/*
 * datekey_input_test.cpp - the EVENTDS option text, LOCALE= against a
 * list's locale, the keyword columns of event data-set rows, the values and
 * names with which such a row is left out, and the summary column name of
 * a dummy output, each over a case table; values worked out by hand.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "event/datekey_statements.h"
#include "event/event_data_checks.h"
#include "event/event_data_columns.h"
#include "event/event_data_read.h"
#include "event/event_data_rows.h"
#include "event/event_datasets.h"
#include "event/event_list.h"
#include "event/eventds_option.h"
#include "event/statement_options.h"
#include "host/missing_values.h"
#include "host/services.h"
#include "tests/support/module_host.h"

namespace {

// Holds the body for the next step: runStep takes a plain function with no arguments, so inStep
// passes the body through this pointer and the body cannot be a capturing lambda.
void (*body)() = nullptr;
// The body runs inside the step, and xexit(0, 0) is then called so the step is left through the
// host's exit path rather than by returning.
void runBody() { body(); xexit(0, 0); }
// Sets the body before running the step, because runBody reads it. The step's return code is
// handed back, though the tests here ignore it.
int inStep(void (*f)())
{
    body = f;
    return orvtest::moduleHost().runStep(runBody);
}

/* The items of an option text as "result:item" words. */
std::string itemsOf(const std::string &option)
{
    // The parser takes the text and length by pointer, so it works on a copy and the caller's
    // string is left alone.
    std::string copy = option;
    char *text = copy.data();
    int length = int(copy.size());
    std::string out;
    // Each search starts one past the inclusive end e of the previous item, and the first starts
    // at 0. A negative result means no further item and ends the loop.
    for (int start = 0, s = 0, e = 0;; start = e + 1) {
        const int item = ZTSDKEventdsOptParsNextItem(&text, &length, start, &s, &e);
        if (item < 0) break;
        // Each item is written as "result:word " with a trailing blank. s and e are inclusive
        // bounds, so the word is e - s + 1 characters long. For example, "(NODEFAULTS WORK.KEYS)"
        // gives "1:NODEFAULTS 2:WORK.KEYS ".
        out += std::to_string(item) + ":" + copy.substr(size_t(s), size_t(e - s + 1)) + " ";
    }
    return out;
}

TEST(EventdsOption, ItemsOfTheOptionText)
{
    struct Case {
        const char *id;
        const char *text;
        const char *items;
        int noDefaults;
    };
    // The table shows DEFAULTS as 0, NODEFAULTS as 1 and any other word as 2. A keyword only
    // counts as a whole word: NODEFAULTSX is a name (e5). An empty list or a bare parenthesis
    // gives no items.
    const Case cases[] = {
        {"e1 parentheses", "(NODEFAULTS WORK.KEYS)", "1:NODEFAULTS 2:WORK.KEYS ", 1},
        {"e2 blanks around", "(  DEFAULTS   lib.a  b )", "0:DEFAULTS 2:lib.a 2:b ", 0},
        {"e3 empty", "()", "", 0},
        {"e4 one character", "(", "", 0},
        {"e5 word inside a name", "(NODEFAULTSX)", "2:NODEFAULTSX ", 0},
        {"e6 last item", "(a NODEFAULTS)", "2:a 1:NODEFAULTS ", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(itemsOf(c.text), c.items);
        // A fresh copy is made because the parser may move the text pointer and the length.
        // noDefaults is 1 only where NODEFAULTS is an item, at the front (e1) or at the end (e6).
        std::string copy = c.text;
        char *text = copy.data();
        int length = int(copy.size());
        EXPECT_EQ(ZTSDKEventdsNoDefaultOpt(&text, &length), c.noDefaults);
    }
}

/* A reference too long for its field is refused with (883, 606), never
 * copied past the field. */
TEST(EventdsOption, ReferencesLongerThanTheirFields)
{
    struct Case {
        const char *id;
        const char *item;
        int parsed;   /* ZTSDKEventdsOptParsFileref */
        const char *member;
        const char *log;
    };
    const std::string longMember(40, 'M');
    const std::string longLibref(33, 'L');
    // The cases hold c_str pointers into these strings, so the strings must outlive the loop.
    static std::vector<std::string> items;
    items = {"WORK.KEYS", "keys", "ABCDEFGHIJ.KEYS", "A." + longMember, longLibref + ".K"};
    // f3 parses (0, member KEYS) even though its 10-character libref exceeds 8. Only the open
    // refuses it. f4 (a 40-character member) and f5 (a 33-character libref) already fail the parse
    // with -1.
    const Case cases[] = {
        {"f1 libref and member", items[0].c_str(), 0, "KEYS", ""},
        {"f2 member alone", items[1].c_str(), 0, "keys", ""},
        {"f3 libref over 8", items[2].c_str(), 0, "KEYS",
         "ERROR: The EVENTDS item ABCDEFGHIJ.KEYS has a library reference that is too long; it is not used.\n"},
        {"f4 member over 32", items[3].c_str(), -1, "",
         "ERROR: The EVENTDS item A.MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM has a member name that is too long; it is "
         "not used.\n"},
        {"f5 libref over 32", items[4].c_str(), -1, "",
         "ERROR: The EVENTDS item LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL.K has a library reference that is too long; it is "
         "not used.\n"},
    };
    // The step body cannot capture, so it reaches the current case through this static. The static
    // is set just before each inStep call.
    static const Case *current = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        current = &c;
        orvtest::takeLog();
        inStep([] {
            const Case &k = *current;
            // end is the inclusive index of the last character: 14 for "ABCDEFGHIJ.KEYS".
            const int end = int(std::strlen(k.item)) - 1;
            ORV_COUNTED_NAME libref{}, member{};
            EXPECT_EQ(ZTSDKEventdsOptParsFileref(k.item, 0, end, &libref, &member), k.parsed);
            if (k.parsed == 0) {
                EXPECT_EQ(std::string(member.text, size_t(member.length)), k.member);
            }
            // Clears whatever the parse logged, so the check below sees only the open's message.
            // Cases with an empty log check neither the result nor the handle of the open.
            orvtest::takeLog();
            DATA_SET_HANDLE *handle = nullptr;
            const int opened = ZTSDKEventdsOptGetFileID(k.item, 0, end, &handle);
            if (k.log[0] != '\0') {
                EXPECT_EQ(opened, -1);
                EXPECT_EQ(handle, nullptr);
                EXPECT_EQ(orvtest::takeLog(), k.log);
            }
        });
    }
}

/* LOCALE= of a date-key statement against the list's locale. */
TEST(DatekeyStatements, LocaleAgainstTheListLocale)
{
    struct Case {
        const char *id;
        const char *listLocale; /* null: none given */
        const char *locale;     /* null: LOCALE= not given */
        int result;
    };
    // The table gives these results. 0: LOCALE= not given. 1: a dot. 2: a locale differing from
    // the list's, including only by length ("en" against "en_US"). 3: the same locale, or a list
    // with no locale or a dot.
    static const Case cases[] = {
        {"l1 not given", "en_US", nullptr, 0},
        {"l2 a dot", "en_US", ".", 1},
        {"l3 list has none", nullptr, "fr_FR", 3},
        {"l4 same", "en_US", "en_US", 3},
        {"l5 other", "en_US", "fr_FR", 2},
        {"l6 other length", "en", "en_US", 2},
        {"l7 list locale a dot", ".", "fr_FR", 3},
    };
    static const Case *current = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        current = &c;
        inStep([] {
            const Case &k = *current;
            ZTSEV_LIST list{};
            if (k.listLocale != nullptr) {
                list.localeGiven = 1;
                // The list's locale is stored blank-padded to its full field, with length holding
                // the real text length.
                list.locale.length = int16_t(std::strlen(k.listLocale));
                std::memset(list.locale.text, ' ', sizeof list.locale.text);
                std::memcpy(list.locale.text, k.listLocale, std::strlen(k.listLocale));
            }
            OPTION_SLOT slot{};
            if (k.locale != nullptr) {
                slot.given = 1;
                slot.type = ORV_SLOT_TEXT;
                // A text slot carries its length in value.count and its characters in items. No
                // terminating NUL is relied on.
                slot.value.count = int(std::strlen(k.locale));
                slot.items = const_cast<char *>(k.locale);
            }
            ORV_COUNTED_NAME out{};
            EXPECT_EQ(ZTSEVGetLocaleFld(slot, &out, &list), k.result);
        });
    }
}

/* The keyword columns of a row as the reader decodes them. */
TEST(EventDataRead, KeywordColumns)
{
    struct Case {
        const char *id;
        const char *cls;
        int classCode;
        const char *type;
        double typeCode;  /* 0: not given */
        const char *rule;
        double ruleCode;  /* 0: not given */
    };
    const Case cases[] = {
        {"k1 simple point add", "  simple", 1, "point", 1, "add", 1},
        {"k2 dot", ".", 0, ".", 0, ".", 0},
        {"k3 blank", "", 0, "", 0, "", 0},
        {"k4 temp ramp", "DATEKEY", 7, "TEMPRAMP", 4, "OR", 8},
        {"k5 unknown", "MIXED", -1, "SPIKE", 0, "SUM", 0},
        {"k6 predefcomp log minmag", "predefcomp", 6, "log", 10, "minmag", 5},
        {"k7 the statements' short type words", "SIMPLE", 1, "lin", 6, "mult", 6},
        {"k8 inv", ".", 0, "INV", 9, "and", 7},
        {"k9 logarithmic", ".", 0, "LOGARITHMIC", 10, "MINNZ", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ZTSEV_ROWBUF row{};
        ZTSEVInitBuf(&row);
        // Each keyword field is blank-filled and its length is set to the whole field, trailing
        // blanks included. Leading blanks stay until ZTSEVLeftJustBuf, so "  simple" still decodes
        // to class 1.
        auto set = [](ORV_COUNTED_NAME &field, const char *text) {
            std::memset(field.text, ' ', sizeof field.text);
            std::memcpy(field.text, text, std::strlen(text));
            field.length = int16_t(sizeof field.text);
        };
        set(row.cls, c.cls);
        set(row.type, c.type);
        set(row.rule, c.rule);
        ZTSEVLeftJustBuf(&row);
        EXPECT_EQ(ZTSEVId_CLASS_(&row), c.classCode);
        const double type = ZTSEVTypeStr2Flag(row.type.text, row.type.length);
        const double rule = ZTSEVId_RULE_(&row);
        // A missing code is compared as 0, the table's "not given". An unknown class gives -1
        // (k5), but an unknown type or rule gives missing.
        EXPECT_EQ(orvIsMissing(type) ? 0.0 : type, c.typeCode);
        EXPECT_EQ(orvIsMissing(rule) ? 0.0 : rule, c.ruleCode);
    }
}

/* Durations of a row: missing (ordinary or special) is ALL (-1), others
 * stay (a negative one is refused by the checks below). */
TEST(EventDataRead, DurationsOfARow)
{
    struct Case {
        const char *id;
        double after;
        double expected; /* NaN: not given */
    };
    // Builds the bit pattern of the first letter missing value, which the case ids name .A.
    const double special = std::bit_cast<double>(orvLetterMissingBits(0));
    const Case cases[] = {
        {"d1 ordinary missing", orvMissing(), -1},
        {"d2 special missing .A", special, -1},
        {"d4 zero", 0, 0},
        {"d5 three", 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ZTSEV_ROWBUF row{};
        ZTSEVInitBuf(&row);
        row.durationAfter = c.after;
        const ZTSEV_QUAL q = ztsevRowQualifiers(&row);
        // Missing values are checked by kind first. The value is compared only when one is
        // expected, since a missing value would not compare equal to itself.
        EXPECT_EQ(orvIsMissing(q.durationAfter), orvIsMissing(c.expected));
        if (!orvIsMissing(c.expected)) {
            EXPECT_EQ(q.durationAfter, c.expected);
        }
        // Only durationAfter is set, and durationBefore stays 0 in every case.
        EXPECT_EQ(q.durationBefore, 0);
    }
}

/* The column of a row whose value no event statement could give: each case
 * sets one column of the initial row; refused: that column is named, else
 * the row is read (-1).  The golden job vornak_event_data_checks has the
 * plain refusals and the names that are no variable names; these are the
 * edges. */
TEST(EventDataChecks, ValuesNoStatementGives)
{
    struct Case {
        const char *id;
        int column;
        const char *text; /* null: a number column */
        double number;
        bool refused;
    };
    const double special = std::bit_cast<double>(orvLetterMissingBits(0));
    // The datetime bounds are the date bounds times 86400. -138061 × 86400 = -11928470400 for the
    // start. 6589335 × 86400 + 86399 = 569318630399 for the end's last second. One unit past
    // either bound is refused.
    const Case cases[] = {
        {"v1 month", ZTSEV_COL_DATEINTRVL, "month", 0, false},
        {"v2 dthour", ZTSEV_COL_DTINTRVL, "DTHOUR", 0, false},
        {"v3 no datetime interval", ZTSEV_COL_DTINTRVL, "FORTNIGHT", 0, true},
        {"v4 type lin", ZTSEV_COL_TYPE, "lin", 0, false},
        {"v5 rule or", ZTSEV_COL_RULE, "OR", 0, false},
        {"v6 slope before decay", ZTSEV_COL_SLOPE_BEF, "DECAY", 0, false},
        {"v7 shift 32767", ZTSEV_COL_SHIFT, nullptr, 32767, false},
        {"v8 shift -32767", ZTSEV_COL_SHIFT, nullptr, -32767, false},
        {"v9 shift 2.5", ZTSEV_COL_SHIFT, nullptr, 2.5, true},
        {"v10 duration before 0", ZTSEV_COL_DUR_BEFORE, nullptr, 0, false},
        {"v11 duration before -2", ZTSEV_COL_DUR_BEFORE, nullptr, -2, true},
        {"v12 duration after 32767", ZTSEV_COL_DUR_AFTER, nullptr, 32767, false},
        {"v13 duration after 1e9", ZTSEV_COL_DUR_AFTER, nullptr, 1e9, true},
        {"v14 duration after .A (ALL)", ZTSEV_COL_DUR_AFTER, nullptr, special, false},
        {"v15 value 2^53", ZTSEV_COL_VALUE, nullptr, 9007199254740992.0, false},
        {"v16 value -2^53", ZTSEV_COL_VALUE, nullptr, -9007199254740992.0, false},
        {"v17 value 2^53 + 2", ZTSEV_COL_VALUE, nullptr, 9007199254740994.0, true},
        {"v18 value -1e308", ZTSEV_COL_VALUE, nullptr, -1e308, true},
        {"v19 value missing", ZTSEV_COL_VALUE, nullptr, orvMissing(), false},
        {"v20 TC parameter -5, as TCPARM=-5", ZTSEV_COL_TCPARM, nullptr, -5, false},
        {"v21 start 01JAN1582", ZTSEV_COL_STARTDATE, nullptr, -138061, false},
        {"v22 start 31DEC1581", ZTSEV_COL_STARTDATE, nullptr, -138062, true},
        {"v23 end 26DEC20000", ZTSEV_COL_ENDDATE, nullptr, 6589335, false},
        {"v24 end 27DEC20000", ZTSEV_COL_ENDDATE, nullptr, 6589336, true},
        {"v25 start 01JAN1582:00:00:00", ZTSEV_COL_STARTDT, nullptr, -11928470400.0, false},
        {"v26 a second before it", ZTSEV_COL_STARTDT, nullptr, -11928470401.0, true},
        {"v27 end 26DEC20000:23:59:59", ZTSEV_COL_ENDDT, nullptr, 569318630399.0, false},
        {"v28 a second after it", ZTSEV_COL_ENDDT, nullptr, 569318630400.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ZTSEV_ROWBUF row{};
        ZTSEVInitBuf(&row);
        // The column table's offset locates the field inside the row, so one loop covers text and
        // number columns alike.
        auto *field = reinterpret_cast<uint8_t *>(&row) + ztsevColumns()[size_t(c.column)].offset;
        if (c.text != nullptr) {
            auto *text = reinterpret_cast<ORV_COUNTED_NAME *>(field);
            // Text columns are counted names padded with blanks. Number columns take the 8 raw
            // bytes of the double, so a special missing value keeps its bit pattern.
            std::memset(text->text, ' ', sizeof text->text);
            std::memcpy(text->text, c.text, std::strlen(c.text));
        } else {
            std::memcpy(field, &c.number, sizeof c.number);
        }
        ZTSEVLeftJustBuf(&row);
        // ztsevRefusedColumn returns the index of the refused column, or -1 when the row is
        // accepted. Shifts must be whole numbers within ±32767 (2.5 is refused). Values pass up to
        // ±2^53, but 2^53 + 2 is refused.
        EXPECT_EQ(ztsevRefusedColumn(&row), c.refused ? c.column : -1);
    }
}

/* A SUMMARY= name longer than its 32-character field is refused with a
 * message and the default name is used. */
TEST(EventDatasets, SummaryNameLongerThanItsField)
{
    struct Case {
        const char *id;
        const char *name;
        const char *column;
        bool message;
    };
    // 32 characters fit the field exactly. At 33, the default _SUMMARY_ is used instead and a
    // message is logged.
    static const Case cases[] = {
        {"s1 given", "total", "total", false},
        {"s2 32 characters", "abcdefghijabcdefghijabcdefghij12", "abcdefghijabcdefghijabcdefghij12", false},
        {"s3 33 characters", "abcdefghijabcdefghijabcdefghij123", "_SUMMARY_", true},
    };
    static const Case *current = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        current = &c;
        orvtest::takeLog();
        inStep([] {
            const Case &k = *current;
            auto *pool = static_cast<MEMORY_OBJECT *>(xmpoolc(0, 1024, 6));
            ZTSEV_LIST *list = ZTSEVNewEventList(pool);
            // All slots are zeroed, so SUMMARY= is the only option given.
            OPTION_SLOT slots[ZTSEV_STATEMENT_SLOTS] = {};
            slots[ZTSEV_SLOT_SUMMARY].given = 1;
            slots[ZTSEV_SLOT_SUMMARY].type = ORV_SLOT_TEXT;
            slots[ZTSEV_SLOT_SUMMARY].value.count = int(std::strlen(k.name));
            slots[ZTSEV_SLOT_SUMMARY].items = const_cast<char *>(k.name);
            // Drops anything logged while the list was made, so the search below sees only
            // ZTSEVGetOutputDsn's messages.
            orvtest::takeLog();
            ZTSEVGetOutputDsn(list, slots, 0x20, 2, pool);
            // The summary name lives on the dummy-output record, so the call must have created
            // that record before the name can be read.
            ASSERT_NE(list->dummyOutputs, nullptr);
            const ORV_COUNTED_NAME &name = list->dummyOutputs->summaryName;
            EXPECT_EQ(std::string(name.text, size_t(name.length)), k.column);
            EXPECT_EQ(orvtest::takeLog().find("longer than 32 characters") != std::string::npos, k.message);
        });
    }
}

}  // namespace
