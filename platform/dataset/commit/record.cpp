/*
 * record.cpp - the bytes and names of commit records
 * (platform/dataset/commit/record.h).
 *
 * A record is a sequence of NUL-terminated fields: "orvcommit/2", the id,
 * "primary" or "secondary", the device and inode of its directory, the
 * primary's directory ("" in the primary), the count of secondaries and
 * each, the count of files and per file its final, temporary and backup
 * names and the device, inode, owner, length and checksum of the new file and of
 * the earlier version (length -1: none); last the checksum of all the bytes
 * before it.
 */
#include "platform/dataset/commit/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>
#include <xxhash.h>

#include <cctype>
#include <charconv>

#include "platform/dataset/commit/locks.h"
#include "host/host_records.h"
#include "platform/dataset/libraries.h"
#include "platform/dataset/pair_check.h"
#include "platform/regular_file.h"

namespace orvhost {

namespace {

// The first field of every record; parseRecord refuses any text whose first field differs.
constexpr std::string_view kMagic = "orvcommit/2";
// A record's name is this prefix, the 12-character id and a 5-character state suffix: for id
// "ABCDEFabcdef" in state Done, ".orvcommit-ABCDEFabcdef.done", 28 characters, the length
// parseRecordName demands.
constexpr std::string_view kRecordPrefix = ".orvcommit-";
// Takes the place of kTemporaryMark in a backup's name; the six characters after it stay those of
// the temporary file.
constexpr std::string_view kBackupMark = ".orvbak-";
// The length of the ids newCommitId makes; parseRecord and parseRecordName refuse any other.
constexpr size_t kIdLength = 12;

// The cast keeps bytes above 127 from reaching isalnum as negative values.
bool isIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

/* "member.csv" or "member.meta.json" in any case, member a data set name. */
bool isDataSetFileName(std::string_view name)
{
    // At most one suffix can match, since ".meta.json" does not end in ".csv"; the strict size
    // test keeps the member name non-empty.
    for (std::string_view suffix : {std::string_view(".csv"), std::string_view(".meta.json")})
        if (name.size() > suffix.size() && ::strncasecmp(name.end() - suffix.size(), suffix.data(), suffix.size()) == 0)
            return isValidName(name.substr(0, name.size() - suffix.size()), ORV_DS_MEMBER_LENGTH);
    return false;
}

/* ".<final><mark>XXXXXX". */
bool isMarkedName(std::string_view name, std::string_view final, std::string_view mark)
{
    // For final "a.csv" the name is '.', "a.csv", the mark and six letters or digits, so its
    // length is exactly 1 + 5 + mark length + 6.
    return name.size() == 1 + final.size() + mark.size() + 6 && name[0] == '.' &&
           name.substr(1, final.size()) == final && name.substr(1 + final.size(), mark.size()) == mark &&
           std::all_of(name.end() - 6, name.end(), isIdChar);
}

// Reads NUL-terminated fields in order; at_ is the offset just past the last field read, and bytes
// after the last NUL are never returned as a field.
class Fields {
public:
    explicit Fields(std::string_view text) : text_(text) {}
    bool next(std::string_view &field)
    {
        const size_t end = text_.find('\0', at_);
        if (end == std::string_view::npos) return false;
        field = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    template <typename Number>
    bool number(Number &value)
    {
        std::string_view field;
        if (!next(field)) return false;
        // The whole field must parse, so "12x", an empty field or a sign that the type cannot hold
        // fails.
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        return error == std::errc() && end == field.data() + field.size();
    }
    bool identity(FileIdentity &identity)
    {
        std::string_view sum;
        // An empty checksum is accepted only with a negative length, mirroring addIdentity, which
        // writes "" for a file that does not exist.
        return number(identity.device) && number(identity.inode) && number(identity.owner) && number(identity.bytes) && next(sum) &&
               (sum.empty() ? identity.bytes < 0 : parseChecksumText(sum, identity.checksum));
    }
    size_t at() const { return at_; }

private:
    std::string_view text_;
    size_t at_ = 0;
};

void add(std::string &text, std::string_view field) { (text += field) += '\0'; }

void addIdentity(std::string &text, const FileIdentity &identity)
{
    add(text, std::to_string(identity.device));
    add(text, std::to_string(identity.inode));
    add(text, std::to_string(identity.owner));
    add(text, std::to_string(identity.bytes));
    add(text, identity.exists() ? checksumText(identity.checksum) : "");
}

}  // namespace

bool identifyAt(int directoryFd, const std::string &name, bool checksum, FileIdentity &identity)
{
    // Reset first so that every false return leaves an identity without a file (bytes -1).
    identity = FileIdentity{};
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps a FIFO from blocking the open;
    // S_ISREG below then refuses anything but a regular file.
    const OwnedFd fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    int64_t bytes = 0;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    bytes = info.st_size;
    if (checksum && !fileChecksum(fd.get(), identity.checksum, bytes)) return false;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.bytes = bytes;
    identity.owner = info.st_uid;
    return true;
}

std::string recordText(const CommitRecord &record)
{
    std::string text;
    add(text, kMagic);
    add(text, record.id);
    add(text, record.primary ? "primary" : "secondary");
    add(text, std::to_string(record.directoryDevice));
    add(text, std::to_string(record.directoryInode));
    add(text, record.primaryDirectory);
    add(text, std::to_string(record.secondaries.size()));
    for (const std::string &secondary : record.secondaries) add(text, secondary);
    add(text, std::to_string(record.entries.size()));
    for (const CommitEntry &entry : record.entries) {
        add(text, entry.final);
        add(text, entry.temporary);
        add(text, entry.backup);
        addIdentity(text, entry.made);
        addIdentity(text, entry.earlier);
    }
    // The last field sums every byte before it, NULs included; parseRecord recomputes it over the
    // same span.
    add(text, checksumText(XXH3_64bits(text.data(), text.size())));
    return text;
}

bool parseRecord(std::string_view text, CommitRecord &record)
{
    // Cleared first so no field of an earlier record survives; on a false return the record may
    // still be partly filled.
    record = CommitRecord{};
    Fields fields(text);
    std::string_view field;
    size_t count = 0;
    if (!fields.next(field) || field != kMagic || !fields.next(field) || field.size() != kIdLength ||
        !std::all_of(field.begin(), field.end(), isIdChar))
        return false;
    record.id = field;
    if (!fields.next(field) || (field != "primary" && field != "secondary")) return false;
    record.primary = field == "primary";
    if (!fields.number(record.directoryDevice) || !fields.number(record.directoryInode) || !fields.next(field))
        return false;
    record.primaryDirectory = field;
    // A primary must have an empty primary directory and a secondary a non-empty one.
    if (record.primary != record.primaryDirectory.empty() || !fields.number(count)) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!fields.next(field) || field.empty()) return false;
        record.secondaries.emplace_back(field);
    }
    if (!fields.number(count)) return false;
    for (size_t i = 0; i < count; ++i) {
        CommitEntry entry;
        std::string_view final, temporary, backup;
        if (!fields.next(final) || !fields.next(temporary) || !fields.next(backup) || !fields.identity(entry.made) ||
            !fields.identity(entry.earlier))
            return false;
        /* Only the names a commit writes, in this directory. */
        if (!isDataSetFileName(final) || !isMarkedName(temporary, final, kTemporaryMark) ||
            (backup.empty() ? entry.earlier.exists()
                            : !isMarkedName(backup, final, kBackupMark) || backup.substr(backup.size() - 6) != temporary.substr(temporary.size() - 6)))
            return false;
        entry.final = final;
        entry.temporary = temporary;
        entry.backup = backup;
        record.entries.push_back(std::move(entry));
    }
    // The offset where the trailing checksum field begins, which is the end of the summed body.
    const size_t body = fields.at();
    uint64_t sum = 0;
    // The checksum field must end exactly at the end of the text, so trailing bytes or a missing
    // final NUL reject the record.
    return fields.next(field) && parseChecksumText(field, sum) && fields.at() == text.size() &&
           sum == XXH3_64bits(text.data(), body);
}

// Indexed by int(RecordState), so the order must follow the enum; each suffix is 5 characters
// long.
constexpr std::string_view kStates[] = {".open", ".done", ".back", ".part"}; /* ORDER RecordState */

std::string recordName(const std::string &id, RecordState state)
{
    return std::string(kRecordPrefix) + id + std::string(kStates[int(state)]);
}

bool parseRecordName(std::string_view name, std::string &id, RecordState &state)
{
    // 5 is the length of each state suffix in kStates.
    if (name.size() != kRecordPrefix.size() + kIdLength + 5 || !name.starts_with(kRecordPrefix)) return false;
    id = name.substr(kRecordPrefix.size(), kIdLength);
    const auto found = std::find(std::begin(kStates), std::end(kStates), name.substr(name.size() - 5));
    // state means something only when the result is true, that is, when the suffix was found.
    state = RecordState(found - std::begin(kStates));
    return found != std::end(kStates) && std::all_of(id.begin(), id.end(), isIdChar);
}

bool isSidecarName(const std::string &name)
{
    // 10 is the length of ".meta.json"; the comparison ignores case, so "A.META.JSON" counts.
    return name.size() > 10 && ::strncasecmp(name.c_str() + name.size() - 10, ".meta.json", 10) == 0;
}

// "a.meta.json" and "a.csv" both give "a"; a name without '.' is returned whole.
std::string stemOf(const std::string &name) { return name.substr(0, name.find('.')); }

bool isTemporaryName(std::string_view name)
{
    // The final name lies between the leading character and the last mark; mark < 2 would leave it
    // empty.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark < 2) return false;
    const std::string_view final = name.substr(1, mark - 1);
    // writeRecord makes ".orvcommit-ID" plus the mark and six characters, so final is
    // "orvcommit-ID"; adding '.' and ".part" lets parseRecordName check the id.
    if (final.starts_with(kRecordPrefix.substr(1))) {
        std::string id;
        RecordState state;
        return isMarkedName(name, final, kTemporaryMark) &&
               parseRecordName(std::string(".") + std::string(final) + ".part", id, state);
    }
    return isDataSetFileName(final) && isMarkedName(name, final, kTemporaryMark);
}

std::string backupNameOf(const std::string &temporary)
{
    // The temporary must contain kTemporaryMark; the mark is replaced by kBackupMark and the
    // characters after it are kept, so the backup shares the temporary's six-character tail.
    const size_t mark = temporary.rfind(kTemporaryMark);
    return temporary.substr(0, mark) + std::string(kBackupMark) + temporary.substr(mark + sizeof kTemporaryMark - 1);
}

}  // namespace orvhost
