/*
 * dummy_block.cpp - the event columns of a BY group's dummy rows, held as
 * runs or spooled, kept across groups of one time axis, and the rows made
 * from them as they are written (see dummy_block.h).
 */
#include "event/dummy_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "event/dummy_output.h"
#include "event/event_dummy.h"
#include "event/event_list.h"
#include "event/event_registry.h"
#include "event/event_support.h"
#include "event/event_window.h"
#include "event/statement_options.h"
#include "host/missing_values.h"
#include "host/parser_glue.h"
#include "host/services.h"
#include "host/text_fields.h"
#include "interval/holidays.h"

namespace {

/* The step ends with this code when the spool's files cannot be opened. */
constexpr int kSpoolOpenFailure = 1020;

int64_t budgetBytes = ZTSEV_DUMMY_BUDGET;

/* The column being built and the runs need no zero fill: every element
 * is written before it is read. */
constexpr int kBlockFlags = 0x2002;

/* Bytes of one run: its start and its value. */
constexpr int64_t kRunBytes = 16;

/* Runs a column's arrays first hold room for. */
constexpr int64_t kFirstRuns = 64;

enum : int {
    kNoteAllZero = 462,
    kNoteConstant = 463,
    kNoteNotPlaced = 472,
    kNoteAllZeroInGroup = 490,
    kNoteConstantInGroup = 491,
};

bool customInterval(const ZINT_DESC &desc) { return desc.code == ZINT_CUSTOM; }

/* A date key whose dates come from the calendar alone, without a note. */
bool quietKey(int64_t code)
{
    return (code >= ZHOL_FIRST_CODE && code <= ZHOL_LAST_CODE) ||
           (code >= ZTSEV_DK_NWKDOM_FIRST && code <= ZTSEV_DK_NWKDOM_LAST);
}

/* True when the columns kept in block were built over the axis of series.
 * A series without a first time ID places its dates from its first time
 * ID in the array, which the block does not keep: never the same. */
bool sameAxis(const ZTSEV_DUMMY_BLOCK *block, const ZTSEV_SERIES *series)
{
    return block->axisValid != 0 && block->count == series->count && !orvIsMissing(series->firstTimeId) &&
           std::bit_cast<uint64_t>(block->first) == std::bit_cast<uint64_t>(series->firstTimeId) &&
           std::memcmp(&block->interval, &series->interval, sizeof block->interval) == 0;
}

uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

/* Pool memory for count elements of `size` bytes, or null (nothing
 * written to the log) when the host has none or the size is too large. */
void *poolArray(MEMORY_OBJECT *pool, int64_t count, int64_t size)
{
    if (count <= 0 || uint64_t(count) > uint64_t(INT64_MAX) / uint64_t(size)) return nullptr;
    return vmalcp_handler(pool, size_t(count * size), kBlockFlags);
}

/* The per-column arrays, made once for the list's columns. */
void ensureColumns(ZTSEV_DUMMY_BLOCK *block, int64_t columns, MEMORY_OBJECT *pool)
{
    if (block->facts == nullptr) {
        block->facts =
            static_cast<ZTSEV_COLUMN_FACTS *>(ztsevAllocArray(pool, columns, sizeof(ZTSEV_COLUMN_FACTS)));
        block->held = static_cast<ZTSEV_DUMMY_COLUMN *>(ztsevAllocArray(pool, columns, sizeof(ZTSEV_DUMMY_COLUMN)));
        block->spooledAt = static_cast<int64_t *>(ztsevAllocArray(pool, columns, sizeof(int64_t)));
        block->spoolRow = static_cast<double *>(ztsevAllocArray(pool, columns, sizeof(double)));
    }
    block->columns = columns;
}

/* Lets a column's runs go. */
void releaseRuns(ZTSEV_DUMMY_COLUMN *column, MEMORY_OBJECT *pool)
{
    ztsevFree(pool, column->starts);
    ztsevFree(pool, column->values);
    column->starts = nullptr;
    column->values = nullptr;
    column->runs = column->capacity = 0;
}

/* Makes room for the column being built; false (memory message written,
 * nothing kept for the next group) when the host has none. */
bool reserveScratch(ZTSEV_DUMMY_BLOCK *block, int64_t count, MEMORY_OBJECT *pool)
{
    if (count <= block->scratchCapacity) return true;
    ztsevFree(pool, block->scratch);
    block->scratch = static_cast<double *>(poolArray(pool, count, 8));
    block->scratchCapacity = block->scratch != nullptr ? count : 0;
    if (block->scratch != nullptr) return true;
    block->axisValid = 0;
    xmemmsg(xmemdef());
    return false;
}

/* Gives a column room for `need` runs, keeping the runs it holds; false
 * when the host has no memory (the column is left as it was). */
bool growRuns(ZTSEV_DUMMY_COLUMN *column, int64_t need, MEMORY_OBJECT *pool)
{
    auto *starts = static_cast<int64_t *>(poolArray(pool, need, 8));
    auto *values = starts != nullptr ? static_cast<double *>(poolArray(pool, need, 8)) : nullptr;
    if (values == nullptr) {
        ztsevFree(pool, starts);
        return false;
    }
    if (column->runs > 0) {
        std::memcpy(starts, column->starts, size_t(column->runs) * 8);
        std::memcpy(values, column->values, size_t(column->runs) * 8);
    }
    ztsevFree(pool, column->starts);
    ztsevFree(pool, column->values);
    column->starts = starts;
    column->values = values;
    column->capacity = need;
    return true;
}

/* The first row after `row` whose value's bits differ from those of
 * values[row], or n.  Blocks of rows are compared at once: a run is
 * mostly long. */
int64_t nextRun(const double *values, int64_t row, int64_t n)
{
    constexpr int64_t kBlock = 8;
    const uint64_t bits = bitsOf(values[row]);
    int64_t r = row + 1;
    for (; r + kBlock <= n; r += kBlock) {
        uint64_t differ = 0;
        for (int64_t k = 0; k < kBlock; ++k) differ |= bitsOf(values[r + k]) ^ bits;
        if (differ != 0) break;
    }
    while (r < n && bitsOf(values[r]) == bits) ++r;
    return r;
}

/* What holding a column's values as runs came to. */
enum class Held { kYes, kPastBudget, kNoMemory };

/* Puts the runs of values (n of them) into column, its arrays holding
 * room for at most `most` runs (arrays kept from an earlier group that
 * are larger go).  kPastBudget when it has more runs than that. */
Held holdRuns(ZTSEV_DUMMY_COLUMN *column, const double *values, int64_t n, int64_t most, MEMORY_OBJECT *pool)
{
    if (column->capacity > most) releaseRuns(column, pool);
    column->runs = 0;
    for (int64_t r = 0; r < n; r = nextRun(values, r, n)) {
        if (column->runs == column->capacity) {
            const int64_t room = std::min(std::max(column->capacity * 2, kFirstRuns), std::min(most, n));
            if (room <= column->runs) return Held::kPastBudget;
            if (!growRuns(column, room, pool)) return Held::kNoMemory;
        }
        column->starts[column->runs] = r;
        column->values[column->runs] = values[r];
        ++column->runs;
    }
    return Held::kYes;
}

/* The notes of one column, while the list's count of notes issued is not
 * above its limit: (883, 472) with the event name for status 15 (not
 * counted); then for an all-zero series (883, 462), else for a constant
 * one (883, 463), with the event name, or (883, 3) in its place when the
 * count equals the limit; either counts.  With BY variables the two notes
 * are (883, 490) and (883, 491), which also name the group's BY values. */
void noteColumn(ZTSEV_LIST *list, const ZTSEV_EVENT *event, const ZTSEV_COLUMN_FACTS &facts)
{
    if (list->notesIssued > list->noteLimit) return;
    if (facts.status == ZTSEV_CANNOT_PLACE) ztsevNoteName(kNoteNotPlaced, event->name.text, event->name.length);
    const int note = facts.allZero != 0 ? kNoteAllZero : facts.constant != 0 ? kNoteConstant : 0;
    if (note == 0) return;
    if (list->notesIssued == list->noteLimit)
        xpmlog(ZTSEV_MSG_SET, ZTSEV_MSG_LIMIT_REACHED, ORV_MSG_END);
    else if (list->byTextLength > 0)
        xpmlog(ZTSEV_MSG_SET, note == kNoteAllZero ? kNoteAllZeroInGroup : kNoteConstantInGroup, ORV_MSG_TEXT,
               wzstrip(event->name.text, event->name.length), event->name.text, ORV_MSG_TEXT, list->byTextLength,
               list->byText, ORV_MSG_END);
    else
        ztsevNoteName(note, event->name.text, event->name.length);
    ++list->notesIssued;
}

/* Appends the n values of column c to the first spool file, opening the
 * files and emptying the first for the group's first spooled column.
 * False when the host could not write it (logged). */
bool spoolColumn(ZTSEV_DUMMY_BLOCK *block, int64_t c, const double *values, int64_t n)
{
    if (block->files[1] == nullptr && ztinit(&block->files[0], &block->files[1]) != 0)
        xexit(kSpoolOpenFailure, 0);
    const bool written =
        (block->spooledCount > 0 || ztrset(block->files[0]) == 0) && ztput(block->files[0], n, values) == 0;
    block->held[c].spoolSlot = block->spooledCount;
    block->spooledAt[block->spooledCount++] = c;
    return written;
}

/* What the row maker of ztsevDummyBlockWrite needs. */
struct RowMaking {
    ZTSEV_DUMMY_BLOCK *block;
    bool summed;
    int64_t nextStart;  /* the next row where a held column starts a run */
    void *context;
    ZT_OUTP_FILTER filter;
};

/* The sum column: the columns that are not all zero, added in order. */
double sumOf(const ZTSEV_DUMMY_BLOCK *block, const double *values)
{
    double sum = 0.0;
    for (int64_t c = 0; c < block->columns - 1; ++c)
        if (block->facts[c].allZero == 0) sum += values[c];
    return sum;
}

/* Makes row `row` in values from the row before it: the held columns
 * that start a run there and the spooled row read back; the sum when one
 * of them may have changed.  A ZT_OUTG_NEXT. */
int makeRow(void *context, int64_t row, int64_t, double *values)
{
    auto *making = static_cast<RowMaking *>(context);
    ZTSEV_DUMMY_BLOCK *block = making->block;
    if (row >= block->count) return 1;
    bool changed = false;
    if (row == making->nextStart) {
        int64_t next = block->count;
        for (int64_t c = 0; c < block->columns - 1; ++c) {
            ZTSEV_DUMMY_COLUMN &column = block->held[c];
            if (column.spoolSlot >= 0 || column.cursor >= column.runs) continue;
            if (column.starts[column.cursor] == row) values[c] = column.values[column.cursor++];
            if (column.cursor < column.runs) next = std::min(next, column.starts[column.cursor]);
        }
        making->nextStart = next;
        changed = true;
    }
    if (block->spooledCount > 0) {
        if (ztget(block->files[1], row == 0 ? 0 : -1, block->spooledCount, block->spoolRow) != 0) return 2;
        for (int64_t k = 0; k < block->spooledCount; ++k) values[block->spooledAt[k]] = block->spoolRow[k];
        changed = true;
    }
    if (changed) values[block->columns - 1] = making->summed ? sumOf(block, values) : 0.0;
    return 0;
}

/* Hands the row to the caller's filter with the caller's context. */
int filterRow(void *context, int64_t row, int64_t nvar, double *values, int status)
{
    const auto *making = static_cast<const RowMaking *>(context);
    return making->filter(making->context, row, nvar, values, status);
}

}  // namespace

void ztsevSetDummyBudgetForTests(int64_t bytes) { budgetBytes = bytes > 0 ? bytes : ZTSEV_DUMMY_BUDGET; }

int ztsevDummyBlockWrite(ZTSEV_DUMMY_BLOCK *block, DATA_SET_HANDLE *output, PUT_BINDING *binding, bool summed,
                         void *context, double *values, ZT_OUTP_FILTER filter)
{
    for (int64_t c = 0; c < block->columns - 1; ++c) block->held[c].cursor = 0;
    RowMaking making{block, summed, 0, context, filter};
    return ztoutg(output, binding, &making, block->columns, values, makeRow, filter != nullptr ? filterRow : nullptr);
}

bool ztsevQuietDummy(const ZTSEV_EVENT *event, const ZTSEV_SERIES *series)
{
    if (event->cls != ZTSEV_CLASS_SIMPLE && event->cls != ZTSEV_CLASS_DATEKEY) return false;
    if (customInterval(series->interval.interval) || customInterval(event->effective.pulse)) return false;
    if (event->given.periodGiven != 0) return false;
    for (int64_t k = 0; k < event->datekeyCount; ++k)
        if (!quietKey(event->datekeyCodes[k])) return false;
    return true;
}

int ztsevDummyBlockRows(ZTSEV_LIST *list, ZTSEV_DUMMY_BLOCK *block, const ZTSEV_SERIES *series)
{
    MEMORY_OBJECT *pool = nullptr;
    findpool(&pool, list);
    const int64_t n = series->count;
    ensureColumns(block, int64_t(list->dummyCount) + 1, pool);
    if (!reserveScratch(block, n, pool)) return ZTSEV_ROWS_NO_MEMORY;
    const bool keep = sameAxis(block, series);
    block->axisValid = 0;
    block->count = n;
    block->spooledCount = 0;
    /* Bytes left for runs once the column being built has its room. */
    int64_t left = budgetBytes - std::min(n, budgetBytes / 8) * 8;
    int rc = 0;
    int64_t c = 0;
    for (ZTSEV_EVENT *event = list->first; event != nullptr; event = event->next) {
        if (!ztsevHasDummyColumn(event->cls)) continue;
        ZTSEV_COLUMN_FACTS &facts = block->facts[c];
        ZTSEV_DUMMY_COLUMN &column = block->held[c];
        /* A quiet column past what is left is built again: that writes
         * nothing, and it is then held or spooled as a new one would be. */
        const int64_t most = left / kRunBytes;
        if (!keep || facts.keep == 0 || column.spoolSlot >= 0 || column.capacity > most) {
            double *values = block->scratch;
            facts.status = ZTSEVMakeDummy(list, event, series, &values, pool);
            const Held held = holdRuns(&column, values, n, most, pool);
            if (held == Held::kNoMemory) {
                xmemmsg(xmemdef());
                return ZTSEV_ROWS_NO_MEMORY;
            }
            /* The flags depend only on the values in order, which the
             * runs hold with repeats left out. */
            if (held == Held::kYes)
                ztsevDummyFlags(column.values, column.runs, &facts.allZero, &facts.constant);
            else
                ztsevDummyFlags(values, n, &facts.allZero, &facts.constant);
            column.spoolSlot = -1;
            if (held == Held::kPastBudget) {
                releaseRuns(&column, pool);
                if (!spoolColumn(block, c, values, n)) rc = ZTSEV_ROWS_STORE_FAILED;
            }
            facts.keep = held == Held::kYes && facts.status == 0 && ztsevQuietDummy(event, series) ? 1 : 0;
        }
        left -= column.capacity * kRunBytes;
        noteColumn(list, event, facts);
        ++c;
    }
    block->spooled = block->spooledCount > 0 ? 1 : 0;
    if (rc != 0) return rc;
    if (block->spooledCount > 0) {
        const int t = zttransWithin(block->files[0], block->files[1], block->spooledCount, n, budgetBytes);
        if (t != 0) return t == 3 ? ZTSEV_ROWS_NO_MEMORY : ZTSEV_ROWS_STORE_FAILED;
    }
    block->axisValid = 1;
    block->first = series->firstTimeId;
    block->interval = series->interval;
    return 0;
}
