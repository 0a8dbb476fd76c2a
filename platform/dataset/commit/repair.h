/*
 * repair.h - finishing or undoing the commits that stopped runs left, and
 * removing the temporary files of gone writers.
 *
 * Every directory of a commit follows its primary record: finished when it
 * is ".done", else undone, from whichever directory the commit is found.  A
 * file is renamed or removed only while it is the one the record
 * identifies, so an undo never reaches a file that a later commit put in
 * place; a backup is removed only once its data set is whole in place.  A
 * record that cannot be read or acted on (a secondary without its primary
 * included) is left with the reason; it decides nothing, since readers
 * check every pair they read (platform/dataset/pair_check.h).
 *
 * Exports: struct LeftRecord, struct RepairNotes, hasRecords,
 * repairDirectory, settleRecord.
 */
#ifndef ORV_PLATFORM_DATASET_COMMIT_REPAIR_H
#define ORV_PLATFORM_DATASET_COMMIT_REPAIR_H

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
 * directoryFd (named library), the latest first, and removes the temporary
 * files of this user that no live writer holds.  REQUIRES: the writers'
 * lock held of the directory and of those in held (descriptors).  The
 * locks of a commit's other directories are taken only when they are
 * free; else that commit, and those before it, are left for now. */
void repairDirectory(int directoryFd, const std::string &library, const std::vector<int> &held, RepairNotes &notes);

/* Settles the files of record in the directory directoryFd (named library)
 * as far as they are still the record's.  With undo, each earlier version
 * is brought back (its path added to notes.restored) and each new file
 * without one removed (notes.removed).  Either way the temporary files and
 * the backups whose data sets are whole in place are removed.  False with
 * the reason in why when a file cannot be brought back or a backup is
 * kept. */
bool settleRecord(int directoryFd, const std::string &library, const CommitRecord &record, bool undo,
                  RepairNotes &notes, std::string &why);

}  // namespace orvhost

#endif
