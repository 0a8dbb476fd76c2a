/*
 * put_in_place.h - puts the files of a step's outputs in place all
 * together, so that a failure or a stopped run never leaves some new and
 * others old.
 *
 * Under the writers' lock of each directory (taken in device and inode
 * order) the commits that stopped runs left there are settled first
 * (platform/dataset/commit/repair.h).  Then a record goes into each
 * directory (platform/dataset/commit/record.h), the primary first; under
 * the directories' exclusive readers' lock each earlier version is linked
 * to a backup and each new file renamed over it; renaming the primary
 * ".done" is the commit point; the backups and records are removed after
 * it.  A failed change undoes the changes made; the signals that end the
 * process wait until the commit is over.
 *
 * Exports: struct CommitFile, putFilesInPlace, setCommitHookForTests.
 */
#ifndef ORV_PLATFORM_DATASET_COMMIT_PUT_IN_PLACE_H
#define ORV_PLATFORM_DATASET_COMMIT_PUT_IN_PLACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dataset/commit/locks.h"
#include "platform/dataset/commit/repair.h"

namespace orvhost {

/* A file to put in place: the written and synced temporary file and the
 * file it replaces, in the same directory; the temporary's length and
 * checksum when its writer took them (else bytes -1). */
struct CommitFile {
    std::string temporary;
    std::string final;
    int64_t bytes = -1;
    uint64_t checksum = 0;
};

/* Renames every temporary file over its final file, all or none.
 * REQUIRES: each final is in its temporary's directory.  Returns true, or
 * false with a message in error naming the file that could not be put in
 * place; then every final file is as it was and the temporary files are
 * removed.  A final name held by a directory or anything else that is not
 * a regular file is refused before anything changes.  What the repairs of
 * stopped commits found goes to *notes; note is called when a lock is
 * waited for. */
bool putFilesInPlace(const std::vector<CommitFile> &files, std::string &error, RepairNotes *notes,
                     const WaitNote &note);

/* For tests: hook(k) is called before the k-th change (k from 1) that
 * putFilesInPlace makes after writing its records: the links of earlier
 * versions, the renames, the commit point, the removal of the backups and
 * the records, in this order.  A non-zero result makes that change fail
 * with it as errno.  Null: no hook. */
void setCommitHookForTests(int (*hook)(int change));

}  // namespace orvhost

#endif
