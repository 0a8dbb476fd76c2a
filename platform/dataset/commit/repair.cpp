/*
 * repair.cpp - finishing and undoing stopped commits, and removing dead
 * temporary files (platform/dataset/commit/repair.h).
 */
#include "platform/dataset/commit/repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>

#include "platform/dataset/commit/locks.h"
#include "platform/dataset/pair_check.h"
#include "platform/regular_file.h"

namespace orvhost {

namespace {

constexpr int64_t kMostRecordBytes = int64_t(16) << 20;

std::string pathIn(const std::string &library, const std::string &name) { return library + "/" + name; }


bool sameDirectory(int directoryFd, const CommitRecord &record)
{
    struct stat info {};
    return ::fstat(directoryFd, &info) == 0 && info.st_dev == record.directoryDevice && info.st_ino == record.directoryInode;
}

/* A directory of a commit, with its writers' lock when it is not the one
 * the repair began in. */
struct Directory {
    int fd = -1;
    OwnedFd own; /* fd when opened here */
    std::string path;
    WriterLock lock;
};

/* True when name in the directory is the regular file identity describes,
 * of its owner (in a directory other than the record's, a copy: by length
 * and checksum). */
bool holds(int directoryFd, const std::string &name, const FileIdentity &identity, bool same)
{
    FileIdentity now;
    if (!identity.exists() || name.empty() || !identifyAt(directoryFd, name, false, now) || now.owner != identity.owner ||
        now.bytes != identity.bytes || (same && (now.device != identity.device || now.inode != identity.inode)))
        return false;
    return identifyAt(directoryFd, name, true, now) && now.checksum == identity.checksum;
}

/* True when the data set of entry is whole in place: its pair matches its
 * sidecar's seal, or, unsealed, its files are the record's new ones. */
bool wholeInPlace(int directoryFd, const CommitRecord &record, const CommitEntry &entry, bool same)
{
    const CommitEntry *pair[2] = {nullptr, nullptr}; /* CSV file, sidecar */
    for (const CommitEntry &each : record.entries)
        if (stemOf(each.final) == stemOf(entry.final)) pair[isSidecarName(each.final) ? 1 : 0] = &each;
    if (pair[0] == nullptr || pair[1] == nullptr) return false;
    OwnedFd fds[2];
    for (int i = 0; i < 2; ++i) fds[i].reset(::openat(directoryFd, pair[i]->final.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    std::string why;
    const PairCheck check = fds[0].get() >= 0 && fds[1].get() >= 0 ? checkPair(fds[0].get(), fds[1].get(), why) : PairCheck::Unreadable;
    return check == PairCheck::Whole ||
           (check == PairCheck::Unsealed && holds(directoryFd, pair[0]->final, pair[0]->made, same) &&
            holds(directoryFd, pair[1]->final, pair[1]->made, same));
}

/* Removes the backup of entry when it is still the earlier version and
 * either a second name of the file in place or its data set is whole in
 * place.  False when it is kept. */
bool dropBackup(int directoryFd, const CommitRecord &record, const CommitEntry &entry, bool same)
{
    if (!holds(directoryFd, entry.backup, entry.earlier, same)) return true;
    FileIdentity final, backup;
    const bool linked = identifyAt(directoryFd, entry.final, false, final) && identifyAt(directoryFd, entry.backup, false, backup) &&
                        final.device == backup.device && final.inode == backup.inode;
    if (!linked && !wholeInPlace(directoryFd, record, entry, same)) return false;
    return ::unlinkat(directoryFd, entry.backup.c_str(), 0) == 0;
}

bool isRecordName(std::string_view name)
{
    std::string id;
    RecordState state;
    return parseRecordName(name, id, state);
}

/* Reads the record `name` of the directory into record, and its owner.
 * "" when it is whole, else why it cannot be acted on. */
std::string readRecord(int directoryFd, const std::string &name, CommitRecord &record, uid_t &owner)
{
    const OwnedFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 && errno == ELOOP) return "it is not a regular file";
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        ::fstatat(directoryFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
        return "this run cannot read it; it is user " + std::to_string(info.st_uid) + "'s, whose run finishes it";
    }
    owner = info.st_uid;
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    std::string text(size_t(std::clamp<off_t>(info.st_size, 0, kMostRecordBytes + 1)), '\0');
    if (::pread(fd.get(), text.data(), text.size(), 0) != ssize_t(text.size()) || !parseRecord(text, record))
        return "it is not a whole commit record; remove it when no run is writing to the library";
    return {};
}

/* Opens the directory at relative (to the directory from) and takes its
 * writers' lock unless it is one of the directories held, locked already
 * by this run.  False with the reason. */
bool reach(int from, const std::string &fromPath, const std::string &relative, const std::vector<int> &held,
           Directory &directory, std::string &why)
{
    directory.path = std::filesystem::path(fromPath + "/" + relative).lexically_normal().string();
    if (directory.path.size() > 1 && directory.path.back() == '/') directory.path.pop_back();
    OwnedFd fd(::openat(from, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat a {}, b {};
    if (fd.get() < 0 || ::fstat(fd.get(), &a) != 0) {
        why = "its commit's directory " + directory.path + " cannot be reached";
        return false;
    }
    for (int each : held)
        if (::fstat(each, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
            directory.fd = each;
            return true;
        }
    directory.fd = fd.get();
    directory.own.reset(fd.release());
    if (directory.lock.take(directory.fd, Wait::None)) return true;
    why = "another run is writing to the library " + directory.path + "; a later run finishes it";
    return false;
}

/* Finishes or undoes the commit whose record `name` is in the directory. */
void repairCommit(int directoryFd, const std::string &library, const std::string &name, const std::vector<int> &held,
                  RepairNotes &notes)
{
    auto leave = [&](const std::string &record, const std::string &reason) { notes.left.push_back({record, reason}); };
    CommitRecord found;
    uid_t owner = 0;
    if (std::string reason = readRecord(directoryFd, name, found, owner); !reason.empty()) return leave(pathIn(library, name), reason);

    /* The primary's directory and record. */
    Directory first;
    std::string why, primary = name;
    CommitRecord record = found;
    if (found.primary) {
        first.fd = directoryFd;
        first.path = library;
    } else {
        if (!reach(directoryFd, library, found.primaryDirectory, held, first, why)) return leave(pathIn(library, name), why);
        primary.clear();
        for (RecordState state : {RecordState::Open, RecordState::Done, RecordState::Back})
            if (struct stat info {}; primary.empty() && ::fstatat(first.fd, recordName(found.id, state).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                primary = recordName(found.id, state);
        uid_t primaryOwner = 0;
        if (primary.empty())
            return leave(pathIn(library, name), "its commit's first record is not in " + first.path +
                                                    "; its data sets are read only where they are whole");
        if (std::string reason = readRecord(first.fd, primary, record, primaryOwner); !reason.empty())
            return leave(pathIn(first.path, primary), reason);
        if (primaryOwner != owner || record.id != found.id || !record.primary)
            return leave(pathIn(library, name), "its commit's first record " + pathIn(first.path, primary) + " does not match it");
    }
    std::string id;
    RecordState state = RecordState::Open;
    parseRecordName(primary, id, state);

    /* Every other directory, with its record (none: cleared already). */
    std::deque<Directory> others;
    std::vector<CommitRecord> parts;
    for (const std::string &relative : record.secondaries) {
        Directory &other = others.emplace_back();
        CommitRecord part;
        uid_t partOwner = owner;
        if (!reach(first.fd, first.path, relative, held, other, why)) return leave(pathIn(first.path, primary), why);
        const std::string partName = recordName(record.id, RecordState::Part);
        struct stat info {};
        if (::fstatat(other.fd, partName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            others.pop_back();
            continue;
        }
        std::string reason = readRecord(other.fd, partName, part, partOwner);
        if (reason.empty() && (partOwner != owner || part.id != record.id))
            reason = "it does not match its commit's first record " + pathIn(first.path, primary);
        if (!reason.empty()) return leave(pathIn(other.path, partName), reason);
        parts.push_back(std::move(part));
    }

    /* Its new files are its owner's: a record that claims another's files
     * as its own is not acted on. */
    auto claimsOthers = [&](const CommitRecord &each) {
        return std::any_of(each.entries.begin(), each.entries.end(), [&](const CommitEntry &entry) { return entry.made.owner != owner; });
    };
    if (claimsOthers(record) || std::any_of(parts.begin(), parts.end(), claimsOthers))
        return leave(pathIn(first.path, primary), "it names new files that are not of its owner");
    const bool undo = state != RecordState::Done;
    if (state == RecordState::Open) {
        const std::string back = recordName(record.id, RecordState::Back);
        if (::renameat(first.fd, primary.c_str(), first.fd, back.c_str()) != 0)
            return leave(pathIn(first.path, primary), std::string("it cannot be marked as being undone (") + std::strerror(errno) + ")");
        primary = back;
    }
    bool settled = settleRecord(first.fd, first.path, record, undo, notes, why);
    for (size_t i = 0; i < others.size(); ++i) settled = settleRecord(others[i].fd, others[i].path, parts[i], undo, notes, why) && settled;
    if (!settled) return leave(pathIn(first.path, primary), why);
    for (size_t i = 0; i < others.size(); ++i)
        if (::unlinkat(others[i].fd, recordName(record.id, RecordState::Part).c_str(), 0) != 0) settled = false;
    if (settled) ::unlinkat(first.fd, primary.c_str(), 0);
}

/* Removes the temporary files (platform/dataset/commit/locks.h) of this
 * user in the directory that no live writer holds. */
void removeDeadTemporaries(int directoryFd)
{
    for (const std::string &name : namesInDirectory(directoryFd, ".", [](std::string_view name) { return isTemporaryName(name); })) {
        FileIdentity identity;
        if (identifyAt(directoryFd, name, false, identity) && identity.owner == ::geteuid()) removeIfNotHeld(directoryFd, name);
    }
}

}  // namespace

bool hasRecords(int directoryFd) { return !namesInDirectory(directoryFd, ".", isRecordName).empty(); }

void repairDirectory(int directoryFd, const std::string &library, const std::vector<int> &held, RepairNotes &notes)
{
    /* The records of the commits found, each once; a commit whose earlier
     * versions are another's new files came after it and is settled first. */
    std::vector<std::pair<std::string, CommitRecord>> found;
    std::set<std::string> seen;
    for (const std::string &name : namesInDirectory(directoryFd, ".", isRecordName)) {
        uid_t owner = 0;
        if (seen.insert(name.substr(0, name.size() - 5)).second) readRecord(directoryFd, name, found.emplace_back(name, CommitRecord{}).second, owner);
    }
    auto after = [](const CommitRecord &later, const CommitRecord &earlier) {
        for (const CommitEntry &entry : later.entries)
            for (const CommitEntry &before : earlier.entries)
                if (entry.final == before.final && entry.earlier.exists() && entry.earlier.device == before.made.device &&
                    entry.earlier.inode == before.made.inode && entry.earlier.checksum == before.made.checksum)
                    return true;
        return false;
    };
    while (!found.empty()) {
        auto latest = std::find_if(found.begin(), found.end(), [&](const auto &one) {
            return std::none_of(found.begin(), found.end(), [&](const auto &other) { return &other != &one && after(other.second, one.second); });
        });
        if (latest == found.end()) latest = found.begin();
        const size_t left = notes.left.size();
        repairCommit(directoryFd, library, latest->first, held, notes);
        const auto settled = std::move(*latest);
        found.erase(latest);
        /* A commit before one that is left stays too: its files are not where it left them. */
        for (auto earlier = found.begin(); notes.left.size() > left && earlier != found.end();)
            if (after(settled.second, earlier->second)) {
                notes.left.push_back({pathIn(library, earlier->first), "a later stopped commit of its files, " + settled.first + ", is left in place"});
                earlier = found.erase(earlier);
            } else {
                ++earlier;
            }
    }
    removeDeadTemporaries(directoryFd);
}

bool settleRecord(int directoryFd, const std::string &library, const CommitRecord &record, bool undo,
                  RepairNotes &notes, std::string &why)
{
    const bool same = sameDirectory(directoryFd, record);
    std::vector<const CommitEntry *> order;
    for (const CommitEntry &entry : record.entries) order.push_back(&entry);
    /* Data set by data set, the CSV file before the sidecar. */
    std::stable_sort(order.begin(), order.end(), [](const CommitEntry *a, const CommitEntry *b) {
        const std::string x = stemOf(a->final), y = stemOf(b->final);
        return x != y ? x < y : !isSidecarName(a->final) && isSidecarName(b->final);
    });
    bool whole = true;
    for (const CommitEntry *entry : order) {
        const std::string final = pathIn(library, entry->final);
        if (undo && holds(directoryFd, entry->final, entry->made, same)) {
            const bool earlier = entry->earlier.exists();
            if (earlier && !holds(directoryFd, entry->backup, entry->earlier, same)) {
                why = "the earlier version of " + final + " that it keeps is missing or changed";
                whole = false;
            } else if ((earlier ? ::renameat(directoryFd, entry->backup.c_str(), directoryFd, entry->final.c_str())
                                : ::unlinkat(directoryFd, entry->final.c_str(), 0)) != 0) {
                why = "the earlier version of " + final + " cannot be brought back (" + std::strerror(errno) + ")";
                whole = false;
            } else {
                (earlier ? notes.restored : notes.removed).push_back(final);
            }
            continue;
        }
        if (holds(directoryFd, entry->temporary, entry->made, same)) ::unlinkat(directoryFd, entry->temporary.c_str(), 0);
        if (!entry->backup.empty() && !dropBackup(directoryFd, record, *entry, same)) {
            why = "the data set of " + final + " is not whole, so its earlier version " + pathIn(library, entry->backup) + " is kept";
            whole = false;
        }
    }
    return whole;
}

}  // namespace orvhost
