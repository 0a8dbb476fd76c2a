/*
 * level_merges.cpp - v merged many times, and held levels (see
 * level_merges.h).
 */
#include "event/level_merges.h"

#include <algorithm>
#include <bit>

#include "event/event_rules.h"
#include "event/event_support.h"
#include "event/exact_sums.h"
#include "host/missing_values.h"

ZTSEVRepeatedMerge::ZTSEVRepeatedMerge(int rule, double v, MEMORY_OBJECT *scratch)
    : rule_(rule), v_(v), scratch_(scratch)
{
}

void ZTSEVRepeatedMerge::extend(int64_t count)
{
    if (count <= known_ || still_) return;
    count = std::max(count, 2 * known_);
    fromMissing_ = static_cast<double *>(ztsevGrowArray(scratch_, fromMissing_, known_, count, sizeof(double)));
    int status = 0;
    if (known_ == 0) fromMissing_[known_++] = orvMissing();
    for (; known_ < count; ++known_) {
        const double next = ZTSEVValueFromRule(rule_, &status, fromMissing_[known_ - 1], v_);
        /* A merge that changes nothing changes nothing ever after. */
        still_ = std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(fromMissing_[known_ - 1]);
        if (still_) break;
        fromMissing_[known_] = next;
    }
}

int64_t ZTSEVRepeatedMerge::wayIndex(double x, int64_t most)
{
    const auto bits = std::bit_cast<uint64_t>(x);
    if (const auto found = firstAt_.find(bits); found != firstAt_.end()) return found->second;
    /* Entries are indexed only as far as a look-up needs them: where the
     * values lie a few merges in, a few entries. */
    extend(most);
    for (; indexed_ < std::min(most, known_); ++indexed_) {
        const auto at = std::bit_cast<uint64_t>(fromMissing_[indexed_]);
        firstAt_.emplace(at, indexed_);
        if (at == bits) return indexed_++;
    }
    return -1;
}

double ZTSEVRepeatedMerge::entry(int64_t i)
{
    extend(i + 1);
    return fromMissing_[std::min(i, known_ - 1)];
}

double ZTSEVRepeatedMerge::times(double x, int64_t k)
{
    if (orvIsMissing(x)) return entry(k);
    /* x met on the way from a missing value, j merges in: k more merges
     * give what j + k merges give.  The way is looked along for twice k
     * merges, no more than merging k times would cost. */
    const int64_t j = wayIndex(x, 2 * k + 1);
    if (j >= 0) return entry(j + k);
    double sum = 0;
    if (rule_ == ZTSEV_RULE_ADD && k > 1 && ztsevExactRepeatedSum(x, v_, k, &sum)) return sum;
    return ztsevValueFromRuleTimes(rule_, x, v_, k);
}

void ZTSEVRepeatedMerge::release()
{
    ztsevFree(scratch_, fromMissing_);
    fromMissing_ = nullptr;
    known_ = 0;
    still_ = false;
    indexed_ = 0;
    firstAt_.clear();
}

ZTSEVPendingLevels::ZTSEVPendingLevels(int64_t n, ZTSEVRepeatedMerge *merge, MEMORY_OBJECT *scratch)
    : n_(n), merge_(merge), scratch_(scratch)
{
}

void ZTSEVPendingLevels::add(int64_t lo, int64_t hi)
{
    if (changes_ == nullptr) {
        changes_ = static_cast<int64_t *>(ztsevAllocArray(scratch_, n_ + 1, sizeof(int64_t)));
        tree_ = static_cast<int64_t *>(ztsevAllocArray(scratch_, n_ + 2, sizeof(int64_t)));
        settled_ = static_cast<int64_t *>(ztsevAllocArray(scratch_, n_, sizeof(int64_t)));
    }
    ++changes_[lo];
    --changes_[hi + 1];
    for (int64_t at = lo + 1; at <= n_ + 1; at += at & -at) ++tree_[at];
    for (int64_t at = hi + 2; at <= n_ + 1; at += at & -at) --tree_[at];
    held_ = true;
}

int64_t ZTSEVPendingLevels::heldAt(int64_t i) const
{
    int64_t count = 0;
    for (int64_t at = i + 1; at > 0; at -= at & -at) count += tree_[at];
    return count;
}

void ZTSEVPendingLevels::settle(double *values, int64_t lo, int64_t hi)
{
    if (!held_) return;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min(hi, n_ - 1);
    if (lo > hi) return;
    /* The count at lo from the tree, and on from there by its changes:
     * a range costs its length plus a logarithm, wherever it lies. */
    int64_t covers = heldAt(lo);
    for (int64_t i = lo;; ) {
        const int64_t k = covers - settled_[i];
        if (k != 0) {
            values[i] = merge_->times(values[i], k);
            settled_[i] = covers;
        }
        if (++i > hi) break;
        covers += changes_[i];
    }
}

void ZTSEVPendingLevels::settleAll(double *values)
{
    if (!held_) return;
    settle(values, 0, n_ - 1);
    std::fill(changes_, changes_ + n_ + 1, int64_t(0));
    std::fill(tree_, tree_ + n_ + 2, int64_t(0));
    std::fill(settled_, settled_ + n_, int64_t(0));
    held_ = false;
}
