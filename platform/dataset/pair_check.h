/*
 * pair_check.h - whether a data set's CSV file is the one its sidecar
 * describes.
 *
 * A writer puts the CSV file's length and the XXH3 (64-bit) checksum of its
 * bytes into the sidecar ("csvBytes", "csvXxh3").  A pair whose CSV file
 * does not have that length and checksum is never taken as data: it is the
 * CSV file of one version beside the sidecar of another, or a file that was
 * edited by hand.  A sidecar without a checksum (from an earlier version,
 * or written by hand) seals nothing.
 *
 * Exports: fileChecksum, checksumText, parseChecksumText, enum PairCheck,
 * checkCsvAgainst, checkPair.
 */
#ifndef ORV_PLATFORM_DATASET_PAIR_CHECK_H
#define ORV_PLATFORM_DATASET_PAIR_CHECK_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dataset/variable.h"

namespace orvhost {

/* The XXH3 checksum and the length of the bytes of the file open at fd,
 * read with pread from its start to its end (the file offset is left as
 * it was).  False with errno set when a read fails. */
bool fileChecksum(int fd, uint64_t &checksum, int64_t &bytes);

/* A checksum as the sidecar writes it: 16 lower-case hexadecimal digits. */
std::string checksumText(uint64_t checksum);
/* False when text is not 16 hexadecimal digits. */
bool parseChecksumText(std::string_view text, uint64_t &checksum);

enum class PairCheck {
    Whole,      /* the sidecar seals the CSV file and the file matches it */
    Unsealed,   /* the sidecar has no checksum: nothing can be told */
    Mismatch,   /* the length or the checksum differs */
    Unreadable, /* a file cannot be read, or the sidecar cannot be parsed */
};

/* Checks the CSV file open at csvFd against description, read from its
 * sidecar: its length (fstat) first, then its checksum (fileChecksum).
 * Unsealed when description has no checksum, with nothing read.  why as
 * for checkPair. */
PairCheck checkCsvAgainst(int csvFd, const DataSetDescription &description, std::string &why);

/* Checks the CSV file open at csvFd against the sidecar open at sidecarFd
 * (both read with pread; the offsets stay).  why gets a short reason for
 * Mismatch and Unreadable ("its length is 120 bytes, the sidecar says
 * 118"). */
PairCheck checkPair(int csvFd, int sidecarFd, std::string &why);

}  // namespace orvhost

#endif
