/*
 * series_aux_read.cpp - the auxiliary reader's reading steps: set-up, BY
 * groups and their synchronisation, the per-group read with the placing of
 * every auxiliary data set on the primary's axis, and the reset (see
 * series_aux.h).
 */
#include "series/series_aux.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/missing_values.h"
#include "host/numeric_utils.h"
#include "host/row_store.h"
#include "host/services.h"
#include "interval/intck.h"
#include "series/series_io.h"
#include "series/series_memory.h"
#include "series/series_timing.h"

namespace {

/* Message of a data set from which no variable is read. */
constexpr int kNoVariablesNumber = 1050;

/* Read results that leave a usable group. */
bool usable(int status) { return status == 0 || status == ZTS_ONE_ID; }

// Stops the I/O timer when timing is on and passes the status through unchanged; auxIOReadNext
// returns through it on each path after it has started the timer.
int finished(ZTS_PROC *owner, int status)
{
    if (owner->timingOn == 1) ZTSStopTiming(&owner->timer, owner->ioTiming);
    return status;
}

/* An interval count that fits the 32-bit alignment fields. */
bool fits32(double count) { return !orvIsMissing(count) && std::fabs(count) <= double(INT32_MAX); }

/*
 * Where the auxiliary's accumulated series lies on the primary's axis:
 * its lead and trail in intervals, the values it has outside the axis
 * (skip, extra at the end) and the positions it does not cover.
 * Returns 0 (set aligned) or ZTS_AUX_MISFIT.
 */
int alignAccumulated(const ZTS_PROC &primary, ZTS_PROC &auxiliary)
{
    const ZTS_TIMEID &p = primary.timeIds, &a = auxiliary.timeIds;
    // Each axis needs at least one final time ID, because the first and last IDs of both are read
    // below.
    if (p.count < 1 || a.count < 1 || p.ids == nullptr || a.ids == nullptr) return ZTS_AUX_MISFIT;
    // Both counts are taken on the primary's interval. A lead of 2 gives leadingMissing 2 and skip
    // 0; a lead of -2 gives skip 2 and leadingMissing 0.
    const double lead = zintck2(&p.interval, p.ids[0], a.ids[0]);
    // A trail of 3 gives extraEnd 3 and trailingMissing 0; a trail of -3 gives trailingMissing 3
    // and extraEnd 0.
    const double trail = zintck2(&p.interval, p.ids[p.count - 1], a.ids[a.count - 1]);
    if (!fits32(lead) || !fits32(trail)) return ZTS_AUX_MISFIT;
    ZTS_AUXALIGN &set = auxiliary.auxInfo.accumulated;
    set.lead = int32_t(lead);
    set.trail = int32_t(trail);
    set.skip = std::max(0, -set.lead);
    set.extraEnd = std::max(0, set.trail);
    // The sum is formed in 64 bits, since both parts can be as large as INT32_MAX.
    const int64_t totalExtra = int64_t(set.skip) + set.extraEnd;
    // At least one accumulated value must remain on the axis. With an accumulated length of 5,
    // skip 2 and extraEnd 3, the total of 5 is not below 5, so the series is a misfit.
    if (totalExtra >= auxiliary.accCache.length) return ZTS_AUX_MISFIT;
    set.totalExtra = int32_t(totalExtra);
    set.leadingMissing = std::max(0, set.lead);
    set.trailingMissing = std::max(0, -set.trail);
    set.aligned = 1;
    return 0;
}

/* The input series coincide observation by observation: the same count,
 * no duplicates, the same smallest time ID and the same time slots. */
bool inputCoincides(const ZTS_PROC &primary, const ZTS_PROC &auxiliary)
{
    const int64_t n = primary.obsCount;
    // Both sides need at least one observation and an observation index before the slots can be
    // compared.
    if (n != auxiliary.obsCount || n < 1 || primary.obsIndex == nullptr || auxiliary.obsIndex == nullptr)
        return false;
    if (primary.duplicates != 0 || auxiliary.duplicates != 0 || primary.minId != auxiliary.minId) return false;
    // Compares the observation index entry by entry over the shared count.
    return std::equal(primary.obsIndex, primary.obsIndex + n, auxiliary.obsIndex);
}

/* The owner takes the primary's group: counts, extent, offsets and the
 * arrays (shared), and each variable's counts from its reader. */
void takePrimaryGroup(ZTS_PROC *owner, const ZTS_PROC &primary)
{
    owner->obsCount = primary.obsCount;
    owner->duplicates = primary.duplicates;
    owner->gaps = primary.gaps;
    owner->firstObsNumber = primary.firstObsNumber;
    owner->lastObsNumber = primary.lastObsNumber;
    owner->minId = primary.minId;
    owner->maxId = primary.maxId;
    owner->firstAligned = primary.firstAligned;
    owner->lastAligned = primary.lastAligned;
    owner->startOffset = primary.startOffset;
    owner->endOffset = primary.endOffset;
    // The owner takes the primary's arrays by pointer, not as copies.
    owner->obsIndex = primary.obsIndex;
    owner->obsIndexCapacity = primary.obsIndexCapacity;
    owner->rawTime.current = primary.rawTime.current;
    owner->rawTime.ids = primary.rawTime.ids;
    owner->rawTime.count = primary.rawTime.count;
    owner->timeIds.ids = primary.timeIds.ids;
    owner->timeIds.count = primary.timeIds.count;
    owner->timeIds.capacity = primary.timeIds.capacity;
    // Both caches are marked empty (-1). The raw length is the observation count and the
    // accumulated length is the number of final time IDs.
    owner->rawCache.firstIndex = owner->accCache.firstIndex = -1;
    owner->rawCache.length = primary.obsCount;
    owner->accCache.length = primary.timeIds.count;
    for (int32_t v = 0; v < owner->varCount && owner->vars != nullptr; ++v) {
        ZTS_VAR &var = owner->vars[v];
        // The owner's record and its copy in the owning sub-context are paired through var.owner
        // and var.position.
        const ZTS_VAR &copy = var.owner->vars[var.position];
        var.n = copy.n;
        var.nmiss = copy.nmiss;
        var.firstObs = copy.firstObs;
        var.lastObs = copy.lastObs;
        var.firstId = copy.firstId;
        var.lastId = copy.lastId;
    }
}

/* Reads (or fills) one auxiliary data set's group and places it on the
 * primary's axis; a failure is recorded in the owner.  Returns 0,
 * ZTS_ONE_ID or the failing status. */
int readAuxiliary(ZTS_PROC *owner, ZTS_PROC &primary, ZTS_PROC &auxiliary)
{
    int status = 0;
    // bySync 0 means a matching group was found, so it is read, and one without observations
    // becomes all missing. A value of -1 means the data set stays on its earlier group and nothing
    // is read. Any other value means there is no matching group, so the group is filled with
    // missing values.
    if (auxiliary.bySync == 0) {
        status = auxiliary.ops->ioReadNext(&auxiliary);
        if (status == ZTS_NO_OBSERVATIONS) status = FixAUXMissing(&primary, &auxiliary);
    } else if (auxiliary.bySync != -1) {
        status = FixAUXMissing(&primary, &auxiliary);
    }
    const ORV_COUNTED_NAME *name = nullptr;
    // With an observation-numbered axis ('o'), the auxiliary's ID variable name is copied into its
    // own auxInfo, and name points to that copy so the owner records it.
    if (usable(status) && primary.rawTime.interval.kind == 'o' && primary.obsCount != auxiliary.obsCount) {
        /* Observation numbers pair only when the counts agree. */
        auxiliary.auxInfo.failedName = auxiliary.rawTime.idName;
        name = &auxiliary.auxInfo.failedName;
        status = ZTS_AUX_MISFIT;
    }
    if (usable(status)) {
        // Both alignment records are cleared for each group, so nothing from the previous group
        // survives. Inputs that do not coincide are still usable, with input.aligned left at 0.
        auxiliary.auxInfo.input = ZTS_AUXALIGN{};
        auxiliary.auxInfo.accumulated = ZTS_AUXALIGN{};
        auxiliary.auxInfo.input.aligned = inputCoincides(primary, auxiliary) ? 1 : 0;
        const int placed = alignAccumulated(primary, auxiliary);
        // Only a failed placement replaces the status; otherwise a ZTS_ONE_ID from the read is
        // kept.
        if (placed != 0) status = placed;
    }
    // The variable name is passed only for the observation-count misfit; other failures record the
    // data set's member name.
    if (!usable(status)) auxRecordFailure(owner, &auxiliary, name);
    return status;
}

}  // namespace

int auxInSetup(ZTS_PROC *owner)
{
    if (owner == nullptr) return ZTS_NO_CONTEXT;
    ZTS_AUX *aux = auxRecord(owner);
    if (aux == nullptr) return ZTS_MISSING_PART;
    for (int32_t i = 0; i < aux->dataSetCount; ++i) {
        ZTS_PROC *sub = &aux->subs[i];
        // Sub-contexts without variables are skipped here and reported by auxIOComInit. The first
        // failure stops the loop, so later sub-contexts are not set up.
        if (sub->varCount <= 0) continue;
        const int status = sub->ops->inSetup(sub);
        if (status != 0) {
            auxRecordFailure(owner, sub, nullptr);
            return status;
        }
    }
    return 0;
}

int auxIOComInit(ZTS_PROC *owner)
{
    ZTS_AUX *aux = auxRecord(owner);
    // Here a null owner gives ZTS_BAD_ARGUMENT, not ZTS_NO_CONTEXT. auxRecord above already
    // returns null for a null owner.
    if (owner == nullptr || owner->varCount <= 0) return ZTS_BAD_ARGUMENT;
    if (aux == nullptr) return ZTS_MISSING_PART;
    ztsResetCommon(owner);
    int result = 0;
    for (int32_t i = 0; i < aux->dataSetCount; ++i) {
        ZTS_PROC *sub = &aux->subs[i];
        const int status = sub->ops->ioComInit(sub);
        // Status 2 is the no-variables result. Statuses are ORed, so differing codes from several
        // sub-contexts can combine bits.
        if (status == 2) auxLogDataSet(kNoVariablesNumber, sub, nullptr);
        if (status != 0) auxRecordFailure(owner, sub, nullptr);
        result |= status;
    }
    return result;
}

int auxIOByNext(ZTS_PROC *owner)
{
    ZTS_AUX *aux = auxRecord(owner);
    // An unbound or null owner reports 0, which a BY loop reads as no more groups.
    if (aux == nullptr) return 0;
    ZTS_PROC *primary = &aux->subs[0];
    const int delivered = primary->ops->ioByNext(primary);
    // Auxiliary data sets synchronise only when the primary delivered a group.
    if (delivered >= 1) {
        for (int32_t i = 1; i < aux->dataSetCount; ++i) {
            ZTS_PROC *sub = &aux->subs[i];
            if (sub->ops->ioBySync(sub, primary) != 0) {
                const ORV_COUNTED_NAME empty{};
                auxRecordFailure(owner, sub, &empty);
            }
            /* A data set that stays on a group it never completed reads it. */
            if (sub->bySync == -1 && sub->timeIds.count <= 0) sub->bySync = 0;
        }
    }
    owner->byStatus = delivered;
    return delivered;
}

int auxIOBySync(ZTS_PROC *owner, ZTS_PROC *other)
{
    if (owner == nullptr) return ZTS_NO_CONTEXT;
    ZTS_AUX *aux = auxRecord(owner);
    if (aux == nullptr) return ZTS_MISSING_PART;
    // The previous bySync is kept before it is overwritten.
    owner->bySyncPrev = owner->bySync;
    int lastFailure = 0;
    bool allStayed = true;
    for (int32_t i = 0; i < aux->dataSetCount; ++i) {
        ZTS_PROC *sub = &aux->subs[i];
        const int status = sub->ops->ioBySync(sub, other);
        if (status != 0) {
            auxRecordFailure(owner, sub, nullptr);
            lastFailure = status;
        }
        // Any sub-context with bySync 0 or more moved off its group. For example, bySync values of
        // -1 and -1 give -1, while -1 and 0 give the last failure, which is 0 when none failed.
        if (sub->bySync >= 0) allStayed = false;
    }
    owner->bySync = allStayed ? -1 : lastFailure;
    return owner->bySync;
}

int auxIOReadNext(ZTS_PROC *owner)
{
    if (owner == nullptr) return ZTS_NO_CONTEXT;
    ZTS_AUX *aux = auxRecord(owner);
    if (aux == nullptr) return ZTS_MISSING_PART;
    if (owner->timingOn == 1) ZTSStartTiming(&owner->timer, owner->ioTiming);
    // resetForReadNext runs after the timer starts, so its time counts as I/O time.
    resetForReadNext(owner);

    ZTS_PROC &primary = aux->subs[0];
    int result = primary.ops->ioReadNext(&primary);
    // When the primary's group cannot be used, no auxiliary data set is read.
    if (!usable(result)) {
        auxRecordFailure(owner, &primary, nullptr);
        return finished(owner, result);
    }
    for (int32_t i = 1; i < aux->dataSetCount; ++i) {
        ZTS_PROC &auxiliary = aux->subs[i];
        const int status = readAuxiliary(owner, primary, auxiliary);
        // The first unusable auxiliary ends the read with its status ORed onto the primary's, for
        // example a ZTS_ONE_ID together with a misfit. takePrimaryGroup is then skipped.
        if (!usable(status)) return finished(owner, result | status);
    }
    // The owner takes the primary's group only after every auxiliary data set has been placed.
    takePrimaryGroup(owner, primary);
    return finished(owner, result);
}

int FixAUXMissing(ZTS_PROC *primary, ZTS_PROC *auxiliary)
{
    if (primary == nullptr || auxiliary == nullptr) return ZTS_NO_CONTEXT;
    ZT_FILE transposed = auxiliary->rawCache.files[0];
    // Both the transposed raw file and the accumulated file are reset. Clearing accRowsWritten and
    // setting each accRowOf entry to -1 marks that no accumulated row is written.
    if (ztrset(transposed) != 0 || ztrset(auxiliary->accCache.files[0]) != 0) return ZTS_IO_FAILURE;
    auxiliary->accRowsWritten = 0;
    for (int64_t i = 0; i < auxiliary->accRowCapacity && auxiliary->accRowOf != nullptr; ++i)
        auxiliary->accRowOf[i] = -1;

    const int64_t count = primary->obsCount;
    // The primary must have observations and an index, and a count too large to size is reported
    // as ZTS_NO_MEMORY.
    if (count < 1 || primary->obsIndex == nullptr || !ztsSizeFits(count, sizeof(double))) return ZTS_NO_MEMORY;
    // The observation index is reallocated only when it is absent or shorter than the primary's
    // count; otherwise it is reused.
    if (auxiliary->obsIndex == nullptr || auxiliary->obsIndexCapacity < count) {
        ztsFree(auxiliary, auxiliary->obsIndex);
        auxiliary->obsIndexCapacity = 0;
        auxiliary->obsIndex = static_cast<int64_t *>(ztsAlloc(auxiliary, size_t(count) * sizeof(int64_t), ZTS_ALLOC_PLAIN));
        if (auxiliary->obsIndex == nullptr) return ZTS_NO_MEMORY;
        auxiliary->obsIndexCapacity = count;
    }
    std::copy(primary->obsIndex, primary->obsIndex + count, auxiliary->obsIndex);
    auxiliary->obsCount = count;
    auxiliary->duplicates = auxiliary->gaps = 0;
    auxiliary->minId = primary->minId;
    auxiliary->maxId = primary->maxId;
    auxiliary->firstAligned = primary->firstAligned;
    auxiliary->lastAligned = primary->lastAligned;
    auxiliary->startOffset = primary->startOffset;
    auxiliary->endOffset = primary->endOffset;
    auxiliary->rawCache.length = count;
    auxiliary->accCache.length = primary->timeIds.count;
    auxiliary->rawCache.firstIndex = auxiliary->accCache.firstIndex = -1;

    /* The final axis is the primary's, on the auxiliary's own time-ID block. */
    ZTS_TIMEID &ids = auxiliary->timeIds;
    // The final axis takes rawTime's settings but keeps its own array and capacity. allocate must
    // succeed before the primary's final IDs are copied into that array.
    double *array = ids.ids;
    const int64_t capacity = ids.capacity;
    ids = auxiliary->rawTime;
    ids.ids = array;
    ids.capacity = capacity;
    ids.count = primary->timeIds.count;
    const int status = allocate(auxiliary);
    if (status != 0) return status;
    std::copy(primary->timeIds.ids, primary->timeIds.ids + ids.count, ids.ids);

    auto *row = static_cast<double *>(ztsAlloc(auxiliary, size_t(count) * sizeof(double), ZTS_ALLOC_PLAIN));
    if (row == nullptr) return ZTS_NO_MEMORY;
    // One row of count missing values is written to the transposed file once per variable, so
    // every raw series is all missing with n 0 and nmiss equal to count.
    vzfdl(row, count, orvMissing());
    int result = 0;
    // The loop stops after the first failed write, and the row is freed before either return.
    for (int32_t v = 0; v < auxiliary->varCount && result == 0; ++v) {
        if (ztput(transposed, count, row) != 0) result = ZTS_IO_FAILURE;
        ZTS_VAR &var = auxiliary->vars[v];
        var.n = 0;
        var.nmiss = count;
        var.firstObs = var.lastObs = 0;
        var.firstId = var.lastId = 0;
    }
    ztsFree(auxiliary, row);
    if (result != 0) return result;
    // The transposed file is positioned back at 0 for reading. A negative result is logged and
    // becomes ZTS_IO_FAILURE.
    const int pointed = xcpoint(transposed, 0);
    if (pointed < 0) {
        xprrlog(nullptr, pointed);
        return ZTS_IO_FAILURE;
    }
    return 0;
}

int auxIOReset(ZTS_PROC *owner)
{
    if (owner == nullptr) return ZTS_NO_CONTEXT;
    if (owner->pool == nullptr) return ZTS_MISSING_PART;
    ZTS_AUX *aux = auxRecord(owner);
    if (aux == nullptr) return ZTS_MISSING_PART;
    // Only the owner's own buffers are freed here. The arrays it took from the primary in
    // takePrimaryGroup are not freed here.
    ztsFree(owner, owner->rawCache.buffer);
    ztsFree(owner, owner->accBuffer);
    owner->rawCache.buffer = owner->accBuffer = nullptr;
    owner->rawCache.capacity = owner->accBufferSize = 0;
    owner->rawCache.firstIndex = owner->accCache.firstIndex = -1;
    int result = 0;
    // Every sub-context is reset even when an earlier one fails; the results are ORed.
    for (int32_t i = 0; i < aux->dataSetCount; ++i) result |= aux->subs[i].ops->ioReset(&aux->subs[i]);
    return result;
}
