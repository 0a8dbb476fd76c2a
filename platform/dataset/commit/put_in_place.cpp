/*
 * put_in_place.cpp - putting output files in place all or none
 * (platform/dataset/commit/put_in_place.h).
 */
#include "platform/dataset/commit/put_in_place.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>

#include "platform/dataset/file_writes.h"
#include "platform/dataset/libraries.h"
#include "platform/dataset/sidecar.h"
#include "platform/regular_file.h"

namespace orvhost {

namespace {

int (*commitHook)(int change) = nullptr;
int changeCount = 0;

/* Makes the next change by call (0 on success), or fails it as the test
 * hook asks.  False with errno set. */
template <typename Call>
bool change(Call call)
{
    ++changeCount;
    if (commitHook != nullptr) {
        if (int failure = commitHook(changeCount); failure != 0) {
            errno = failure;
            return false;
        }
    }
    return call() == 0;
}

/* A directory of the commit: its descriptor, locks and record. */
struct Directory {
    int fd = -1;
    std::string path, real;
    struct stat info {};
    OwnedFd own; /* fd */
    WriterLock lock;
    bool locked = false;
    CommitRecord record;
    std::string recordName; /* "" until written */
};

/* The name of the sidecar of files[i] when it is a CSV file that the
 * commit replaces with its sidecar, else "". */
std::string sealOf(const std::vector<CommitFile> &files, size_t i)
{
    const std::string csv = fileOf(files[i].final);
    if (isSidecarName(csv)) return {};
    for (const CommitFile &file : files)
        if (const std::string name = fileOf(file.final);
            directoryOf(file.final) == directoryOf(files[i].final) && isSidecarName(name) && stemOf(name) == stemOf(csv))
            return name;
    return {};
}

std::string newCommitId()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string id(12, ' ');
    for (char &letter : id) letter = letters[random() % (sizeof letters - 1)];
    return id;
}

/* Writes record into directory under name: a temporary file made, written
 * and synced, then linked to its name, so that a record in place is never
 * cut short.  Readable by those who may read the data files.  False with
 * errno set. */
bool writeRecord(const Directory &directory, const CommitRecord &record, const std::string &name)
{
    std::string temporary = directory.path + "/" + name.substr(0, name.size() - 5) + kTemporaryMark + "XXXXXX";
    const std::string text = recordText(record);
    const OwnedFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return false;
    bool written = ::fchmod(fd.get(), dataFileMode()) == 0 && writeFileBytes(fd.get(), text.data(), text.size()) &&
                   ::fsync(fd.get()) == 0 && ::linkat(directory.fd, fileOf(temporary).c_str(), directory.fd, name.c_str(), 0) == 0;
    const int saved = errno;
    ::unlinkat(directory.fd, fileOf(temporary).c_str(), 0);
    errno = saved;
    return written;
}

}  // namespace

void setCommitHookForTests(int (*hook)(int change)) { commitHook = hook; }

bool putFilesInPlace(const std::vector<CommitFile> &files, std::string &error, RepairNotes *notes, const WaitNote &note)
{
    auto fail = [&](const std::string &final, const std::string &cause) {
        for (const CommitFile &file : files) ::unlink(file.temporary.c_str());
        error = "The file " + final + " cannot be put in place: " + cause + "; every output of the step keeps its earlier version.";
        return false;
    };
    if (files.empty()) return true;

    /* Everything that can be known before a change: the directories and
     * the kinds of the files in place. */
    std::deque<Directory> directories;
    std::vector<Directory *> directoryOfFile;
    for (const CommitFile &file : files) {
        Directory &directory = directories.emplace_back();
        directory.path = directoryOf(file.final);
        directory.own.reset(directory.fd = ::open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        char real[PATH_MAX];
        if (directory.fd < 0 || ::fstat(directory.fd, &directory.info) != 0 || ::realpath(directory.path.c_str(), real) == nullptr)
            return fail(file.final, std::strerror(errno));
        directory.real = real;
        auto same = std::find_if(directories.begin(), directories.end() - 1, [&](const Directory &other) {
            return other.info.st_dev == directory.info.st_dev && other.info.st_ino == directory.info.st_ino;
        });
        directoryOfFile.push_back(&*same);
        if (same != directories.end() - 1) directories.pop_back();
        struct stat info {};
        if (::fstatat(directoryOfFile.back()->fd, fileOf(file.final).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(info.st_mode))
            return fail(file.final, std::string("it is ") + fileKindName(info.st_mode));
    }

    /* Commits into these directories wait here for each other; then the
     * commits stopped runs left are finished. */
    std::vector<Directory *> order;
    for (Directory &directory : directories) order.push_back(&directory);
    std::sort(order.begin(), order.end(), [](const Directory *a, const Directory *b) {
        return a->info.st_dev != b->info.st_dev ? a->info.st_dev < b->info.st_dev : a->info.st_ino < b->info.st_ino;
    });
    for (Directory *directory : order) directory->locked = directory->lock.take(directory->fd, Wait::Unbounded, directory->path, note);
    HeldSignals held;
    changeCount = 0;
    std::vector<int> locked;
    for (Directory &directory : directories)
        if (directory.locked) locked.push_back(directory.fd);
    for (Directory &directory : directories)
        if (directory.locked) repairDirectory(directory.fd, directory.path, locked, *notes);

    /* The records, one per directory with its own files; the primary, in the
     * directory of the first file, names the others. */
    const std::string id = newCommitId();
    const uid_t owner = ::geteuid();
    Directory &first = directories.front();
    /* Each file with its directory, in the order of the files. */
    struct Placed {
        Directory *directory;
        CommitEntry *entry;
    };
    std::vector<Placed> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        Directory &directory = *directoryOfFile[i];
        CommitEntry entry{fileOf(files[i].final), fileOf(files[i].temporary), {}, {}, {}};
        const bool known = identifyAt(directory.fd, entry.temporary, false, entry.made) && entry.made.bytes == files[i].bytes;
        if (known) entry.made.checksum = files[i].checksum;
        if ((!known && !identifyAt(directory.fd, entry.temporary, true, entry.made)) || entry.made.owner != owner)
            return fail(files[i].final, std::string("its new version cannot be read (") + std::strerror(errno) + ")");
        struct stat info {};
        if (::fstatat(directory.fd, entry.final.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            /* An earlier CSV file that its sidecar seals is known by the seal
             * without reading it; a repair checks the seal against its bytes. */
            DataSetDescription earlier;
            std::string unread;
            const OwnedFd sidecar(::openat(directory.fd, sealOf(files, i).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
            const bool sealed = sidecar.get() >= 0 && readSidecar(sidecar.get(), {}, earlier, unread) && earlier.csvXxh3 &&
                                identifyAt(directory.fd, entry.final, false, entry.earlier) && entry.earlier.bytes == earlier.csvBytes;
            if (sealed) entry.earlier.checksum = *earlier.csvXxh3;
            else if (!identifyAt(directory.fd, entry.final, true, entry.earlier))
                return fail(files[i].final, std::string("its earlier version cannot be read (") + std::strerror(errno) + ")");
            entry.backup = backupNameOf(entry.temporary);
        }
        directory.record.entries.push_back(std::move(entry));
    }
    for (Directory &directory : directories) {
        directory.record.id = id;
        directory.record.primary = &directory == &first;
        directory.record.directoryDevice = directory.info.st_dev;
        directory.record.directoryInode = directory.info.st_ino;
        if (!directory.record.primary) {
            directory.record.primaryDirectory = std::filesystem::path(first.real).lexically_relative(directory.real);
            first.record.secondaries.push_back(std::filesystem::path(directory.real).lexically_relative(first.real));
        }
        for (CommitEntry &entry : directory.record.entries) entries.push_back({&directory, &entry});
    }
    for (Directory &directory : directories) {
        const std::string name = recordName(id, directory.record.primary ? RecordState::Open : RecordState::Part);
        if (!writeRecord(directory, directory.record, name)) {
            const std::string cause = "no commit record can be written in " + directory.path + " (" + std::strerror(errno) + ")";
            for (Directory &written : directories)
                if (!written.recordName.empty()) ::unlinkat(written.fd, written.recordName.c_str(), 0);
            return fail(files.front().final, cause);
        }
        directory.recordName = name;
    }
    auto syncDirectories = [&] {
        for (const Directory &directory : directories) ::fsync(directory.fd);
    };
    syncDirectories();

    /* From here a stopped run is finished or undone by the next run in a
     * directory; a failure is undone at once. */
    auto undo = [&](const std::string &final, const std::string &cause) {
        const std::string back = recordName(id, RecordState::Back);
        if (::renameat(first.fd, first.recordName.c_str(), first.fd, back.c_str()) == 0) first.recordName = back;
        RepairNotes own;
        std::string why;
        bool undone = true;
        for (Directory &directory : directories)
            undone = settleRecord(directory.fd, directory.path, directory.record, true, own, why) && undone;
        syncDirectories();
        for (auto directory = directories.rbegin(); undone && directory != directories.rend(); ++directory)
            ::unlinkat(directory->fd, directory->recordName.c_str(), 0);
        return fail(final, cause);
    };
    for (Directory &directory : directories) lockDirectory(directory.fd, LOCK_EX, directory.path, note);
    for (const Placed &placed : entries)
        if (!placed.entry->backup.empty() &&
            !change([&] { return ::linkat(placed.directory->fd, placed.entry->final.c_str(), placed.directory->fd, placed.entry->backup.c_str(), 0); }))
            return undo(placed.directory->path + "/" + placed.entry->final, std::string("its earlier version cannot be kept (") + std::strerror(errno) + ")");
    for (const Placed &placed : entries)
        if (!change([&] { return ::renameat(placed.directory->fd, placed.entry->temporary.c_str(), placed.directory->fd, placed.entry->final.c_str()); }))
            return undo(placed.directory->path + "/" + placed.entry->final, std::strerror(errno));
    syncDirectories();

    /* The commit point: the primary record is renamed done.  What is left
     * after it is cleared by the next run in the directory when this run
     * stops. */
    const std::string done = recordName(id, RecordState::Done);
    if (!change([&] { return ::renameat(first.fd, first.recordName.c_str(), first.fd, done.c_str()); }))
        return undo(files.front().final, std::string("its commit record cannot be marked done (") + std::strerror(errno) + ")");
    first.recordName = done;
    ::fsync(first.fd);
    for (Directory &directory : directories) ::flock(directory.fd, LOCK_UN);

    /* Without locks another run may have renamed over a file meanwhile. */
    for (const Placed &placed : entries) {
        FileIdentity now;
        if (!identifyAt(placed.directory->fd, placed.entry->final, false, now) || now.device != placed.entry->made.device || now.inode != placed.entry->made.inode) {
            error = "The file " + placed.directory->path + "/" + placed.entry->final +
                    " was replaced by another run while this run put it in place (the file system has no locks); "
                    "check the outputs of the step.";
            return false;
        }
    }
    bool cleared = true; /* else the primary stays for the next run to clear */
    for (const Placed &placed : entries)
        if (!placed.entry->backup.empty()) cleared = change([&] { return ::unlinkat(placed.directory->fd, placed.entry->backup.c_str(), 0); }) && cleared;
    for (Directory &directory : directories)
        if (!directory.record.primary)
            cleared = change([&] { return ::unlinkat(directory.fd, directory.recordName.c_str(), 0); }) && cleared;
    if (cleared) change([&] { return ::unlinkat(first.fd, first.recordName.c_str(), 0); });
    return true;
}

}  // namespace orvhost
