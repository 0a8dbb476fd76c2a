/*
 * regular_file.cpp - opening and reading regular files only
 * (platform/regular_file.h).
 */
#include "platform/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/log.h"

namespace orvhost {

const char *fileKindName(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// Opening with O_DIRECTORY makes a path that is not a directory fail here, so the caller gets an
// empty list. Entries such as "." and ".." are kept unless wanted rejects them. The names are
// sorted byte by byte, so the result does not depend on the order readdir returns them in.
std::vector<std::string> namesInDirectory(int atFd, const std::string &path,
                                          const std::function<bool(std::string_view)> &wanted)
{
    std::vector<std::string> names;
    int fd = ::openat(atFd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    /* Closed also when a name cannot be kept (out of memory). */
    std::unique_ptr<DIR, int (*)(DIR *)> listing(::fdopendir(fd), ::closedir);
    // When fdopendir fails, fd is still ours and is closed here. When it succeeds, the DIR owns fd
    // and closedir closes both.
    if (listing == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(listing.get()))
        if (wanted(std::string_view(entry->d_name))) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

int openRegularFile(const std::string &path, const char *what, uint64_t maxBytes,
                    std::string &error)
{
    // The empty path is caught before open so that it gets its own message rather than a strerror
    // text.
    if (path.empty()) {
        error = std::string("The ") + what + " name is empty: give the path of a file.";
        return -1;
    }
    std::string prefix = std::string("The ") + what + " " + shownPath(path) + " cannot be read: ";
    /* O_NONBLOCK: opening a FIFO without a writer must not wait. */
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is saved before the message is built, because building strings may change it. For
        // example, a missing file gives "...cannot be read: No such file or directory: check the
        // path."
        int cause = errno;
        error = prefix + std::strerror(cause) +
                (cause == ENOENT ? ": check the path." : cause == EACCES ? ": check its permissions."
                                                                         : ".");
        return -1;
    }
    struct stat info {};
    // The kind is checked with fstat on the descriptor already opened, so a symbolic link is
    // judged by the file it leads to.
    if (::fstat(fd, &info) != 0) {
        error = prefix + std::strerror(errno) + ".";
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = prefix + "it is " + fileKindName(info.st_mode) + ", not a regular file; give the path of a file.";
        ::close(fd);
        return -1;
    }
    // A maxBytes of 0 turns the size check off. With kMaxSidecarBytes (8388608), a sidecar of
    // 9000000 bytes is refused here.
    if (maxBytes > 0 && uint64_t(info.st_size) > maxBytes) {
        error = prefix + "it has " + std::to_string(info.st_size) + " bytes, more than the " +
                std::to_string(maxBytes) + " this host reads; make it smaller.";
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK only guarded the open. It is cleared now that the file is known to be regular. A
    // failing F_GETFL leaves the flag as it is.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const std::string &path, const char *what, uint64_t maxBytes,
                     std::string &text, std::string &error)
{
    int fd = openRegularFile(path, what, maxBytes, error);
    if (fd < 0) return false;
    const bool read = readOpenFile(fd, path, what, maxBytes, text, error);
    ::close(fd);
    return read;
}

bool readOpenFile(int fd, const std::string &path, const char *what, uint64_t maxBytes,
                  std::string &text, std::string &error)
{
    text.clear();
    struct stat info {};
    // Reserving is only a hint for fewer reallocations; if fstat fails, the read goes on without
    // it.
    if (::fstat(fd, &info) == 0) text.reserve(size_t(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        // The offset is the length read so far, so each pread continues where the text ends while
        // fd's own offset is never moved.
        ssize_t got = ::pread(fd, chunk, sizeof chunk, off_t(text.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::string("The ") + what + " " + shownPath(path) + " cannot be read: " +
                    std::strerror(errno) + ".";
            return false;
        }
        // A read of 0 bytes is the end of the file.
        if (got == 0) break;
        /* A file that grows while it is read stops at its limit too. */
        if (maxBytes > 0 && text.size() + size_t(got) > maxBytes) {
            error = std::string("The ") + what + " " + shownPath(path) +
                    " cannot be read: it has more than the " + std::to_string(maxBytes) +
                    " bytes this host reads; make it smaller.";
            return false;
        }
        text.append(chunk, size_t(got));
    }
    return true;
}

std::string directoryOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    // For example, "data/a.csv" gives "data", "a.csv" gives "." and "/a.csv" gives "/".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    // A path ending in a slash, such as "data/", gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

OwnedFd::~OwnedFd() { reset(); }

void OwnedFd::reset(int fd)
{
    // The descriptor held is closed before fd is taken, and -1 means nothing is held.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace orvhost
