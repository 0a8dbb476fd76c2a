/*
 * datekey_expansion.cpp - date keys expanded once per user event and chain
 * depth (see datekey_expansion.h), and the flat list of a user event's
 * dates built from it (ZTSEVDatesFromUserDatekey, datekey_dates.h).
 */
#include "event/datekey_expansion.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "event/datekey_dates.h"
#include "event/event_chains.h"
#include "event/event_list.h"
#include "event/event_registry.h"
#include "event/event_support.h"
#include "host/service_args.h"
#include "host/services.h"

namespace {

/* Notes of the user date keys (set 883). */
constexpr int kMsgUserKeyUnknown = 602;
// Note 603 is written when a user key's own expansion ends with status 13; 604 and 621 share one
// entry in noted_, as note() shows.
constexpr int kMsgUserKeyFailed = 603;
constexpr int kMsgUserKeyCycle = 604;
constexpr int kMsgUserKeyTooDeep = 621;

/* Copies of each occurrence that keep the result of rule (see the
 * header); 0 keeps every copy. */
int copiesKept(int rule)
{
    // MAX, MIN, MINNZ and MINMAG keep one copy of each occurrence, AND and OR keep two, and any
    // other rule (ADD among them) gets 0, so every copy stays and user keys are spliced by
    // reference.
    switch (rule) {
    case ZTSEV_RULE_MAX:
    case ZTSEV_RULE_MIN:
    case ZTSEV_RULE_MINNZ:
    case ZTSEV_RULE_MINMAG: return 1;
    case ZTSEV_RULE_AND:
    case ZTSEV_RULE_OR: return 2;
    default: return 0;
    }
}

/* An occurrence told apart by its value's bits and its kind. */
struct OccurrenceBits {
    uint64_t bits;
    int32_t kind;
    bool operator==(const OccurrenceBits &) const = default;
};

/* The key of occurrence o. */
OccurrenceBits bitsOf(const ZTSEV_OCCURRENCE &o)
{
    uint64_t bits = 0;
    // The double's bits are copied rather than compared as a double, so -0.0 and 0.0 count as
    // different occurrences, while two missing values with the same bits count as one.
    std::memcpy(&bits, &o.value, sizeof bits);
    return {bits, o.kind};
}

struct OccurrenceHash {
    size_t operator()(const OccurrenceBits &o) const
    {
        // Both parts come from the fields operator== compares, so equal keys always hash equally.
        return size_t(o.bits * 0x9E3779B97F4A7C15ull) ^ size_t(uint32_t(o.kind));
    }
};

void appendRun(std::vector<ZTSEV_OCCURRENCE> &to, const double *values, int64_t n, int32_t kind)
{
    // A key with no dates arrives here with n 0 and possibly a null array; the loop then reads
    // nothing.
    for (int64_t i = 0; i < n; ++i) to.push_back({values[i], kind});
}

}  // namespace

ZTSEVKeyExpansion::ZTSEVKeyExpansion(ZTSEV_LIST *datekeyList, const ZTSEV_SERIES *series, int rule)
    : datekeyList_(datekeyList), series_(series), copiesKept_(copiesKept(rule))
{
}

ZTSEVKeyExpansion::~ZTSEVKeyExpansion()
{
    if (scratch_ != nullptr) xmpoold(scratch_);
}

MEMORY_OBJECT *ZTSEVKeyExpansion::scratch()
{
    // The pool is made on the first run or key that needs one; ztsevTemporaryPool ends the step
    // itself when it cannot make it.
    if (scratch_ == nullptr) scratch_ = ztsevTemporaryPool();
    return scratch_;
}

/* Writes note `number` naming key `name`, unless it was written before.
 * The cycle and depth notes are one note here: a key is noted at the
 * depth limit once, as whichever of the two it is. */
void ZTSEVKeyExpansion::note(int number, const ZTSEV_NAMETEXT &name)
{
    // The depth-limit note is stored under the cycle number, so a key noted as too deep is never
    // noted again as a cycle, or the other way round.
    const int once = number == kMsgUserKeyTooDeep ? kMsgUserKeyCycle : number;
    if (!noted_.emplace(once, std::string(name.text, size_t(name.length))).second) return;
    xpmrlog(ztsevLogHandle(), ZTSEV_MSG_SET, number, ORV_MSG_TEXT, name.length, name.text, ORV_MSG_END);
}

const ZTSEVKeyExpansion::Node *ZTSEVKeyExpansion::key(const ZTSEV_EVENT *event, int64_t index, int depth,
                                                      const ZTSEV_EVENT **user, int32_t *status)
{
    *user = nullptr;
    *status = 0;
    const int64_t code = event->datekeyCodes[index];
    const ORV_COUNTED_NAME &name = event->datekeyNames[index];
    // Built-in keys get a fresh node on every call; only user events are cached, in user().
    if (code != ZTSEV_USER_DATEKEY) {
        Node &node = nodes_.emplace_back();
        builtinOccurrences(event, code, name, node);
        *status = node.status;
        return &node;
    }
    const ZTSEV_NAMETEXT keyName = ztsevNameText(name.text, ZTSEVlenORVname(name.text));
    int found = 0;
    const ZTSEV_EVENT *named = ZTSEVFindEvent(datekeyList_, keyName.text, &found);
    if (named == nullptr) {
        note(kMsgUserKeyUnknown, keyName);
        *status = ZTSEV_UNKNOWN_DATEKEY;
        return nullptr;
    }
    // The depth check comes after the lookup, so a key that names no event is noted as unknown at
    // any depth.
    if (depth >= ZTSEV_USER_KEY_DEPTH) {
        /* The walk that tells a cycle from a long chain runs once a key. */
        if (!noted_.contains({kMsgUserKeyCycle, std::string(keyName.text, size_t(keyName.length))}))
            note(ztsevUserKeyLeadsBack(datekeyList_, named) ? kMsgUserKeyCycle : kMsgUserKeyTooDeep, keyName);
        *status = ZTSEV_UNKNOWN_DATEKEY;
        return nullptr;
    }
    *user = named;
    const Node *node = this->user(named, depth + 1);
    *status = node->status;
    if (*status == ZTSEV_UNKNOWN_DATEKEY) note(kMsgUserKeyFailed, keyName);
    return node;
}

const ZTSEVKeyExpansion::Node *ZTSEVKeyExpansion::user(const ZTSEV_EVENT *event, int depth)
{
    // The cache is keyed by depth as well as event, so a cycle A, B, A reaches new depths until
    // ZTSEV_USER_KEY_DEPTH stops it instead of returning the unfinished node.
    const auto known = built_.find({event, depth});
    if (known != built_.end()) return known->second;
    // nodes_ is a deque: the nested user() calls below append more nodes without moving this one,
    // so `node` and the pointers in built_ and inserts stay valid.
    Node &node = nodes_.emplace_back();
    timingOccurrences(event, node);
    for (int64_t k = 0; k < event->datekeyCount; ++k) {
        if (event->datekeyCodes[k] != ZTSEV_USER_DATEKEY) {
            builtinOccurrences(event, event->datekeyCodes[k], event->datekeyNames[k], node);
            continue;
        }
        const ZTSEV_EVENT *named = nullptr;
        // The key's status overwrites node.status, including with 0, so the node keeps the status
        // of the last key or run met.
        const Node *inner = key(event, k, depth, &named, &node.status);
        if (inner != nullptr) splice(node, inner);
    }
    // Repeats are trimmed before the node is cached; the inner nodes spliced flat were already
    // trimmed the same way.
    dropRepeats(node);
    built_[{event, depth}] = &node;
    return &node;
}

void ZTSEVKeyExpansion::timingOccurrences(const ZTSEV_EVENT *event, Node &node)
{
    for (int64_t i = 0; i < event->timingCount; ++i) {
        const double value = event->timingValues[i];
        // Timing kinds are stored scaled; dividing gives 4, 8 or 10.
        int32_t kind = int32_t(event->timingKinds[i]) / ZTSEV_KIND_SCALE;
        if (!event->given.periodGiven) {
            node.occurrences.push_back({value, kind});
            continue;
        }
        int64_t n = 0;
        int32_t periodic = 0;
        double *run = ZTSEVMakePeriodicDates(series_, &event->effective.period, &event->effective, &n, &kind,
                                             scratch(), value, &periodic);
        // For these statuses the value is kept once, with its original kind, because the call may
        // have changed kind, and node.status is left unchanged.
        if (periodic == ZTSEV_DK_NO_INTERVAL || periodic == ZTSEV_DK_CANNOT_PLACE ||
            periodic == ZTSEV_DK_NOT_FOR_INTERVAL || periodic == ZTSEV_DK_NO_PERIOD) {
            /* A value that cannot be repeated is an occurrence as it is. */
            node.occurrences.push_back({value, int32_t(event->timingKinds[i]) / ZTSEV_KIND_SCALE});
        } else {
            // Any other status, 0 included, is recorded and the run, possibly empty, is appended.
            node.status = periodic;
            appendRun(node.occurrences, run, n, kind);
        }
        ztsevFree(scratch_, run);
    }
}

void ZTSEVKeyExpansion::builtinOccurrences(const ZTSEV_EVENT *event, int64_t code, const ORV_COUNTED_NAME &name,
                                           Node &node)
{
    int64_t count = 0;
    int32_t kind = 0;
    double *dates = code > ZTSEV_DK_CUSTOM_FIRST
                        ? ZTSEVCustDatekey2Dates(code, &event->effective, series_, &count, &kind, scratch(), name,
                                                 &node.status)
                        : ZTSEVDatekey2Dates(code, &event->effective, series_, &count, &kind, scratch(), &node.status);
    // Status 22 is cleared so a key with no meaning for the series interval adds no dates without
    // failing the node.
    if (node.status == ZTSEV_DK_NOT_FOR_INTERVAL) node.status = 0;
    appendRun(node.occurrences, dates, count, kind);
    ztsevFree(scratch_, dates);
}

void ZTSEVKeyExpansion::splice(Node &node, const Node *inner)
{
    if (copiesKept_ == 0) {
        // Only the position is stored: for example, with 3 occurrences so far, inner's expansion
        // goes between occurrence 2 and occurrence 3 when forEach or copies walks the node.
        node.inserts.emplace_back(node.occurrences.size(), inner);
        return;
    }
    /* Expansions that drop repeats are flat lists. */
    node.occurrences.insert(node.occurrences.end(), inner->occurrences.begin(), inner->occurrences.end());
}

void ZTSEVKeyExpansion::dropRepeats(Node &node) const
{
    if (copiesKept_ == 0) return;
    std::unordered_map<OccurrenceBits, int, OccurrenceHash> later;
    std::vector<ZTSEV_OCCURRENCE> kept;
    for (auto it = node.occurrences.rbegin(); it != node.occurrences.rend(); ++it) {
        // Walking from the end keeps the last copiesKept copies; for a, b, a, a with one copy
        // kept, the walk keeps a and b, and reversing gives b, a.
        if (++later[bitsOf(*it)] <= copiesKept_) kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    node.occurrences = std::move(kept);
}

bool ZTSEVKeyExpansion::copies(const Node *node, std::vector<ZTSEV_REPEATED> *out)
{
    // Results are cached per node, so an expansion shared by many paths is counted once.
    const auto known = counted_.find(node);
    if (known != counted_.end()) {
        *out = known->second;
        return true;
    }
    std::vector<ZTSEV_REPEATED> list;
    std::unordered_map<OccurrenceBits, size_t, OccurrenceHash> where;
    bool counted = true;
    auto add = [&](const ZTSEV_OCCURRENCE &occurrence, int64_t n) {
        const auto [at, fresh] = where.try_emplace(bitsOf(occurrence), list.size());
        if (fresh) list.push_back({occurrence, 0});
        int64_t &total = list[at->second].copies;
        // The add saturates: with total CAP - 1 and n 2, n exceeds the room of 1, so total becomes
        // CAP + 1 without overflowing int64.
        total = n > ZTSEV_COPIES_CAP - total ? ZTSEV_COPIES_CAP + 1 : total + n;
        if (total > ZTSEV_COPIES_CAP) counted = false;
    };
    size_t done = 0;
    std::vector<ZTSEV_REPEATED> inner;
    for (const auto &[position, part] : node->inserts) {
        for (; done < position; ++done) add(node->occurrences[done], 1);
        // A failure inside an inserted expansion returns false at once; nothing is cached for this
        // node and *out is left as it was.
        if (!copies(part, &inner)) return false;
        for (const ZTSEV_REPEATED &repeated : inner) add(repeated.occurrence, repeated.copies);
    }
    for (; done < node->occurrences.size(); ++done) add(node->occurrences[done], 1);
    if (!counted) return false;
    *out = counted_[node] = std::move(list);
    return true;
}

int ZTSEVDatesFromUserDatekey(const ZTSEV_EVENT *event, ZTSEV_LIST *datekeyList, const ZTSEV_SERIES *series,
                              MEMORY_OBJECT *pool, double **dates, int64_t *count, int32_t **kinds)
{
    *dates = nullptr;
    *kinds = nullptr;
    *count = 0;
    /* Every copy of every occurrence, as ADD merges them. */
    ZTSEVKeyExpansion expansion(datekeyList, series, ZTSEV_RULE_ADD);
    // ADD keeps every copy, so the node shares inner expansions by insert and forEach lists one
    // date per path.
    const ZTSEVKeyExpansion::Node *node = expansion.user(event, 0);
    int64_t total = 0;
    // The first pass only counts, so each array is allocated once at its exact size.
    ZTSEVKeyExpansion::forEach(node, [&](double, int32_t) { return ++total, true; });
    // With no occurrences both arrays stay null; the second pass then visits nothing, so they are
    // never written.
    if (total > 0) {
        *dates = static_cast<double *>(ztsevAllocArray(pool, total, sizeof(double)));
        *kinds = static_cast<int32_t *>(ztsevAllocArray(pool, total, sizeof(int32_t)));
    }
    ZTSEVKeyExpansion::forEach(node, [&](double value, int32_t kind) {
        (*dates)[*count] = value;
        (*kinds)[(*count)++] = kind;
        return true;
    });
    return node->status;
}
