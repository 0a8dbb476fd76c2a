/*
 * event_data_checks.h - the checks a row of an event data set passes before
 * either reader (events, date keys) takes it: its name must be a variable
 * name of at most 32 bytes, which the dummy data set can hold, and each
 * qualifier column must hold a value that an event statement could give
 * (the ranges of statement_options.h).  A row that fails is left out with
 * a note naming the data set and the row.
 *
 * Exports: ZtsevNameVerdict, ztsevJudgeName, ztsevRefusedColumn,
 * ztsevNoteRow, ztsevNoteNameNotVariable, ztsevNoteRefusedValue.
 */
#ifndef ORV_EVENT_EVENT_DATA_CHECKS_H
#define ORV_EVENT_EVENT_DATA_CHECKS_H

#include <cstdint>

#include "event/event_datasets.h"
#include "event/event_records.h"

enum class ZtsevNameVerdict : uint8_t {
    Fits,        /* a variable name of at most 32 bytes, or blank */
    TooLong,     /* a variable name longer than 32 bytes */
    NotVariable, /* a byte that is no name character, or a leading digit */
};

/* The verdict on text[0 .. length), a name left-justified and without
 * trailing blanks (length 0: blank, which the readers note themselves). */
ZtsevNameVerdict ztsevJudgeName(const char *text, int length);

/* The first column (ZTSEV_COL_*) of the left-justified row whose value no
 * event statement could give, or -1 when every value can be used: the
 * four date and datetime columns a date from 01JAN1582 to 26DEC20000
 * (ZINT_FIRST_DAY to ZINT_LAST_DAY, in seconds for datetimes);
 * _DATEINTRVL_ and _DTINTRVL_ an interval name; _TYPE_, _RULE_,
 * _SLOPE_BEF_ and _SLOPE_AFT_ a keyword of TYPE=, RULE= or SLOPE=; _VALUE_
 * and _TCPARM_ a number within ZTSEV_NUMBER_LIMIT; _SHIFT_ a whole number
 * within ZTSEV_SHIFT_LIMIT; _DUR_BEFORE_ and _DUR_AFTER_ a whole number
 * from 0 to ZTSEV_DURATION_LIMIT; then _ENDDATE_, _ENDDT_ or _ENDOBS_ an
 * end that keeps the run of timing values within ORV_MOST_RANGE_VALUES
 * values, as a range of an event statement.  (The readers refuse a
 * _KEYNAME_ longer than 32 characters themselves, with the same note.)  A text column holding "." or
 * blank and a missing number stand for a value not given and pass. */
int ztsevRefusedColumn(const ZTSEV_ROWBUF *row);

/* Note (883, note) about the row being read (record->rowNumber) of the
 * record's data set: its arguments are name (length bytes, trailing blanks
 * dropped; the row's event or key), the data set and the row. */
void ztsevNoteRow(const ZTSEV_DSREC *record, int note, const char *name, int length);

/* Note (883, 682): row `number` (from 1) of the record's data set has a
 * _NAME_ that is no variable name, and is left out. */
void ztsevNoteNameNotVariable(const ZTSEV_DSREC *record, int64_t number);

/* Note (883, 681): row `number` of the record's data set is left out for
 * its value in `column` (ztsevRefusedColumn), with that value and the
 * values the column takes. */
void ztsevNoteRefusedValue(const ZTSEV_DSREC *record, int64_t number, const ZTSEV_ROWBUF *row, int column);

#endif
