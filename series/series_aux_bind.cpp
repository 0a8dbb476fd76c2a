/*
 * series_aux_bind.cpp - binding an owner context to the auxiliary reader,
 * and the owner's record of a failing data set (see series_aux.h).
 */
#include "series/series_aux.h"

#include <cstring>

#include "host/services.h"
#include "series/series_bind.h"
#include "series/series_memory.h"

namespace {

/* The vector and the ZTS_AUX, allocated as one block of the owner's pool. */
struct AuxBlock {
    // The vector is the first member of the block and the ZTS_AUX follows it, so auxIOBind gets
    // both from one allocation and frees both with one ztsFree of the block.
    ZTS_OPS ops;
    ZTS_AUX aux;
};

// Every slot is first value-initialised from ZTS_OPS{}, so a slot not assigned below keeps that
// default. Slot 0 (aux) points back to the ZTS_AUX record, which is how auxRecord and every aux
// operation find the sub-contexts from an owner.
void fillOperations(ZTS_OPS *ops, ZTS_AUX *aux)
{
    *ops = ZTS_OPS{};
    ops->aux = aux;
    ops->inSetup = auxInSetup;
    ops->ioComInit = auxIOComInit;
    ops->setDataInfo = auxSetDataInfo;
    ops->setIdInfo = auxSetIdInfo;
    ops->setMissing = auxSetMissing;
    ops->setStart = auxSetStart;
    ops->setEnd = auxSetEnd;
    ops->setHorizon = auxSetHorizon;
    ops->setIntervalInfo = auxSetIntervalInfo;
    ops->setIntervalAlignment = auxSetIntervalAlignment;
    ops->setAccumulate = auxSetAccumulate;
    ops->timeIdAddLead = auxTimeIDAddLead;
    ops->getVar = auxGetVar;
    ops->getVarPtr = auxGetVarPtr;
    ops->accumulate = auxAccumulate;
    ops->getAccVar = auxGetAccVar;
    ops->getAccVarPtr = auxGetAccVarPtr;
    ops->ioByNext = auxIOByNext;
    ops->ioReadNext = auxIOReadNext;
    ops->ioReset = auxIOReset;
    ops->checkIdVar = auxCheckIDVar;
    ops->checkSelVar = auxCheckSelVar;
    ops->setVarInfo = auxSetVarInfo;
    ops->checkByVar = auxCheckByVar;
    ops->finishVars = auxFinishVars;
    ops->setIdFormat = auxSetIDFormat;
    ops->setZeroMiss = auxSetZeroMiss;
    ops->setTrimMiss = auxSetTrimMiss;
    ops->importByList = auxImportByList;
    ops->ioBySync = auxIOBySync;
    ops->setSeasonality = auxSetSeasonality;
}

}  // namespace

// Every argument is checked before anything is allocated, so a bad argument leaves the owner
// untouched and allocates nothing.
int auxIOBind(ZTS_PROC *owner, const ZTS_IOINFO *primary, int nAux, const ZTS_IOINFO *const *aux)
{
    if (owner == nullptr) return ZTS_NO_CONTEXT;
    /* Every data set must be described: the sub-contexts copy the blocks. */
    if (primary == nullptr || aux == nullptr || nAux < 1) return ZTS_BAD_ARGUMENT;
    for (int i = 0; i < nAux; ++i)
        if (aux[i] == nullptr) return ZTS_BAD_ARGUMENT;

    auto *block = static_cast<AuxBlock *>(ztsAlloc(owner, sizeof(AuxBlock), ZTS_ALLOC_VECTOR));
    if (block == nullptr) return ZTS_NO_MEMORY;
    // One sub-context per data set, the primary included: with nAux 2 the count is 3, and
    // sub-context 0 binds to *primary, 1 to aux[0] and 2 to aux[1].
    const int32_t count = nAux + 1;
    auto *subs = static_cast<ZTS_PROC *>(ztsAlloc(owner, size_t(count) * sizeof(ZTS_PROC), ZTS_ALLOC_ZEROED));
    if (subs == nullptr) {
        ztsFree(owner, block);
        return ZTS_NO_MEMORY;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::memset(&subs[i], 0, sizeof subs[i]);
        // Each sub-context starts zeroed and takes the owner's pool.
        ZTSSetMemPoolInfo(&subs[i], owner->pool);
        /* A sub-context without its vector would be called through null by
         * every forwarder: the binding fails as a whole. */
        if (ztsIOBind(&subs[i], i == 0 ? primary : aux[i - 1]) != 0) {
            // Only the sub-contexts before i were bound, so only their vectors are released, then
            // the sub-context array and the block; owner->ops has not been touched yet.
            for (int32_t k = 0; k < i; ++k) ztsFree(owner, subs[k].ops);
            ztsFree(owner, subs);
            ztsFree(owner, block);
            return ZTS_NO_MEMORY;
        }
    }
    block->aux = ZTS_AUX{owner, count, nAux, subs};
    fillOperations(&block->ops, &block->aux);
    // The owner's vector is replaced only after every sub-context is bound, so any earlier failure
    // leaves the owner's vector as it was.
    owner->ops = &block->ops;
    // The owner's own ioInfo describes the primary's data set.
    owner->ioInfo = *primary;
    return 0;
}

ZTS_AUX *auxRecord(const ZTS_PROC *owner)
{
    // Without a vector there is no slot 0 to read; otherwise the result is whatever slot 0 holds.
    if (owner == nullptr || owner->ops == nullptr) return nullptr;
    return static_cast<ZTS_AUX *>(owner->ops->aux);
}

void auxLogDataSet(int number, const ZTS_PROC *sub, const ORV_COUNTED_NAME *name)
{
    const ZTS_IOINFO &io = sub->ioInfo;
    // The qualified name is used when it has any length; otherwise the member name.
    const bool qualified = io.qualified.length > 0;
    const int length = int(qualified ? io.qualified.length : io.member.length);
    const char *text = qualified ? io.qualified.text : io.member.text;
    if (name != nullptr)
        xpmlog(ZTS_AUX_MESSAGE_SET, number, ORV_MSG_TEXT, int(name->length), name->text, ORV_MSG_TEXT, length, text,
               ORV_MSG_END);
    else
        xpmlog(ZTS_AUX_MESSAGE_SET, number, ORV_MSG_TEXT, length, text, ORV_MSG_END);
}

void auxRecordFailure(ZTS_PROC *owner, ZTS_PROC *sub, const ORV_COUNTED_NAME *name)
{
    if (owner == nullptr || sub == nullptr) return;
    // The address of the sub-context's byXofid field is kept, not its value; the name is copied.
    // auxIOByNext passes an empty name, which records that empty name rather than the member name.
    owner->auxInfo.failedHandle = &sub->ioInfo.byXofid;
    owner->auxInfo.failedName = name != nullptr ? *name : sub->ioInfo.member;
}
