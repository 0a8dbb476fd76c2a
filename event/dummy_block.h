/*
 * dummy_block.h - the event columns of one BY group's dummy rows (one row
 * per time ID: the event columns in list order, groups left out, then
 * their sum), with the notes of every column.
 *
 * A dummy column is mostly a few runs of one value (a holiday is zero but
 * on its days, a level shift zero and then one), so each column is held as
 * its runs: the row where a run starts and its value, the bits of a value
 * kept as they are.  Its memory follows its runs, not the group's length.
 * Columns are held while their runs fit the budget (ZTSEV_DUMMY_BUDGET
 * bytes, with the one column being built); a column that does not fit
 * goes through the list's pair of utility files instead: written whole to
 * the first, the columns so written transposed into rows in the second,
 * which is read back row by row as the rows are written.  Rows are made
 * from the runs as they are written, and a value of a held column is put
 * into the row only where a run starts.  Both ways give the same rows.
 *
 * Building the columns is the dummy writer's main cost after writing, and
 * consecutive BY groups usually share one time axis.  A held column is
 * kept from one group to the next when the axis is the same and its
 * event's dummy is known to depend on the axis alone and to write nothing
 * to the log while it is built (ztsevQuietDummy); its notes (883, 472,
 * 462, 463 and 3) depend only on its status and statistics, which the
 * block keeps, so they are written for the next group exactly as a new
 * build would write them.  Every other column is built anew for each
 * group.
 *
 * Exports: ZTSEV_DUMMY_BUDGET, ZTSEV_COLUMN_FACTS, ZTSEV_DUMMY_COLUMN,
 * ZTSEV_DUMMY_BLOCK, ztsevQuietDummy, ztsevDummyBlockRows,
 * ztsevDummyBlockWrite, ztsevSetDummyBudgetForTests.
 */
#ifndef ORV_EVENT_DUMMY_BLOCK_H
#define ORV_EVENT_DUMMY_BLOCK_H

#include <cstdint>

#include "event/event_records.h"
#include "host/row_store.h"

/* The most bytes the held columns of a group and the column being built
 * may take; a column past it is spooled. */
constexpr int64_t ZTSEV_DUMMY_BUDGET = int64_t{64} << 20;

/* What the notes of one column need: the dummy's status and statistics,
 * and whether the column may be kept for a group with the same axis. */
struct ZTSEV_COLUMN_FACTS {
    int32_t status;
    int32_t allZero;
    int32_t constant;
    int32_t keep;
};

/* One dummy column: held as runs, or spooled. */
struct ZTSEV_DUMMY_COLUMN {
    int64_t *starts;      /* first row of each run, rising from 0 */
    double *values;       /* value of each run; neighbours differ in their bits */
    int64_t runs;         /* runs of the current axis */
    int64_t capacity;     /* runs the two arrays hold room for */
    int64_t spoolSlot;    /* -1: held; else its place in a spooled row */
    int64_t cursor;       /* while writing: the next run to put into the row */
};

/* The block of a list, kept by the dummy writer for the whole step. */
struct ZTSEV_DUMMY_BLOCK {
    int64_t count;                /* rows of the current axis */
    int64_t columns;              /* dummy columns + 1 (the sum) */
    ZTSEV_COLUMN_FACTS *facts;    /* one per dummy column */
    ZTSEV_DUMMY_COLUMN *held;     /* one per dummy column */
    int64_t *spooledAt;           /* column of each place of a spooled row */
    double *spoolRow;             /* one spooled row, as read back */
    double *scratch;              /* scratchCapacity doubles: the column being built */
    int64_t scratchCapacity;
    int32_t axisValid;            /* the fields below describe the kept columns' axis */
    double first;                 /* first time ID */
    ZINT_SEAS interval;           /* series interval */
    int32_t spooled;              /* some columns of the current rows are in files[1] */
    int64_t spooledCount;         /* how many: the values of a spooled row */
    ZT_FILE files[2];             /* the spool's utility files, opened when first needed */
};

/*
 * True when the dummy of event over series is a function of the series'
 * length, first time ID and interval alone, and building it writes
 * nothing to the log whatever that axis is: a SIMPLE or DATEKEY event on a
 * series whose interval is not custom, without a custom pulse interval and
 * without a PERIOD= interval, whose date keys are all holidays (20 to 44)
 * or weekday-of-month keys (9000 to 9419).  User events used as date keys
 * (notes 602 to 604), seasons (week seasons may write a debug line),
 * custom intervals (the custom-interval manager logs its failures) and
 * combinations (note 605, members of any kind) are not.
 */
bool ztsevQuietDummy(const ZTSEV_EVENT *event, const ZTSEV_SERIES *series);

/*
 * Makes block hold the event columns of list over series, held as runs
 * while they fit the budget and spooled past it.  The last column of a
 * row is the sum of the columns that are not all zero (added in event
 * order, from 0) when the rows are written with summed true, else 0.
 * Columns are built with ZTSEVMakeDummy in list order, each followed by
 * its notes: while the list's count of notes issued is not above its
 * limit, (883, 472) with the event name for status 15 (not counted), then
 * for an all-zero series (883, 462), else for a constant one (883, 463),
 * or (883, 3) in its place when the count equals the limit (either
 * counts).  A column kept from the block's previous axis, as described
 * above, only has its notes written.  Building the same group again (for
 * the list's next data set) asks for no more memory.
 * Returns 0; ZTSEV_ROWS_NO_MEMORY (dummy_output.h) when the column being
 * built or a column's runs found no memory (the host's memory message is
 * written after the notes of the columns before it, and the block keeps
 * no column for the next group) or the transposition found none;
 * ZTSEV_ROWS_STORE_FAILED when writing or transposing the spool failed
 * (logged by the row store).  The utility files cannot be opened: the step
 * ends with 1020.  Out of memory inside a dummy ends the step
 * (event_dummy.h).
 */
int ztsevDummyBlockRows(ZTSEV_LIST *list, ZTSEV_DUMMY_BLOCK *block, const ZTSEV_SERIES *series);

/*
 * Writes the block's rows to output as ztoutp does (dummy columns + 1
 * doubles each into values, then filter with context, then the binding's
 * move and the data set's write), each row made from the held runs and
 * the spooled row as it is written, with the sum (summed) or 0 (otherwise)
 * in its last value.  A value in values changes only where its column
 * does: the filter must leave the dummy values as it finds them.  Results
 * as ztoutp's.
 * REQUIRES: ztsevDummyBlockRows made the block's rows and returned 0.
 */
int ztsevDummyBlockWrite(ZTSEV_DUMMY_BLOCK *block, DATA_SET_HANDLE *output, PUT_BINDING *binding, bool summed,
                         void *context, double *values, ZT_OUTP_FILTER filter);

/* For tests: the budget in place of ZTSEV_DUMMY_BUDGET (it also bounds the
 * transposition's passes); a value of 0 or below puts ZTSEV_DUMMY_BUDGET
 * back. */
void ztsevSetDummyBudgetForTests(int64_t bytes);

#endif
