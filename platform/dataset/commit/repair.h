/*
 * repair.h - finishing or undoing the commits that stopped runs left in a
 * library directory, and removing the temporary files of gone writers.
 *
 * A stopped commit is found by its records (platform/dataset/commit/
 * record.h).  Every directory of a commit follows its primary record: the
 * commit is finished when the primary is ".done", else undone, from
 * whichever directory it is found.  A secondary whose primary cannot be
 * found is left as it is.  A file is renamed or removed only while it is a
 * regular file of the record's owner and still the one the record
 * identifies, so an undo never reaches a file that a later commit put in
 * place.  An undo puts each data set's CSV file back before its sidecar; a
 * backup is removed only once its data set is whole in place.
 *
 * A record that cannot be read, is not whole, or cannot be acted on is
 * left where it is, with the reason; it decides nothing: readers check
 * every pair they read (platform/dataset/pair_check.h).
 *
 * Exports: struct LeftRecord, struct RepairNotes, hasRecords,
 * repairDirectory, undoRecord, clearRecord, removeDeadTemporaries.
 */
#ifndef ORV_PLATFORM_DATASET_COMMIT_REPAIR_H
#define ORV_PLATFORM_DATASET_COMMIT_REPAIR_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/dataset/commit/record.h"

namespace orvhost {

struct LeftRecord {
    std::string record; /* its path */
    std::string reason;
};

struct RepairNotes {
    std::vector<std::string> restored; /* paths of files brought back to their earlier versions */
    std::vector<std::string> removed;  /* paths of new files without one, removed */
    std::vector<LeftRecord> left;
};

/* True when a commit record is in the directory directoryFd. */
bool hasRecords(int directoryFd);

/* Finishes or undoes every stopped commit with a record in the directory
 * directoryFd (named library), and removes the temporary files of this
 * user that no live writer holds.  REQUIRES: the writers' lock of the
 * directory held.  The locks of a commit's other directories are taken only
 * when they are free; else that commit is left for now. */
void repairDirectory(int directoryFd, const std::string &library, RepairNotes &notes);

/* Undoes the files of record in the directory directoryFd (named library)
 * as far as they are still the record's: each earlier version brought back
 * (its path added to notes.restored), each new file without one removed
 * (notes.removed), the temporary files and backups removed.  False with
 * the reason in why when a file cannot be brought back. */
bool undoRecord(int directoryFd, const std::string &library, const CommitRecord &record, RepairNotes &notes,
                std::string &why);

/* After the commit point: removes the backups of record whose data sets
 * are whole in place.  False with the reason in why when one is kept. */
bool clearRecord(int directoryFd, const CommitRecord &record, std::string &why);

/* Removes the temporary files (platform/dataset/commit/locks.h) of this
 * user in the directory that no live writer holds.  REQUIRES: the writers'
 * lock held. */
void removeDeadTemporaries(int directoryFd);

}  // namespace orvhost

#endif
