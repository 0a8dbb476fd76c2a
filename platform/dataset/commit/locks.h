/*
 * locks.h - the locks of runs sharing a library directory, and the
 * temporary files their writers hold.
 *
 * Writers (a commit, or a run that settles a stopped one) follow each
 * other on an fcntl write lock of the library's file ".orv.lock", which is
 * readable only to those who may write it: a user who can only read the
 * library cannot take it.  Readers hold a shared flock of the directory
 * while they open a data set's two files, and a commit holds it
 * exclusively while it renames; both waits are bounded (a reader then
 * reads without it and checks the pair), so no user holds another for
 * long.  A wait says so in a NOTE.
 *
 * A temporary file is named ".<file>.orvtmp-XXXXXX", a mark no user file
 * bears, and held locked (flock) by its writer; a run removes one only
 * while it holds that lock itself.
 *
 * Exports: dataFileMode, WaitNote, enum Wait, class WriterLock,
 * lockDirectory, setLockWaitForTests, makeHeldTemporary,
 * removeIfNotHeld, kTemporaryMark.
 */
#ifndef ORV_PLATFORM_DATASET_COMMIT_LOCKS_H
#define ORV_PLATFORM_DATASET_COMMIT_LOCKS_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/regular_file.h"

namespace orvhost {

/* The mode of a data set file, a commit record or a lock file: what the
 * user's umask leaves of 0666 (mkstemp makes files private). */
mode_t dataFileMode();

/* The mark in the name of every temporary file a run makes. */
constexpr char kTemporaryMark[] = ".orvtmp-";

/* Called once when a wait for a lock has lasted a second: the library's
 * path, and the most seconds the wait lasts (0: until the lock is free). */
using WaitNote = std::function<void(const std::string &library, int seconds)>;

/* How long a lock is waited for: not at all, at most the bound of the
 * bounded waits (30 s), or until it is free. */
enum class Wait { None, Bounded, Unbounded };

/* The writers' lock of one library directory, held while the object lives. */
class WriterLock {
public:
    /* Takes the lock of the directory open at directoryFd (named library in
     * notes).  True when held; false when the wait ended first or this run
     * cannot take it: no locks on the file system, or the lock file cannot
     * be opened for writing (errno tells). */
    bool take(int directoryFd, Wait wait, const std::string &library = {}, const WaitNote &note = {});

private:
    OwnedFd fd_;
};

/* flock operation (LOCK_SH, LOCK_EX) on the directory open at fd, waiting at
 * most the bound.  True when held, false when the bound passed or the file
 * system has no locks. */
bool lockDirectory(int fd, int operation, const std::string &library, const WaitNote &note);

/* For tests: the bound of the bounded waits in milliseconds (default
 * 30000; below 0 the default), and a hook called when a wait begins (null:
 * none). */
void setLockWaitForTests(int milliseconds, void (*hook)());

/* Makes a temporary file beside target, named ".<file>.orvtmp-XXXXXX",
 * and locks it for its writer.  Returns its descriptor, open for writing,
 * with the lock's descriptor in *held (to be closed when the file is put in
 * place or removed), or -1 with errno set. */
int makeHeldTemporary(const std::string &target, std::string &temporary, int *held);

/* Removes the file name in the directory directoryFd unless a writer that
 * lives holds it locked.  True when it was removed. */
bool removeIfNotHeld(int directoryFd, const std::string &name);

}  // namespace orvhost

#endif
