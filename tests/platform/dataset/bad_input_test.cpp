/*
 * bad_input_test.cpp - malformed data sets give a message naming the file
 * and line and a failing status, never a crash; a step that fails leaves
 * the earlier version of its output in place.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/dataset/data_set_status.h"
#include "platform/dataset/pair_check.h"
#include "platform/regular_file.h"
#include "platform/step.h"
#include "tests/platform/dataset/dataset_test_support.h"

namespace {

using namespace host_routines;
using orvtest::readFile;
using orvtest::writeFile;

// Extends the shared data-set fixture with two helpers: one drains a handle to learn its failing
// status, and one turns expected messages written with {dir} into the real library path.
class BadInput : public orvtest::DataSetTest {
protected:
    /* Reads every group of handle; the first failing status, or 0. */
    int readAll(DATA_SET_HANDLE *handle)
    {
        // xybyget is given the address of a void* that holds the handle, so the handle is copied
        // into a local first.
        void *ref = handle;
        // The loop moves to each BY group while xbynext returns a positive value. The cap of 100
        // groups keeps a handle that never stops reporting groups from hanging the test, since no
        // case has more than a few rows.
        for (int groups = 0; groups < 100 && xbynext(handle) > 0; ++groups) {
            int status;
            // Within a group, a zero status means keep reading. A positive status leaves this loop
            // and moves on to the next group, and a negative one is returned at once.
            while ((status = xybyget(&ref)) == 0) {
            }
            if (status < 0) return status;
        }
        /* A failed data set stays failed. */
        int status = xybyget(&ref);
        // A positive end-of-data status counts as success and becomes 0.
        return status < 0 ? status : 0;
    }

    std::string withDir(std::string text) const
    {
        // 5 is the length of "{dir}". Each pass searches from the start for the first marker left,
        // so a message with two markers (the sidecar-names-other-columns case) gets both replaced.
        for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_);
        return text;
    }
};

// Each case writes a fresh x.csv (and a sidecar when one is given), opens it as T.X or under
// another libref, reads it with the case's BY list, and compares the statuses, the whole log and,
// for some cases, the verdict of checkPair. A final check opens a data set with no file at all.
TEST_F(BadInput, MalformedFilesFailWithFileAndLine)
{
    // Gives g and x numeric types with no csvBytes or csvXxh3 fields, so it describes any
    // two-column CSV whatever its bytes. Several cases use it to move a fault from the open to the
    // read.
    constexpr const char *kNumberSidecar =
        R"({"variables": [{"name": "g", "type": "numeric"}, {"name": "x", "type": "numeric"}]})";
    /* Sealing "g,x\n1,2\n": 8 bytes, their XXH3 worked out with xxhsum -H3. */
    constexpr const char *kSealedSidecar =
        R"({"csvBytes": 8, "csvXxh3": "d76e7175e10aab3a",)"
        R"( "variables": [{"name": "g", "type": "numeric"}, {"name": "x", "type": "numeric"}]})";
    /* The 10 bytes "g,x\n1,abc\n" sealed (xxhsum -H3), with x numeric. */
    constexpr const char *kSealedTextSidecar =
        R"({"csvBytes": 10, "csvXxh3": "f84c53ca7accd37b",)"
        R"( "variables": [{"name": "g", "type": "numeric"}, {"name": "x", "type": "numeric"}]})";
    /* The advice that ends every message of a pair that does not match. */
#define EDITED_BY_HAND \
    ". If you edited the CSV file by hand, remove the fields \"csvBytes\" and \"csvXxh3\" from " \
    "the sidecar to read it as it is.\n"
    // A case with a nonzero openStatus expects the open itself to fail and keeps readStatus at 0,
    // because nothing is read. An empty message expects an empty log.
    struct Case {
        const char *id;
        const char *csv;     /* written as x.csv */
        const char *sidecar; /* written as x.meta.json; null: none */
        std::vector<int> by;
        const char *libref;
        int openStatus; /* 0: opens, then reading fails */
        int readStatus;
        const char *message; /* in the log; {dir} is the library's directory */
        /* What checkPair tells of the pair ("whole", "unsealed", or
         * "mismatch: " or "unreadable: " and why); null: not asked. */
        const char *pair = nullptr;
    };
    const Case cases[] = {
        {"ragged row, inferred", "g,x\n1,2\n3\n", nullptr, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 3: the row has 1 field; the header has 2 fields.\n"},
        {"ragged row, described", "g,x\n1,2\n3,4,5\n", kNumberSidecar, {}, "T", 0,
         orvhost::kDataSetStatusReadFailed,
         "ERROR: {dir}/x.csv, line 3: the row has 3 fields; the header has 2 fields.\n"},
        {"unterminated quote", "g,x\n1,\"2\n3,4\n", nullptr, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 2: a quoted field is not closed before the end of the file.\n"},
        {"quote inside a field", "g,x\n1,2\n3,4\"\n", kNumberSidecar, {}, "T", 0,
         orvhost::kDataSetStatusReadFailed,
         "ERROR: {dir}/x.csv, line 3: a quote appears inside a field that is not quoted.\n"},
        {"text in a numeric column", "g,x\n1,2\n1,abc\n", kNumberSidecar, {}, "T", 0,
         orvhost::kDataSetStatusReadFailed,
         "ERROR: {dir}/x.csv, line 3: the value \"abc\" of the numeric variable x is not a number.\n"},
        {"unsorted BY data", "g,x\n1,1\n2,2\n2,3\n1,4\n", nullptr, {1}, "T", 0,
         orvhost::kDataSetStatusNotSorted,
         "ERROR: {dir}/x.csv, line 5: the data set T.X is not sorted by its BY variables (g): "
         "the BY values of this row come before those of line 3.\n"},
        {"unsorted DESCENDING", "g,x\nb,1\na,2\nc,3\n", nullptr, {-1}, "T", 0,
         orvhost::kDataSetStatusNotSorted,
         "ERROR: {dir}/x.csv, line 4: the data set T.X is not sorted by its BY variables (g "
         "DESCENDING): the BY values of this row come before those of line 3.\n"},
        {"missing sidecar field", "g,x\n1,2\n",
         "{\n  \"variables\": [\n    {\"name\": \"g\", \"type\": \"numeric\"},\n    {\"name\": \"x\"}\n  ]\n}\n",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 4: variable 2 (\"x\") has no \"type\" field.\n"},
        {"sidecar not JSON", "g,x\n1,2\n", "{\n  \"variables\": [,\n}\n", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 2: the sidecar is not valid JSON; mend the text there.\n"},
        {"sidecar names a variable twice, in another case", "sales,x\n1,2\n",
         "{\"variables\": [\n {\"name\": \"sales\", \"type\": \"numeric\"},\n"
         " {\"name\": \"SALES\", \"type\": \"numeric\"}]}",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 3: variable 2 (\"SALES\") has the name of variable 1 "
         "(names are the same in any case); rename one.\n"},
        {"sidecar length 2^64 - 1", "g\n1\n",
         R"({"variables": [{"name": "g", "type": "numeric", "length": 18446744073709551615}]})",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: variable 1 (\"g\"): the field \"length\" is "
         "18446744073709551615, outside 0 to 9223372036854775807.\n"},
        {"sidecar observations negative", "g\n1\n",
         R"({"observations": -1, "variables": [{"name": "g", "type": "numeric"}]})", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: the data set: the field \"observations\" is -1, "
         "outside 0 to 9223372036854775807.\n"},
        {"sidecar number beyond a double", "g\n1\n",
         "{\"variables\": [\n  {\"name\": \"g\", \"type\": \"numeric\",\n   \"length\": 1e999}]}",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 3: the value of the field \"length\" cannot be read: it "
         "is out of range; write a smaller number.\n"},
        {"sidecar lines after other nested objects", "g,x\n1,2\n",
         "{\"extra\": {\"a\": {\"b\": 1},\n  \"c\": {}},\n \"variables\": [\n"
         "  {\"name\": \"g\", \"type\": \"numeric\"},\n  {\"name\": \"x\"}]}",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 5: variable 2 (\"x\") has no \"type\" field.\n"},
        {"sidecar variable not an object, named on its line", "g,x\n1,2\n",
         "{\"variables\": [\n {\"name\": \"g\", \"type\": \"numeric\"},\n 5]}", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 3: variable 2 is not an object.\n"},
        {"sidecar a list, not an object", "g\n1\n", R"([{"variables": []}])", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: the sidecar is not a JSON object.\n"},
        {"sidecar variables not a list", "g\n1\n", R"({"variables": {"name": "g"}})", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: \"variables\" is not a list.\n"},
        {"sidecar field given twice: the later counts", "g,x\n1,2\n",
         "{\"variables\": [{\"name\": \"g\", \"type\": \"numeric\"}],\n \"variables\": [\n"
         "  {\"name\": \"g\", \"type\": \"numeric\", \"type\": \"text\"}]}",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 3: variable 1 (\"g\"): the type is \"text\", not numeric or "
         "character.\n"},
        {"sidecar variables deeper down are not the list", "g,x\n1,2\n",
         "{\"extra\": {\"variables\": [{\"name\": 1}]},\n \"variables\": [{\"name\": \"g\", "
         "\"type\": \"numeric\"},\n  {\"name\": \"x\", \"type\": \"numeric\", \"length\": 8.0}]}",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 3: variable 2 (\"x\"): the field \"length\" is not a whole "
         "number.\n"},
        {"a line feed in a quoted header name", "g,\"a\nNOTE: forged\x01\"\n1,2\n", nullptr, {},
         "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 1: column 2 is named \"a\\x0ANOTE: forged\\x01\", which is "
         "not a variable name (1 to 32 letters, digits or underscores, starting with a letter "
         "or underscore).\n"},
        {"long and invalid UTF-8 values are cut and shown",
         "c\n\xC3\xA9\xFF"
         "0123456789012345678901234567890123456789012345678901234567890123456789\n",
         R"({"variables": [{"name": "c", "type": "character", "length": 4}]})", {}, "T", 0,
         orvhost::kDataSetStatusReadFailed,
         "ERROR: {dir}/x.csv, line 2: the value \"\xC3\xA9\\xFF" /* 64 bytes: 2 + 1 + 61 */
         "0123456789012345678901234567890123456789012345678901234567890...\" is longer than the 4 bytes of the character variable c.\n"},
        {"sidecar names other columns", "g,y\n1,2\n", kNumberSidecar, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 1: column 2 is \"y\" but the sidecar {dir}/x.meta.json names it \"x\".\n"},
        {"text longer than its variable", "c\nabcdef\n",
         R"({"variables": [{"name": "c", "type": "character", "length": 4}]})", {}, "T", 0,
         orvhost::kDataSetStatusReadFailed,
         "ERROR: {dir}/x.csv, line 2: the value \"abcdef\" is longer than the 4 bytes of the "
         "character variable c.\n"},
        {"column name not a name", "g,my x\n1,2\n", nullptr, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 1: column 2 is named \"my x\", which is not a variable name "
         "(1 to 32 letters, digits or underscores, starting with a letter or underscore).\n"},
        {"unknown library", "g,x\n1,2\n", nullptr, {}, "NOPE", orvhost::kDataSetStatusOpenFailed,
         0, "ERROR: The library NOPE is not assigned.\n"},
        {"empty file", "", nullptr, {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.csv, line 1: the file has no header row.\n"},
        {"sealed pair that matches", "g,x\n1,2\n", kSealedSidecar, {}, "T", 0, 0, "", "whole"},
        {"CSV of another version, of the same length, beside the sealed sidecar", "g,x\n4,5\n",
         kSealedSidecar, {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (its XXH3 checksum is c98bb4e02624a693, the sidecar says "
         "d76e7175e10aab3a)" EDITED_BY_HAND,
         "mismatch: its XXH3 checksum is c98bb4e02624a693, the sidecar says d76e7175e10aab3a"},
        {"sealed CSV with one byte changed", "g,x\n1,3\n", kSealedSidecar, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (its XXH3 checksum is d0cd29cfe902423d, the sidecar says "
         "d76e7175e10aab3a)" EDITED_BY_HAND},
        {"sealed CSV with a row added", "g,x\n1,2\n3,4\n", kSealedSidecar, {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (its length is 12 bytes, the sidecar says 8)" EDITED_BY_HAND,
         "mismatch: its length is 12 bytes, the sidecar says 8"},
        {"sealed CSV cut short", "g,x\n1,", kSealedSidecar, {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (its length is 6 bytes, the sidecar says 8)" EDITED_BY_HAND},
        {"changed CSV once both fields are removed", "g,x\n1,3\n", kNumberSidecar, {}, "T", 0, 0, "",
         "unsealed"},
        {"unsealed sidecar: csvBytes of another size only drops the count", "g,x\n1,3\n",
         R"({"observations": 5, "csvBytes": 99, "variables": [{"name": "g", "type": "numeric"},)"
         R"( {"name": "x", "type": "numeric"}]})",
         {}, "T", 0, 0, ""},
        {"sealed pair whose sidecar names other columns",
         "g,x\n1,2\n",
         R"({"csvBytes": 8, "csvXxh3": "d76e7175e10aab3a",)"
         R"( "variables": [{"name": "g", "type": "numeric"}, {"name": "y", "type": "numeric"}]})",
         {}, "T", orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (line 1: column 2 is \"x\" but the sidecar {dir}/x.meta.json "
         "names it \"y\".)" EDITED_BY_HAND},
        {"sealed pair whose sidecar gives a text column a number's type", "g,x\n1,abc\n",
         kSealedTextSidecar, {}, "T", 0, orvhost::kDataSetStatusReadFailed,
         "ERROR: The data set T.X cannot be read: its CSV file {dir}/x.csv is not the one its sidecar "
         "{dir}/x.meta.json describes (line 2: the value \"abc\" of the numeric variable x is not a "
         "number.)" EDITED_BY_HAND},
        {"sidecar checksum not 16 hexadecimal digits", "g,x\n1,2\n",
         R"({"csvXxh3": "d76e7175e10aab3", "variables": [{"name": "g", "type": "numeric"}]})", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: the data set: the field \"csvXxh3\" is not a checksum of 16 "
         "hexadecimal digits.\n",
         "unreadable: the sidecar, line 1: the data set: the field \"csvXxh3\" is not a checksum of 16 "
         "hexadecimal digits."},
        {"sidecar checksum a number", "g,x\n1,2\n",
         R"({"csvXxh3": 12, "variables": [{"name": "g", "type": "numeric"}]})", {}, "T",
         orvhost::kDataSetStatusOpenFailed, 0,
         "ERROR: {dir}/x.meta.json, line 1: the data set: the field \"csvXxh3\" is not a checksum of 16 "
         "hexadecimal digits.\n"},
    };
#undef EDITED_BY_HAND
    // Cases run in order against the same directory, so each iteration rewrites the files the case
    // depends on.
    for (const Case &c : cases) {
        // Labels any failed expectation with the case id, because one test covers all the cases.
        SCOPED_TRACE(c.id);
        // A case with no sidecar must not find the one left by an earlier case.
        // std::filesystem::remove returns false without throwing when the file is already gone.
        std::filesystem::remove(path("x.meta.json"));
        writeFile(path("x.csv"), c.csv);
        if (c.sidecar != nullptr) writeFile(path("x.meta.json"), c.sidecar);
        int status = 0;
        // status is an out-parameter. The libref "NOPE" checks an unassigned library, and the
        // other cases read from T.
        DATA_SET_HANDLE *handle = open("x", ORV_DS_OPEN_INPUT, &status, c.libref);
        EXPECT_EQ(status, c.openStatus);
        // Only a case whose open succeeded is read and closed. Failed opens expect their whole
        // story in the log.
        if (handle != nullptr) {
            // From the expected messages, {1} makes g an ascending BY variable and {-1} makes it
            // DESCENDING. An empty list is used by every case that reads without BY groups.
            ASSERT_EQ(host_->dataSets().setByList(handle, c.by, false), 0);
            EXPECT_EQ(readAll(handle), c.readStatus);
            /* xofprc does not repeat a failure that was logged already. */
            void *ref = handle;
            // Even for a failure already in the log, xofprc must hand back the status it was
            // given. The exact log comparison below shows that no second message was added.
            EXPECT_EQ(xofprc(&ref, c.readStatus, 1), c.readStatus);
            // Closing is expected to succeed even after a failed read.
            EXPECT_EQ(xoclose(handle), 0);
        }
        // takeLog is compared whole, so any extra NOTE or repeated ERROR fails the case as surely
        // as a wrong message.
        EXPECT_EQ(takeLog(), withDir(c.message));
        // Only cases with a pair string also ask checkPair, which judges the two files directly
        // through descriptors rather than through an open data set.
        if (c.pair != nullptr) {
            // Every case with a pair string has a sidecar, so both descriptors refer to real files
            // here.
            const int csvFd = ::open(path("x.csv").c_str(), O_RDONLY | O_CLOEXEC);
            const int sidecarFd = ::open(path("x.meta.json").c_str(), O_RDONLY | O_CLOEXEC);
            std::string why;
            const orvhost::PairCheck check = orvhost::checkPair(csvFd, sidecarFd, why);
            // Indexed by the enum's integer value, so this order must follow the order of
            // PairCheck's enumerators for the expected strings to match.
            const char *names[] = {"whole", "unsealed", "mismatch: ", "unreadable: "};
            // Only Mismatch and Unreadable carry a reason. For example, the row-added case yields
            // "mismatch: its length is 12 bytes, the sidecar says 8", while "whole" and "unsealed"
            // stand alone.
            const bool told = check == orvhost::PairCheck::Mismatch || check == orvhost::PairCheck::Unreadable;
            // The const char* plus std::string makes a std::string. Both branches of the
            // conditional are std::string because why is one.
            EXPECT_EQ(names[int(check)] + (told ? why : ""), c.pair);
            ::close(csvFd);
            ::close(sidecarFd);
        }
        /* A read failure fails the step; an open failure is the caller's to judge. */
        EXPECT_EQ(host_->dataSets().endStep(0),
                  c.readStatus != 0 ? orvhost::kDataSetErrorReturnCode : 0);
        // Discards whatever endStep logged, so the next case starts from an empty log.
        takeLog();
    }
    // With no libref given, the open uses the default library, which the expected message shows as
    // T (T.NOFILE).
    int status = 0;
    EXPECT_EQ(open("nofile", ORV_DS_OPEN_INPUT, &status), nullptr);
    // A data set with no CSV file fails the same way as a malformed one, and its message names the
    // path that was looked for.
    EXPECT_EQ(status, orvhost::kDataSetStatusOpenFailed);
    EXPECT_EQ(takeLog(), withDir("ERROR: The data set T.NOFILE does not exist: there is no file "
                                 "{dir}/nofile.csv.\n"));
}

/* Files of the wrong kind or size, and the pair of CSV file and sidecar
 * found by one rule whatever their case.  (Works as root: nothing here
 * depends on permissions.) */
TEST_F(BadInput, FilesAreFoundByOneRuleAndMustBeRegular)
{
    // A minimal valid sidecar, so the cases that use it fail or succeed only because of how the
    // files are named or what kind they are.
    const char *kSidecar = R"({"variables": [{"name": "g", "type": "numeric"}]})";
    struct Case {
        const char *id;
        // Each case builds its own files because the directory is emptied before every case.
        std::function<void()> make; /* makes the files of T.X */
        int openStatus;
        const char *message; /* the log after the open; {dir} is the library */
    };
    // ASSERT_EQ may only be used in a function returning void, which this lambda is. Mode 0600
    // gives the owner read and write.
    auto fifo = [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    // The expected messages fix the lookup rule. A lower-case sidecar pairs with an upper-case CSV
    // file. A NOTE names the files whenever their case differs from x.csv and x.meta.json. Two CSV
    // files that differ only in case make the open fail rather than pick one.
    const Case cases[] = {
        {"CSV file is a FIFO", [&] { fifo(path("x.csv")); },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The data file {dir}/x.csv cannot be read: it is a FIFO, not a regular file; give "
         "the path of a file.\n"},
        {"CSV file is a character device",
         [&] { std::filesystem::create_symlink("/dev/zero", path("x.csv")); },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The data file {dir}/x.csv cannot be read: it is a character device, not a "
         "regular file; give the path of a file.\n"},
        {"sidecar is a FIFO",
         [&] {
             // A regular CSV file lets the open get past the data file, so the error that follows
             // is about the sidecar.
             writeFile(path("x.csv"), "g\n1\n");
             fifo(path("x.meta.json"));
         },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The sidecar {dir}/x.meta.json cannot be read: it is a FIFO, not a regular file; "
         "give the path of a file.\n"},
        {"sidecar is a directory",
         [&] {
             // As above, the CSV file is regular, so only the sidecar being a directory can fail
             // the open.
             writeFile(path("x.csv"), "g\n1\n");
             std::filesystem::create_directory(path("x.meta.json"));
         },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The sidecar {dir}/x.meta.json cannot be read: it is a directory, not a regular "
         "file; give the path of a file.\n"},
        {"sidecar above its size limit",
         [&] {
             // The sidecar starts as valid JSON, so only its size can be the cause of the error.
             writeFile(path("x.csv"), "g\n1\n");
             writeFile(path("x.meta.json"), kSidecar);
             // Extends the file with zero bytes to one byte past the limit. The expected message
             // gives 8388609 against 8388608, so the size is rejected before any parsing of the
             // padded text.
             std::filesystem::resize_file(path("x.meta.json"), orvhost::kMaxSidecarBytes + 1);
         },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The sidecar {dir}/x.meta.json cannot be read: it has 8388609 bytes, more than "
         "the 8388608 this host reads; make it smaller.\n"},
        {"sidecar in lower case beside an upper-case CSV file is read",
         [&] {
             writeFile(path("X.CSV"), "g\n1\n");
             // "{" alone is not valid JSON, so the parse error in the expected log shows that this
             // lower-case sidecar was the one chosen for X.CSV.
             writeFile(path("x.meta.json"), "{");
         },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: {dir}/x.meta.json, line 1: the sidecar is not valid JSON; mend the text there.\n"},
        {"a pair in other cases is named",
         [&] {
             writeFile(path("X.CSV"), "g\n1\n");
             // Neither file has the canonical case, yet the open succeeds, and the NOTE reports
             // both names as they are on disk.
             writeFile(path("x.Meta.Json"), kSidecar);
         },
         0, "NOTE: The data set T.X is read from {dir}/X.CSV with the sidecar {dir}/x.Meta.Json.\n"},
        {"a CSV file in another case without a sidecar is named",
         [&] { writeFile(path("X.Csv"), "g\n1\n"); }, 0,
         "NOTE: The data set T.X is read from {dir}/X.Csv, which has no sidecar.\n"},
        {"two files that differ only in case",
         [&] {
             writeFile(path("X.csv"), "g\n1\n");
             // Two CSV candidates, X.csv and x.CSV, both match x.csv once case is ignored, which
             // the open is expected to refuse as ambiguous.
             writeFile(path("x.CSV"), "g\n2\n");
         },
         orvhost::kDataSetStatusOpenFailed,
         "ERROR: The files {dir}/X.csv and {dir}/x.CSV differ only in case, so the data set is "
         "ambiguous: rename or remove one of them (or give the name x.csv).\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // remove_all is needed because earlier cases leave FIFOs, symlinks and directories, and
        // each case must see only the files it makes.
        for (const auto &entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(entry.path());
        c.make();
        int status = 0;
        // Uses the default library, so the messages name T.X.
        DATA_SET_HANDLE *handle = open("x", ORV_DS_OPEN_INPUT, &status);
        EXPECT_EQ(status, c.openStatus);
        if (handle != nullptr) {
            EXPECT_EQ(xoclose(handle), 0);
        }
        EXPECT_EQ(takeLog(), withDir(c.message));
        // The return code is not checked here. The call closes the step so the next case starts
        // without open data sets, and the log it writes is dropped below.
        host_->dataSets().endStep(0);
        takeLog();
    }
}

/* What a step does with the output T.KEEP before it ends. */
struct StepPlan {
    const char *id;
    bool markCommit;   /* as the job language marks OUT= data sets */
    bool closeItself;  /* the procedure closes the output */
    bool repeatName;   /* defines a variable twice */
    bool readUnsorted; /* reads an input that is not sorted by its BY variable */
    int exitCode;      /* xexit's return code */
    // Equals exitCode except where the data-set layer itself found an error, as in the
    // repeated-name and unsorted-input plans, which exit with 0 yet expect
    // kDataSetErrorReturnCode.
    int stepCode;      /* what runStep returns */
    bool replaced;     /* KEEP holds the new rows afterwards */
    const char *log;   /* the log's last line */
};
// runPlannedStep takes no arguments, so the plan in force reaches it through this file-scope
// pointer, which the test sets before each runStep.
const StepPlan *plan = nullptr;

// Runs inside a step. It opens T.KEEP for output, defines one numeric variable x, writes three
// rows, and then, depending on the plan, commits, repeats the definition, reads unsorted input or
// closes the output before calling xexit with the plan's code.
void runPlannedStep()
{
    std::string error;
    DATA_SET_HANDLE *output =
        orvhost::openDataSet("T", "keep", orvhost::DataSetMode::Output, error);
    // Marked outputs are settled by the host when the step ends. The plans show such an output is
    // replaced or kept depending on the step's return code, while an unmarked output that is never
    // closed is discarded.
    if (plan->markCommit) orvhost::Host::current().dataSets().commitAtStepEnd(output);
    void *binding = nullptr;
    // binding receives what the later calls xvputd, xvpute and xyvput use to define and fill the
    // output's variables.
    xvputi(output, 1, 32, &binding);
    double x = 0;
    VARIABLE_DESCRIPTOR descriptor;
    // The descriptor is initialised first, then given the one-byte name "x". The name is not
    // NUL-terminated, and nameLength carries its size.
    xvnamei(&descriptor);
    std::memcpy(descriptor.name, "x", 1);
    descriptor.nameLength = 1;
    // Binds the variable to the local double x (8 bytes). Because the loop below changes that same
    // x, each row written takes its current value, 100, 101 and 102, which is the newer content
    // the test expects.
    xvputd(binding, &descriptor, 0, &x, 8, 0, 0);
    // A second definition of x is what the "variable defined twice" plan expects to end in an
    // error, leaving KEEP unreplaced.
    if (plan->repeatName) xvputd(binding, &descriptor, 0, &x, 8, 0, 0);
    // Ends the variable definitions. Rows are written only after this.
    xvpute(binding);
    // Three rows, which is why a replaced KEEP is reported with 3 observations and 1 variables.
    for (x = 100; x < 103; ++x) {
        // Copies the bound values into the output's row buffer, which write then stores.
        xyvput(binding, 0, output->row);
        output->write(output);
    }
    // T.UNSORTED holds g values 2 then 1, so reading it with g as an ascending BY variable finds
    // the order broken. That plan exits with 0 yet expects kDataSetErrorReturnCode and a log
    // naming return code 8.
    if (plan->readUnsorted) {
        DATA_SET_HANDLE *input = orvhost::openDataSet("T", "unsorted", orvhost::DataSetMode::Input, error);
        orvhost::Host::current().dataSets().setByList(input, {1}, false);
        // Only advancing through the groups is needed to meet the unsorted rows. Nothing is read
        // from them, and the input is left for the step's end to close.
        while (xbynext(input) > 0) {
        }
    }
    // An unmarked output closed by the procedure is replaced. One neither marked nor closed is
    // discarded with a WARNING.
    if (plan->closeItself) xoclose(output);
    xexit(plan->exitCode, 0);
}

TEST_F(BadInput, AFailedStepLeavesTheEarlierOutputInPlace)
{
    const char *earlier = "x\n1\n2\n";
    const char *newer = "x\n100\n101\n102\n";
    writeFile(path("unsorted.csv"), "g\n2\n1\n");
    // The table fixes only outcomes. Marked outputs are replaced after exit codes 0, 4, 108, 116
    // and 1008, and kept after 12, 1016 and 2000. The data-set errors of the last two plans also
    // keep the earlier file.
    const StepPlan plans[] = {
        {"marked, step ends well", true, false, false, false, 0, 0, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"marked, warnings only", true, false, false, false, 4, 4, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"marked, step fails", true, false, false, false, 12, 12, false,
         "WARNING: The data set T.KEEP was not replaced: the step ended with return code 12."},
        {"marked, a BY group skipped", true, false, false, false, 108, 108, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"marked, out of memory in a BY group", true, false, false, false, 116, 116, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"marked, the only group skipped", true, false, false, false, 1008, 1008, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"marked, out of memory before the groups", true, false, false, false, 1016, 1016, false,
         "WARNING: The data set T.KEEP was not replaced: the step ended with return code 1016."},
        {"marked, no input data set", true, false, false, false, 2000, 2000, false,
         "WARNING: The data set T.KEEP was not replaced: the step ended with return code 2000."},
        {"never closed", false, false, false, false, 0, 0, false,
         "WARNING: The data set T.KEEP was not closed by the step; its output was discarded."},
        {"closed by the procedure", false, true, false, false, 0, 0, true,
         "NOTE: The data set T.KEEP has 3 observations and 1 variables."},
        {"variable defined twice", false, true, true, false, 0,
         orvhost::kDataSetErrorReturnCode, false,
         "ERROR: The data set T.KEEP was not replaced because of the errors above."},
        {"input not sorted", true, false, false, true, 0, orvhost::kDataSetErrorReturnCode, false,
         "WARNING: The data set T.KEEP was not replaced: the step ended with return code 8."},
    };
    // Each plan starts from the earlier three-line KEEP, so the replaced check shows exactly
    // whether the step wrote over it.
    for (const StepPlan &p : plans) {
        SCOPED_TRACE(p.id);
        writeFile(path("keep.csv"), earlier);
        // Leaves keep.csv with no sidecar, so every plan starts from the same pair.
        std::filesystem::remove(path("keep.meta.json"));
        plan = &p;
        // runStep calls runPlannedStep, settles the marked and open outputs, and returns the
        // step's code.
        EXPECT_EQ(host_->runStep(runPlannedStep), p.stepCode);
        EXPECT_EQ(readFile(path("keep.csv")), p.replaced ? newer : earlier);
        std::string log = takeLog();
        // Checked first because pop_back on an empty string is undefined.
        ASSERT_FALSE(log.empty());
        // Drops the final newline, so the search below finds the break before the last line, not
        // the one after it.
        log.pop_back();
        // If the log has a single line, find_last_of returns npos and npos + 1 wraps to 0, giving
        // the whole log. The full log is printed on a mismatch.
        EXPECT_EQ(log.substr(log.find_last_of('\n') + 1), p.log) << log;
        /* No temporary file is left behind. */
        EXPECT_EQ(orvtest::leftovers(dir_), "");
        // Every handle, including an output never closed and the unsorted input left open, must be
        // closed once the step ends.
        EXPECT_EQ(host_->dataSets().openCount(), 0u);
    }
}

}  // namespace
