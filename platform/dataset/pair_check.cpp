/*
 * pair_check.cpp - checksums of data set files and the check of a CSV file
 * against its sidecar (platform/dataset/pair_check.h).
 */
#include "platform/dataset/pair_check.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dataset/sidecar.h"

namespace orvhost {

// Computes XXH3 checksums of open files, writes them as 16-digit hex text and parses that text
// back, and checks a CSV file against the length and checksum its sidecar records. checkPair
// parses the sidecar with readSidecar and passes the description to checkCsvAgainst. That compares
// the length from fstat first, then reads the whole file through fileChecksum and compares the
// length it read and the checksum.
bool fileChecksum(int fd, uint64_t &checksum, int64_t &bytes)
{
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
    // A state that cannot be made or reset is reported as ENOMEM, so a caller that formats errno
    // still gets a meaningful message.
    if (state == nullptr || XXH3_64bits_reset(state.get()) != XXH_OK) {
        errno = ENOMEM;
        return false;
    }
    std::vector<char> buffer(size_t(1) << 20);
    bytes = 0;
    for (;;) {
        // Reading at offset `bytes` with pread leaves the descriptor's file offset where it was;
        // each pass reads up to 1 MiB.
        ssize_t got = ::pread(fd, buffer.data(), buffer.size(), off_t(bytes));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        XXH3_64bits_update(state.get(), buffer.data(), size_t(got));
        bytes += got;
    }
    checksum = XXH3_64bits_digest(state.get());
    return true;
}

std::string checksumText(uint64_t checksum)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the last digit leftward, four bits at a time: 0x1f becomes "000000000000001f".
    for (int i = 15; i >= 0; --i, checksum >>= 4) text[size_t(i)] = digits[checksum & 15];
    return text;
}

bool parseChecksumText(std::string_view text, uint64_t &checksum)
{
    if (text.size() != 16) return false;
    uint64_t value = 0;
    for (char c : text) {
        // Upper-case digits are accepted as well, although checksumText writes only lower case.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | uint64_t(digit);
    }
    checksum = value;
    return true;
}

PairCheck checkCsvAgainst(int csvFd, const DataSetDescription &description, std::string &why)
{
    if (!description.csvXxh3) return PairCheck::Unsealed;
    auto unreadable = [&why] {
        why = std::string("the CSV file cannot be read: ") + std::strerror(errno);
        return PairCheck::Unreadable;
    };
    /* The length first: a file cut short or grown is told without reading
     * it. */
    struct stat info {};
    if (::fstat(csvFd, &info) != 0) return unreadable();
    auto lengthDiffers = [&why, &description](int64_t bytes) {
        why = "its length is " + std::to_string(bytes) + " bytes, the sidecar says " +
              std::to_string(description.csvBytes);
        return PairCheck::Mismatch;
    };
    // A negative csvBytes skips both length checks, so only the checksum decides.
    if (description.csvBytes >= 0 && info.st_size != description.csvBytes) return lengthDiffers(info.st_size);
    uint64_t checksum = 0;
    int64_t bytes = 0;
    if (!fileChecksum(csvFd, checksum, bytes)) return unreadable();
    // This catches a file that changed length between the fstat and the read.
    if (description.csvBytes >= 0 && bytes != description.csvBytes) return lengthDiffers(bytes);
    if (checksum != *description.csvXxh3) {
        why = "its XXH3 checksum is " + checksumText(checksum) + ", the sidecar says " +
              checksumText(*description.csvXxh3);
        return PairCheck::Mismatch;
    }
    return PairCheck::Whole;
}

PairCheck checkPair(int csvFd, int sidecarFd, std::string &why)
{
    DataSetDescription description;
    // Why then carries readSidecar's message.
    if (!readSidecar(sidecarFd, "the sidecar", description, why)) return PairCheck::Unreadable;
    return checkCsvAgainst(csvFd, description, why);
}

}  // namespace orvhost
