/*
 * exact_copies.cpp - many copies of occurrences merged at once by ADD or
 * MULT where every merge is exact (see exact_copies.h).
 */
#include "event/exact_copies.h"

#include <algorithm>
#include <cmath>

#include "event/event_shapes.h"
#include "event/event_support.h"
#include "event/shape_pieces.h"
#include "host/missing_values.h"
#include "host/numeric_utils.h"

namespace {

/* Whole numbers up to this magnitude are doubles, and so are their sums
 * and products that stay within it. */
constexpr __int128 kExactLimit = __int128(1) << 53;

bool wholeWithinLimit(double x) { return std::isfinite(x) && x == std::trunc(x) && std::fabs(x) <= 0x1p53; }

/* |x| of a whole number within the limit. */
__int128 magnitude(double x) { return __int128(std::fabs(x)); }

/* What the copies merged at one observation give, as exact integers. */
struct Merged {
    bool touched = false;
    bool zero = false;     /* MULT: a factor 0 */
    bool negative = false; /* MULT: the sign of the product */
    __int128 sum = 0;      /* ADD */
    __int128 size = 0;     /* ADD: the sum of magnitudes; MULT: the product's magnitude (from 1) */
};

/* Adds `copies` copies of the whole number s; false when not exact. */
bool merge(Merged &m, int rule, double s, __int128 copies)
{
    if (!wholeWithinLimit(s)) return false;
    const __int128 term = __int128(s);
    const __int128 size = magnitude(s);
    m.touched = true;
    if (rule == ZTSEV_RULE_ADD) {
        m.sum += term * copies;
        m.size += size * copies;
        return m.size <= kExactLimit;
    }
    if (term == 0) {
        m.zero = true;
        return true;
    }
    if (term < 0 && copies % 2 != 0) m.negative = !m.negative;
    for (__int128 k = 0; size != 1 && k < copies; ++k) {
        m.size *= size;
        if (m.size > kExactLimit) return false;
    }
    return true;
}

/* The value at one observation after the copies, from `before`; false
 * when not exact. */
bool result(const Merged &m, int rule, double before, double *out)
{
    if (!m.touched) {
        *out = before;
        return true;
    }
    __int128 exact = 0;
    if (rule == ZTSEV_RULE_ADD) {
        exact = m.sum;
        if (!orvIsMissing(before)) {
            if (!wholeWithinLimit(before) || magnitude(before) + m.size > kExactLimit) return false;
            exact += __int128(before);
        }
    } else if (!m.zero) {
        exact = m.negative ? -m.size : m.size;
        if (!orvIsMissing(before)) {
            if (!wholeWithinLimit(before) || magnitude(before) * m.size > kExactLimit) return false;
            exact *= __int128(before);
        }
    }
    /* A zero is written as +0, as every merge gives it. */
    *out = exact == 0 ? 0.0 : double(exact);
    return true;
}

/* The pulse occurrences' copies counted per observation as n + 1 changes
 * (zeros on entry): the copies of every occurrence over its range.  False
 * when an occurrence alone gives a non-zero status. */
bool countPulses(const ZTSEV_EVENT *event, const ZTSEV_EVENT *key, const ZTSEV_SERIES *series,
                 const std::vector<ZTSEV_REPEATED> &occurrences, std::vector<__int128> &changes)
{
    const int64_t n = series->count;
    int written = 0;
    bool any = false;
    for (const ZTSEV_REPEATED &repeated : occurrences) {
        int64_t lo = 0, hi = -1;
        const ZTSEV_OCCURRENCE &o = repeated.occurrence;
        if (ztsevPulseRange(o.value, o.kind, event, key, series, &lo, &hi) != 0) return false;
        lo = std::max<int64_t>(lo, 0);
        hi = std::min(hi, n - 1);
        if (lo > hi) continue;
        any = true;
        changes[size_t(lo)] += repeated.copies;
        changes[size_t(hi + 1)] -= repeated.copies;
    }
    /* Every observation an occurrence covers takes v into a missing value
     * alone, with one status for all. */
    double alone = orvMissing();
    if (any) ztsevPut(&alone, 0, event->effective.rule, event->effective.value, &written);
    return written == 0;
}

/* The values a POINT or LS event's copies give, into out (values where
 * untouched): v merged at each observation as many times as copies cover
 * it.  False when an occurrence fails alone or a merge is not exact. */
bool mergePulses(const ZTSEV_EVENT *event, const ZTSEV_EVENT *key, const ZTSEV_SERIES *series,
                 const std::vector<ZTSEV_REPEATED> &occurrences, const double *values, double *out)
{
    const int rule = event->effective.rule;
    const double v = event->effective.value;
    const int64_t n = series->count;
    std::vector<__int128> changes(size_t(n) + 1);
    bool exact = countPulses(event, key, series, occurrences, changes);
    __int128 covers = 0;
    for (int64_t i = 0; exact && i < n; ++i) {
        covers += changes[size_t(i)];
        Merged m{.size = rule == ZTSEV_RULE_MULT ? 1 : 0};
        /* A missing v leaves each observation as it was. */
        if (covers != 0 && !orvIsMissing(v)) exact = merge(m, rule, v, covers);
        exact = exact && result(m, rule, values[i], &out[i]);
    }
    return exact;
}

/* The values the copies of any other shape give, into out: each distinct
 * occurrence is laid out alone over the whole series, and its copies
 * merged at every observation it writes.  False as for mergePulses. */
bool mergeLaidOut(const ZTSEV_EVENT *event, const ZTSEV_EVENT *key, const ZTSEV_SERIES *series,
                  const std::vector<ZTSEV_REPEATED> &occurrences, const double *values, double *out)
{
    const int rule = event->effective.rule;
    const int64_t n = series->count;
    std::vector<Merged> merged(static_cast<size_t>(n), Merged{.size = rule == ZTSEV_RULE_MULT ? 1 : 0});
    for (const ZTSEV_REPEATED &repeated : occurrences) {
        vzfdl(out, n, orvMissing());
        if (ZTSEVDate2Shape(repeated.occurrence.value, repeated.occurrence.kind, event, key, series, out) != 0)
            return false;
        for (int64_t i = 0; i < n; ++i)
            if (!orvIsMissing(out[i]) && !merge(merged[size_t(i)], rule, out[i], repeated.copies)) return false;
    }
    for (int64_t i = 0; i < n; ++i)
        if (!result(merged[size_t(i)], rule, values[i], &out[i])) return false;
    return true;
}

}  // namespace

bool ztsevMergeCopiesExactly(const ZTSEV_EVENT *event, const ZTSEV_EVENT *key, const ZTSEV_SERIES *series,
                             const std::vector<ZTSEV_REPEATED> &occurrences, double *values, MEMORY_OBJECT *scratch)
{
    const int rule = event->effective.rule;
    if (rule != ZTSEV_RULE_ADD && rule != ZTSEV_RULE_MULT) return false;
    const int64_t n = series->count;
    const int type = event->effective.type;
    /* The results go to `merged` first, so that values stay untouched
     * unless every one is exact. */
    auto *merged = static_cast<double *>(ztsevAllocArray(scratch, n, sizeof(double)));
    const bool exact = type == ZTSEV_TYPE_POINT || type == ZTSEV_TYPE_LS
                           ? mergePulses(event, key, series, occurrences, values, merged)
                           : mergeLaidOut(event, key, series, occurrences, values, merged);
    if (exact)
        for (int64_t i = 0; i < n; ++i) values[i] = merged[i];
    ztsevFree(scratch, merged);
    return exact;
}
