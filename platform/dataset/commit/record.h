/*
 * record.h - the commit record: what a commit writes into each directory
 * of its files before it changes anything, so that a run that finds it
 * after a stop can finish or undo the commit.
 *
 * ".orvcommit-ID.open" is the primary, in the directory of the first file,
 * renamed ".done" at the commit point (".back" while it is undone); the
 * other directories' records, ".part", follow it.  A state changes only by
 * rename, so a hard-link snapshot keeps the state it had.  A record names
 * its files by name in its own directory and the other directories
 * relative to it, so a library moved or copied stays repairable, and keeps
 * each file's identity (device, inode, owner, length, XXH3 checksum).  It
 * ends with the checksum of its own bytes.
 *
 * Exports: struct FileIdentity, identifyAt, struct CommitEntry, struct
 * CommitRecord, recordText, parseRecord, enum RecordState, recordName,
 * parseRecordName, isSidecarName, stemOf, isTemporaryName, backupNameOf.
 */
#ifndef ORV_PLATFORM_DATASET_COMMIT_RECORD_H
#define ORV_PLATFORM_DATASET_COMMIT_RECORD_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvhost {

struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t bytes = -1; /* -1: no file */
    uint64_t checksum = 0;
    uid_t owner = 0;
    bool exists() const { return bytes >= 0; }
};

/* The identity of the regular file name in the directory directoryFd,
 * without following a link; with checksum false the checksum is left 0.
 * False (identity without a file) when there is no such regular file or
 * it cannot be read. */
bool identifyAt(int directoryFd, const std::string &name, bool checksum, FileIdentity &identity);

struct CommitEntry {
    std::string final, temporary, backup; /* names in the record's directory; backup "" without an earlier version */
    FileIdentity made, earlier;
};

struct CommitRecord {
    std::string id;
    bool primary = false;
    uint64_t directoryDevice = 0, directoryInode = 0; /* of the directory it was written in */
    std::string primaryDirectory;                     /* secondary: the primary's directory, relative */
    std::vector<std::string> secondaries;             /* primary: the other directories, relative */
    std::vector<CommitEntry> entries;
};

std::string recordText(const CommitRecord &record);
/* False when text is not a whole record, or names a file that is not of
 * the forms a commit writes (see isTemporaryName). */
bool parseRecord(std::string_view text, CommitRecord &record);

enum class RecordState { Open, Done, Back, Part };

std::string recordName(const std::string &id, RecordState state);
/* False when name is not a record's. */
bool parseRecordName(std::string_view name, std::string &id, RecordState &state);

/* Of a data set file's name: whether it is the sidecar (".meta.json" in any
 * case), and the member name before its first '.'. */
bool isSidecarName(const std::string &name);
std::string stemOf(const std::string &name);

/* ".<data set file>.orvtmp-XXXXXX" (any case), or a record being written,
 * ".orvcommit-ID.orvtmp-XXXXXX". */
bool isTemporaryName(std::string_view name);
/* The backup name of the temporary file temporary: ".orvbak-" for its mark. */
std::string backupNameOf(const std::string &temporary);

}  // namespace orvhost

#endif
