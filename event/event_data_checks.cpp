/*
 * event_data_checks.cpp - the checks of an event data set row before it is
 * read (see event_data_checks.h).
 */
#include "event/event_data_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "event/date_text.h"
#include "event/datekey_dates.h"
#include "event/event_data_columns.h"
#include "event/event_data_read.h"
#include "event/event_registry.h"
#include "event/statement_options.h"
#include "host/missing_values.h"
#include "host/services.h"
#include "host/text_fields.h"
#include "host/variable_names.h"
#include "interval/day_math.h"
#include "interval/interval_names.h"

namespace {

/* Notes of the checks (set 883). */
enum : int {
    kNoteValueRefused = 681,
    kNoteNameNotVariable = 682,
};

/* A number column: missing (not given), or a number within limit whose
 * whole part is itself when `whole`, and not below low. */
bool numberFits(double value, double low, double limit, bool whole)
{
    if (orvIsMissing(value)) return true;
    return value >= low && value <= limit && (!whole || value == std::trunc(value));
}

/* A keyword column: "." (not given), or a keyword the reader decodes
 * (its code is not missing). */
bool keywordFits(const ORV_COUNTED_NAME &field, double code)
{
    return ztsevTextIsDot(field.text, ZTSEV_NAME_SIZE) || !orvIsMissing(code);
}

/* Seconds of a day: datetimes count seconds from the day numbers' origin. */
constexpr double kSecondsPerDay = 86400.0;

/* A date or datetime column: missing (not given), or within the dates a
 * date constant of a statement can name, 01JAN1582 to 26DEC20000. */
bool dateFits(double value, bool datetime)
{
    const double scale = datetime ? kSecondsPerDay : 1.0;
    const double last = datetime ? double(ZINT_LAST_DAY + 1) * scale - 1 : double(ZINT_LAST_DAY);
    return orvIsMissing(value) || (value >= double(ZINT_FIRST_DAY) * scale && value <= last);
}

bool intervalFits(const ORV_COUNTED_NAME &field)
{
    if (ztsevTextIsDot(field.text, ZTSEV_NAME_SIZE)) return true;
    ZINT_DESC desc{};
    return zintstr(field.text, wzstrip(field.text, ZTSEV_NAME_SIZE), &desc) == ZINTSTR_OK;
}

/* The values column c takes, as the note words them: an end date or
 * datetime outside the dates of a statement takes the start's wording,
 * one within them was refused for its run. */
void requirementOf(int c, const ZTSEV_ROWBUF *row, char *text, size_t size)
{
    if (c == ZTSEV_COL_ENDDATE && !dateFits(row->endDate, false)) c = ZTSEV_COL_STARTDATE;
    if (c == ZTSEV_COL_ENDDT && !dateFits(row->endDatetime, true)) c = ZTSEV_COL_STARTDT;
    switch (c) {
    case ZTSEV_COL_DATEINTRVL:
    case ZTSEV_COL_DTINTRVL: std::snprintf(text, size, "an interval name"); break;
    case ZTSEV_COL_TYPE: std::snprintf(text, size, "a keyword of TYPE="); break;
    case ZTSEV_COL_RULE: std::snprintf(text, size, "a keyword of RULE="); break;
    case ZTSEV_COL_SLOPE_BEF:
    case ZTSEV_COL_SLOPE_AFT: std::snprintf(text, size, "DECAY or GROWTH"); break;
    case ZTSEV_COL_SHIFT:
        std::snprintf(text, size, "a whole number from %lld to %lld", -(long long)ZTSEV_SHIFT_LIMIT,
                      (long long)ZTSEV_SHIFT_LIMIT);
        break;
    case ZTSEV_COL_DUR_BEFORE:
    case ZTSEV_COL_DUR_AFTER:
        std::snprintf(text, size, "a whole number from 0 to %lld, or missing for ALL", (long long)ZTSEV_DURATION_LIMIT);
        break;
    case ZTSEV_COL_KEYNAME: std::snprintf(text, size, "a name of at most %d characters", ZTSEV_NAME_SIZE); break;
    case ZTSEV_COL_STARTDATE: std::snprintf(text, size, "a date from 01JAN1582 to 26DEC20000"); break;
    case ZTSEV_COL_STARTDT:
        std::snprintf(text, size, "a datetime from 01JAN1582:00:00:00 to 26DEC20000:23:59:59");
        break;
    case ZTSEV_COL_ENDDATE:
    case ZTSEV_COL_ENDDT:
    case ZTSEV_COL_ENDOBS:
        std::snprintf(text, size, "a value that keeps the run from its start within %d values", ORV_MOST_RANGE_VALUES);
        break;
    default: std::snprintf(text, size, "a number within plus or minus %.0f", ZTSEV_NUMBER_LIMIT); break;
    }
}

/* The end column of a run that holds more values than a range of an event
 * statement may (ORV_MOST_RANGE_VALUES), else -1.  Asked before the run is
 * made: a run from 1582 to 9999 by DAY would take millions of values. */
int runEndRefused(const ZTSEV_ROWBUF *row)
{
    ZTSEV_ROW_RUN run;
    if (ztsevRowRun(row, &run) != 0 || !ztsevRunExceeds(run, ORV_MOST_RANGE_VALUES)) return -1;
    return run.kind == ZTSEV_KIND_OBS        ? ZTSEV_COL_ENDOBS
           : run.kind == ZTSEV_KIND_DATETIME ? ZTSEV_COL_ENDDT
                                             : ZTSEV_COL_ENDDATE;
}

}  // namespace

ZtsevNameVerdict ztsevJudgeName(const char *text, int length)
{
    if (length <= 0) return ZtsevNameVerdict::Fits;
    /* Asked with no length limit first: a name of many-byte characters is
     * no variable name, whatever its length. */
    if (!orvIsName(text, size_t(length), size_t(length))) return ZtsevNameVerdict::NotVariable;
    return length > ZTSEV_NAME_SIZE ? ZtsevNameVerdict::TooLong : ZtsevNameVerdict::Fits;
}

int ztsevRefusedColumn(const ZTSEV_ROWBUF *row)
{
    const ZTSEV_QUAL q = ztsevRowQualifiers(row);
    const double shift = double(ZTSEV_SHIFT_LIMIT), duration = double(ZTSEV_DURATION_LIMIT);
    const struct {
        int column;
        bool fits;
    } checks[] = {
        {ZTSEV_COL_STARTDATE, dateFits(row->startDate, false)},
        {ZTSEV_COL_ENDDATE, dateFits(row->endDate, false)},
        {ZTSEV_COL_STARTDT, dateFits(row->startDatetime, true)},
        {ZTSEV_COL_ENDDT, dateFits(row->endDatetime, true)},
        {ZTSEV_COL_DATEINTRVL, intervalFits(row->dateInterval)},
        {ZTSEV_COL_DTINTRVL, intervalFits(row->dtInterval)},
        {ZTSEV_COL_TYPE, keywordFits(row->type, q.type)},
        {ZTSEV_COL_VALUE, numberFits(row->value, -ZTSEV_NUMBER_LIMIT, ZTSEV_NUMBER_LIMIT, false)},
        {ZTSEV_COL_SHIFT, numberFits(row->shift, -shift, shift, true)},
        {ZTSEV_COL_DUR_BEFORE, numberFits(row->durationBefore, 0, duration, true)},
        {ZTSEV_COL_DUR_AFTER, numberFits(row->durationAfter, 0, duration, true)},
        {ZTSEV_COL_SLOPE_BEF, keywordFits(row->slopeBefore, q.slopeBefore)},
        {ZTSEV_COL_SLOPE_AFT, keywordFits(row->slopeAfter, q.slopeAfter)},
        {ZTSEV_COL_TCPARM, numberFits(row->tcParm, -ZTSEV_NUMBER_LIMIT, ZTSEV_NUMBER_LIMIT, false)},
        {ZTSEV_COL_RULE, keywordFits(row->rule, q.rule)},
    };
    for (const auto &check : checks)
        if (!check.fits) return check.column;
    return runEndRefused(row);
}

void ztsevNoteRow(const ZTSEV_DSREC *record, int note, const char *name, int length)
{
    const ORV_COUNTED_DATA_SET_NAME &ds = record->info.qualified;
    xpmlog(ZTSEV_MSG_SET, note, ORV_MSG_TEXT, wzstrip(name, length), name, ORV_MSG_TEXT,
           std::clamp<int>(ds.length, 0, int(sizeof ds.text)), ds.text, ORV_MSG_INT, long(record->rowNumber),
           ORV_MSG_END);
}

void ztsevNoteNameNotVariable(const ZTSEV_DSREC *record, int64_t number)
{
    const ORV_COUNTED_DATA_SET_NAME &ds = record->info.qualified;
    xpmlog(ZTSEV_MSG_SET, kNoteNameNotVariable, ORV_MSG_TEXT, std::clamp<int>(ds.length, 0, int(sizeof ds.text)),
           ds.text, ORV_MSG_INT, long(number), ORV_MSG_END);
}

void ztsevNoteRefusedValue(const ZTSEV_DSREC *record, int64_t number, const ZTSEV_ROWBUF *row, int column)
{
    const ZTSEV_COLUMN &c = ztsevColumns()[size_t(column)];
    const auto *field = reinterpret_cast<const uint8_t *>(row) + c.offset;
    char value[40];
    const char *shown = value;
    int valueLength = 0;
    const ZTSEV_WIDE_TEXT &key = record->wide[ZTSEV_WIDE_KEYNAME];
    if (column == ZTSEV_COL_KEYNAME && key.text != nullptr) {
        /* A key too long for its field: the whole key. */
        shown = key.text;
        valueLength = wzstrip(key.text, key.width);
    } else if (c.kind != ZtsevColumnKind::Text && c.kind != ZtsevColumnKind::LongText) {
        double held = 0;
        std::memcpy(&held, field, sizeof held);
        /* Dates and datetimes as DATE10. and DATETIME19. show them, else
         * (and for one outside the dates those forms show) the number. */
        const bool datetime = c.kind == ZtsevColumnKind::Datetime;
        valueLength = c.kind != ZtsevColumnKind::Number && dateFits(held, datetime)
                          ? date2str(datetime ? ZTSEV_KIND_DATETIME : ZTSEV_KIND_DATE, value, held)
                          : -1;
        if (valueLength < 0) valueLength = int(std::to_chars(value, value + sizeof value, held).ptr - value);
    } else {
        const auto *text = reinterpret_cast<const ORV_COUNTED_NAME *>(field);
        valueLength = wzstrip(text->text, ZTSEV_NAME_SIZE);
        std::memcpy(value, text->text, size_t(valueLength));
    }
    char requirement[80];
    requirementOf(column, row, requirement, sizeof requirement);
    const ORV_COUNTED_DATA_SET_NAME &ds = record->info.qualified;
    xpmlog(ZTSEV_MSG_SET, kNoteValueRefused, ORV_MSG_TEXT, std::clamp<int>(ds.length, 0, int(sizeof ds.text)),
           ds.text, ORV_MSG_INT, long(number), ORV_MSG_TEXT, int(std::strlen(c.name)), c.name, ORV_MSG_TEXT,
           valueLength, shown, ORV_MSG_TEXT, int(std::strlen(requirement)), requirement, ORV_MSG_END);
}
