/*
 * locks.cpp - the writers' lock, the bounded directory locks and held
 * temporary files (platform/dataset/commit/locks.h).
 */
#include "platform/dataset/commit/locks.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/regular_file.h"

namespace orvhost {

namespace {

constexpr char kLockFile[] = ".orv.lock";
constexpr int kDefaultWaitMilliseconds = 30000;
constexpr int kNoteAfterMilliseconds = 1000;
int waitMilliseconds = kDefaultWaitMilliseconds;
void (*waitHook)() = nullptr;

/* The lock file's mode: that of a data file, readable only by the classes
 * that may write it. */
mode_t lockFileMode()
{
    mode_t mode = dataFileMode();
    if ((mode & 020) == 0) mode &= ~mode_t(040);
    if ((mode & 002) == 0) mode &= ~mode_t(004);
    return mode;
}

/* Tries op until it succeeds or the wait ends, calling note once a second
 * into it (sooner for a short bound).  op returns 0, or -1 with errno. */
template <typename Op>
bool waitFor(Op op, Wait wait, const std::string &library, const WaitNote &note)
{
    const auto start = std::chrono::steady_clock::now();
    const auto bound = std::chrono::milliseconds(waitMilliseconds);
    const auto noteAfter = std::chrono::milliseconds(std::min(kNoteAfterMilliseconds, waitMilliseconds / 2));
    bool noted = false;
    for (auto pause = std::chrono::microseconds(200);; pause = std::min(pause * 2, decltype(pause)(20000))) {
        if (op() == 0) return true;
        if ((errno != EWOULDBLOCK && errno != EAGAIN && errno != EACCES && errno != EINTR) || wait == Wait::None)
            return false;
        if (pause.count() == 200 && waitHook != nullptr) waitHook();
        const auto waited = std::chrono::steady_clock::now() - start;
        if (wait == Wait::Bounded && waited >= bound) return false;
        if (!noted && waited >= noteAfter && note) {
            note(library, wait == Wait::Bounded ? (waitMilliseconds + 999) / 1000 : 0);
            noted = true;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace

mode_t dataFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriterLock::take(int directoryFd, Wait wait, const std::string &library, const WaitNote &note)
{
    if (fd_.get() < 0) fd_.reset(::openat(directoryFd, kLockFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, lockFileMode()));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_len = 1;
    if (fd_.get() >= 0 && waitFor([&] { return ::fcntl(fd_.get(), F_OFD_SETLK, &lock); }, wait, library, note)) return true;
    const int saved = errno;
    fd_.reset();
    errno = saved;
    return false;
}

bool lockDirectory(int fd, int operation, const std::string &library, const WaitNote &note)
{
    return waitFor([&] { return ::flock(fd, operation | LOCK_NB); }, Wait::Bounded, library, note);
}

void setLockWaitForTests(int milliseconds, void (*hook)())
{
    waitMilliseconds = milliseconds < 0 ? kDefaultWaitMilliseconds : milliseconds;
    waitHook = hook;
}

int makeHeldTemporary(const std::string &target, std::string &temporary, int *held)
{
    *held = -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = directoryOf(target) + "/." + fileOf(target) + kTemporaryMark + "XXXXXX";
        OwnedFd file(::mkostemp(temporary.data(), O_CLOEXEC));
        if (file.get() < 0) return -1;
        /* A lock of its own open file: the writer's descriptor is closed
         * once the rows are written out, and the file stays held until the
         * commit.  A run removing the temporaries of gone writers may have
         * taken this one before it was held: then it has no name left, and
         * another is made. */
        OwnedFd lock(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (lock.get() < 0 && errno == ENOENT) continue;
        if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) continue;
            if (lock.get() < 0 || (errno != ENOLCK && errno != EOPNOTSUPP)) {
                const int saved = errno;
                ::unlink(temporary.c_str());
                errno = saved;
                return -1;
            }
        }
        struct stat info {};
        if (::fstat(lock.get(), &info) == 0 && info.st_nlink > 0) {
            *held = lock.release();
            return file.release();
        }
    }
    errno = EEXIST;
    return -1;
}

bool removeIfNotHeld(int directoryFd, const std::string &name)
{
    const OwnedFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {}, named {};
    /* Held by this run from here: a writer that has just made it finds it
     * gone and makes another. */
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &opened) == 0 &&
           ::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino && ::unlinkat(directoryFd, name.c_str(), 0) == 0;
}

}  // namespace orvhost
