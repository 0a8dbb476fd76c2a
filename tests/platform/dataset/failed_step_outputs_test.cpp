/*
 * failed_step_outputs_test.cpp - a step that fails leaves its outputs as
 * they were: when the disk fills at any point of writing two outputs (the
 * rows during the step, the rest of the rows, a sidecar), and when a
 * service is handed a handle that is not an input data set (the error
 * line, and the step's return code raised to 8).  Commits stopped at each
 * change, two runs in one library at each change of a commit, an undo
 * stopped part way, and commit records planted or damaged.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dataset/commit/locks.h"
#include "platform/dataset/commit/put_in_place.h"
#include "platform/dataset/commit/record.h"
#include "platform/dataset/data_set_status.h"
#include "platform/dataset/data_set_store.h"
#include "platform/dataset/file_writes.h"
#include "platform/step.h"
#include "tests/platform/dataset/dataset_test_support.h"

namespace {

using namespace host_routines;
using orvtest::leftovers;
using orvtest::readFile;
using orvtest::writeFile;

class FailedStepOutputs : public orvtest::DataSetTest {
protected:
    void TearDown() override
    {
        orvhost::setDiskSpaceForTests(-1);
        DataSetTest::TearDown();
    }
};

/* Bytes of the commit records in the directory `measured` when the first
 * change is made (their files begin ".commit-"). */
std::string measured;
int64_t recordBytes = 0;
int measureRecords(int change)
{
    if (change == 1)
        for (const auto &file : std::filesystem::directory_iterator(measured))
            if (file.path().filename().string().rfind(".orvcommit-", 0) == 0) recordBytes += int64_t(file.file_size());
    return 0;
}

/* Rows of T.FIRST: enough for the writer to write out during the step. */
constexpr int kFirstRows = 150000;

/* Writes member with `rows` rows of one variable x, marked to be put in
 * place at the end of the step, as the job language's OUT= data sets. */
void writeOutput(const char *member, int rows)
{
    std::string error;
    DATA_SET_HANDLE *output =
        orvhost::openDataSet("T", member, orvhost::DataSetMode::Output, error);
    orvhost::Host::current().dataSets().commitAtStepEnd(output);
    void *binding = nullptr;
    xvputi(output, 1, 32, &binding);
    double x = 0;
    VARIABLE_DESCRIPTOR descriptor;
    xvnamei(&descriptor);
    descriptor.name[0] = 'x';
    descriptor.nameLength = 1;
    xvputd(binding, &descriptor, 0, &x, 8, 0, 0);
    xvpute(binding);
    for (int i = 0; i < rows; ++i) {
        x = 1000000 + i;
        xyvput(binding, 0, output->row);
        output->write(output);
    }
}

void writeTwoOutputs()
{
    writeOutput("first", kFirstRows);
    writeOutput("second", 3);
    xexit(0, 0);
}

TEST_F(FailedStepOutputs, AFullDiskLeavesEveryOutputAsItWas)
{
    const char *earlier = "x\n1\n";
    const char *earlierSidecar = R"({"variables": [{"name": "x", "type": "numeric"}]})";
    auto writeEarlier = [&] {
        for (const char *member : {"first", "second"}) {
            writeFile(path(std::string(member) + ".csv"), earlier);
            writeFile(path(std::string(member) + ".meta.json"), earlierSidecar);
        }
    };
    auto bytesOf = [&](const char *file) { return int64_t(std::filesystem::file_size(path(file))); };

    /* A disk with room: the sizes of the files the step writes. */
    writeEarlier();
    measured = dir_;
    recordBytes = 0;
    orvhost::setCommitHookForTests(measureRecords);
    ASSERT_EQ(host_->runStep(writeTwoOutputs), 0) << takeLog();
    orvhost::setCommitHookForTests(nullptr);
    ASSERT_GT(recordBytes, 0);
    const int64_t firstCsv = bytesOf("first.csv"), firstSidecar = bytesOf("first.meta.json");
    const int64_t secondCsv = bytesOf("second.csv"), secondSidecar = bytesOf("second.meta.json");
    const std::string firstRows = readFile(path("first.csv"));
    const std::string secondRows = readFile(path("second.csv"));
    ASSERT_GT(firstCsv, int64_t{1} << 20);
    takeLog();

    const int64_t all = firstCsv + firstSidecar + secondCsv + secondSidecar + recordBytes;
    struct Case {
        const char *id;
        int64_t room;
    };
    const Case cases[] = {
        {"no room at all", 0},
        {"full during the step", 1000},
        {"full while the rows are written out", firstCsv - 1},
        {"full in the first sidecar", firstCsv + 1},
        {"full in the second data set", firstCsv + firstSidecar + secondCsv - 1},
        {"full in the last sidecar", all - recordBytes - 1},
        {"full in the commit record", all - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        writeEarlier();
        orvhost::setDiskSpaceForTests(c.room);
        EXPECT_EQ(host_->runStep(writeTwoOutputs), orvhost::kDataSetErrorReturnCode);
        orvhost::setDiskSpaceForTests(-1);
        const std::string log = takeLog();
        EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
        for (const char *member : {"first", "second"}) {
            EXPECT_EQ(readFile(path(std::string(member) + ".csv")), earlier) << member;
            EXPECT_EQ(readFile(path(std::string(member) + ".meta.json")), earlierSidecar) << member;
        }
        /* No temporary file is left behind. */
        EXPECT_EQ(leftovers(dir_), "");
    }

    /* Exactly enough room. */
    writeEarlier();
    orvhost::setDiskSpaceForTests(all);
    EXPECT_EQ(host_->runStep(writeTwoOutputs), 0);
    EXPECT_EQ(readFile(path("first.csv")), firstRows);
    EXPECT_EQ(readFile(path("second.csv")), secondRows);
}

TEST_F(FailedStepOutputs, ABadHandleForTheNextByGroupFailsTheStep)
{
    int stranger[16] = {};
    EXPECT_EQ(xbynext(stranger), 0); /* ends the caller's group loop */
    EXPECT_EQ(xbynext(nullptr), 0);
    EXPECT_EQ(takeLog(),
              "ERROR: The BY-group service was given a handle that is not an open input data "
              "set.\n"
              "ERROR: The BY-group service was given a handle that is not an open input data "
              "set.\n");
    EXPECT_EQ(host_->dataSets().endStep(0), orvhost::kDataSetErrorReturnCode);
    EXPECT_EQ(host_->dataSets().endStep(0), 0); /* the next step starts clean */

    /* A step that also skipped a BY group, whose code keeps outputs, puts
     * none in place either. */
    EXPECT_EQ(host_->runStep([] {
        writeOutput("first", 3);
        int other[16] = {};
        xbynext(other);
        xexit(108, 0);
    }),
              108);
    takeLog();
    EXPECT_FALSE(std::filesystem::exists(path("first.csv")));
}

}  // namespace


namespace commit_windows {

/* The change at which the hook stops or fails the commit, and how. */
int stopAt = 0;
int stopSignal = 0;
int stopHook(int change)
{
    if (change != stopAt) return 0;
    if (stopSignal != 0) ::raise(stopSignal);
    return stopSignal == 0 ? EIO : 0;
}

/* Two versions of a data set of one variable, each sealed: its sidecar has
 * the length and XXH3 checksum of its CSV file (from xxhsum -H3).  A CSV
 * file of one beside the sidecar of the other is read as data only when
 * the seal is not checked. */
const char *const kOld[] = {"x\n1\n", R"({"csvBytes": 4, "csvXxh3": "4ad2d3210388f2ce", "variables": [{"name": "x", "type": "numeric"}]})"};
const char *const kNew[] = {"x\n2\n", R"({"csvBytes": 4, "csvXxh3": "e80c275fd6b757a0", "variables": [{"name": "x", "type": "numeric"}]})"};

/* Runs body in a child process as user uid (with group gid as its only
 * group) and returns what body returns, or a failure text. */
std::string asUser(uid_t uid, gid_t gid, const std::function<std::string()> &body)
{
    int seen[2];
    if (::pipe(seen) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(seen[0]);
        const std::string text = ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 ? body()
                                                                                                   : "cannot become the user";
        ::_exit(::write(seen[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    ::close(seen[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(seen[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    ::close(seen[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

/* Puts finals in place from held temporaries of version (CSV file,
 * sidecar) in a child process killed before change; true when it was
 * killed. */
bool commitKilledAt(const std::vector<std::string> &finals, const char *const version[], int change)
{
    std::vector<orvhost::CommitFile> files;
    std::vector<int> held(finals.size());
    for (size_t i = 0; i < finals.size(); ++i) {
        std::string temporary;
        ::close(orvhost::makeHeldTemporary(finals[i], temporary, &held[i]));
        writeFile(temporary, version[finals[i].ends_with(".csv") ? 0 : 1]);
        files.push_back({temporary, finals[i]});
    }
    stopAt = change;
    stopSignal = SIGKILL;
    const pid_t child = ::fork();
    if (child == 0) {
        orvhost::setCommitHookForTests(stopHook);
        orvhost::RepairNotes notes;
        std::string error;
        ::_exit(orvhost::putFilesInPlace(files, error, &notes, {}) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : held) ::close(fd);
    return WIFSIGNALED(status);
}

}  // namespace commit_windows

/* Two data sets, each a CSV file and a sealed sidecar, put in place by one
 * commit that is stopped or fails before each of its changes in turn:
 * killed (SIGKILL, undone or finished by the next run in a library),
 * terminated (SIGTERM, held until the commit is over) or a failed change
 * (undone at once).  The next run reads B, then A: as is; from a third
 * working directory with the libraries named relative to it; after the
 * libraries were moved; in a hard-link snapshot of the library and then in
 * the library itself; as a user who can only read the library (who repairs
 * nothing, and reads a data set only when it is whole); or as a member of
 * the library's group, who writes B first.  Afterwards no data set is read
 * mixed, both are wholly old or wholly new once a run that may write has
 * been, and nothing of the commit is left in the directories. */
TEST_F(FailedStepOutputs, AStoppedCommitLeavesEveryOutputOldOrEveryOneNew)
{
    using namespace commit_windows;
    enum class Then { Read, FromThirdDirectory, AfterMove, Snapshot, ReadOnlyUser, GroupMember };
    struct Case {
        const char *id;
        int signal; /* 0: the change fails */
        bool twoDirectories, earlier;
        Then then = Then::Read;
    };
    const Case cases[] = {
        {"killed, one directory", SIGKILL, false, true},
        {"killed, two directories", SIGKILL, true, true},
        {"killed, no earlier versions", SIGKILL, true, false},
        {"terminated, two directories", SIGTERM, true, true},
        {"failed change, two directories", 0, true, true},
        {"failed change, no earlier versions", 0, false, false},
        {"killed, two directories, read from a third", SIGKILL, true, true, Then::FromThirdDirectory},
        {"killed, two directories, both moved", SIGKILL, true, true, Then::AfterMove},
        {"killed, one directory, a snapshot read first", SIGKILL, false, true, Then::Snapshot},
        {"killed, two directories, read by a user who can only read", SIGKILL, true, true, Then::ReadOnlyUser},
        {"killed, one directory, a group member writes", SIGKILL, false, true, Then::GroupMember},
    };
    const std::string top = dir_ + "-runs";
    const std::string home = std::filesystem::current_path();
    for (const Case &c : cases) {
        if ((c.then == Then::ReadOnlyUser || c.then == Then::GroupMember) && ::geteuid() != 0)
            GTEST_SKIP() << "only root can run as other users";
        std::filesystem::remove_all(top);
        std::filesystem::create_directories(top + "/lib/t");
        std::filesystem::create_directories(top + "/lib/u");
        std::filesystem::create_directories(top + "/third");
        /* The commit names its directories relative to the working directory. */
        ASSERT_EQ(::chdir(top.c_str()), 0);
        const std::string dirs[] = {"lib/t", c.twoDirectories ? "lib/u" : "lib/t"};
        const int linksAndRenames = (c.earlier ? 4 : 0) + 4;
        bool completed = false;
        for (stopAt = 1; !completed; ++stopAt) {
            SCOPED_TRACE(std::string(c.id) + ", stopped before change " + std::to_string(stopAt));
            ASSERT_EQ(::chdir(top.c_str()), 0);
            for (const char *sub : {"lib-moved", "snap"}) std::filesystem::remove_all(sub);
            std::filesystem::create_directories("lib/t");
            std::filesystem::create_directories("lib/u");
            std::vector<orvhost::CommitFile> files;
            int held[4];
            for (int set = 0; set < 2; ++set)
                for (int kind = 0; kind < 2; ++kind) {
                    std::string name = std::string(1, "ab"[set]) + (kind == 0 ? ".csv" : ".meta.json");
                    std::string final = dirs[set] + "/" + name;
                    if (c.earlier) writeFile(final, kOld[kind]);
                    else std::filesystem::remove(final);
                    /* Held as the writer of an output holds them. */
                    std::string temporary;
                    int fd = orvhost::makeHeldTemporary(final, temporary, &held[files.size()]);
                    ASSERT_GE(fd, 0);
                    ::close(fd);
                    writeFile(temporary, kNew[kind]);
                    files.push_back({temporary, final});
                }
            stopSignal = c.signal;
            orvhost::RepairNotes notes;
            std::string error;
            if (c.signal == 0) {
                orvhost::setCommitHookForTests(stopHook);
                completed = orvhost::putFilesInPlace(files, error, &notes, {});
                orvhost::setCommitHookForTests(nullptr);
                /* A failed removal of the primary record undoes the commit too. */
                EXPECT_EQ(completed, stopAt > linksAndRenames + 1) << error;
            } else {
                const pid_t child = ::fork();
                if (child == 0) {
                    orvhost::setCommitHookForTests(stopHook);
                    ::_exit(orvhost::putFilesInPlace(files, error, &notes, {}) ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                completed = WIFEXITED(status);
                EXPECT_TRUE(completed || (WIFSIGNALED(status) && WTERMSIG(status) == c.signal));
            }
            for (int fd : held) ::close(fd);
            const bool wholeNew = c.signal == SIGTERM || (c.signal == 0 ? completed : stopAt > linksAndRenames + 1);

            /* Where the next run finds the libraries, and how it reads them. */
            std::string t = top + "/lib/t", u = top + "/lib/u", ran = top;
            if (c.then == Then::FromThirdDirectory) {
                ran = top + "/third";
                t = "../lib/t";
                u = "../lib/u";
            } else if (c.then == Then::AfterMove) {
                std::filesystem::rename("lib", "lib-moved");
                t = top + "/lib-moved/t";
                u = top + "/lib-moved/u";
            } else if (c.then == Then::Snapshot) {
                ASSERT_EQ(std::system(("cp -al " + top + "/lib " + top + "/snap").c_str()), 0);
            }
            ASSERT_EQ(::chdir(ran.c_str()), 0);
            auto readBThenA = [&](const std::string &tDir, const std::string &uDir) {
                std::string seen, why;
                EXPECT_TRUE(host_->dataSets().libraries().assign("T", tDir, why)) << why;
                EXPECT_TRUE(host_->dataSets().libraries().assign("U", c.twoDirectories ? uDir : tDir, why)) << why;
                for (const char *member : {"b", "a"}) {
                    int status = 0;
                    DATA_SET_HANDLE *input = open(member, ORV_DS_OPEN_INPUT, &status, member[0] == 'b' ? "U" : "T");
                    std::string rows;
                    while (input != nullptr && input->read(input) == 0) rows += std::to_string(int(*reinterpret_cast<double *>(input->row))) + " ";
                    seen += std::string(member) + (input != nullptr ? " read: " + rows : " not read") + "\n";
                    if (input != nullptr) xoclose(input);
                }
                return seen;
            };
            std::string log;
            if (c.then == Then::Snapshot) {
                readBThenA(top + "/snap/t", top + "/snap/u");
                takeLog();
                for (const char *name : {"a.csv", "a.meta.json", "b.csv", "b.meta.json"}) {
                    const int kind = std::string(name).ends_with(".csv") ? 0 : 1;
                    EXPECT_EQ(readFile(top + "/snap/t/" + name), wholeNew ? kNew[kind] : c.earlier ? kOld[kind] : "") << name;
                }
                EXPECT_EQ(leftovers(top + "/snap/t"), "");
            }
            if (c.then == Then::ReadOnlyUser) {
                ASSERT_EQ(std::system(("chmod -R a+rX " + top).c_str()), 0);
                /* What each data set is on disk: "1" or "2" when its files are
                 * of one version, else it must not be read. */
                auto onDisk = [&](const std::string &dir, const char *member) {
                    const std::string csv = readFile(dir + "/" + member + ".csv"), sidecar = readFile(dir + "/" + member + ".meta.json");
                    for (int version = 0; version < 2; ++version)
                        if (csv == (version == 0 ? kOld : kNew)[0] && sidecar == (version == 0 ? kOld : kNew)[1])
                            return std::string(member) + " read: " + "12"[version] + " \n";
                    return std::string(member) + " not read\n";
                };
                const std::string expected = onDisk(c.twoDirectories ? u : t, "b") + onDisk(t, "a");
                const std::string seen = asUser(65534, 65534, [&] { return readBThenA(t, u); });
                /* It repairs nothing and reads only whole data sets. */
                EXPECT_EQ(seen, expected);
            }
            if (c.then == Then::GroupMember) {
                /* The library is the group's (2775); the stopped commit was
                 * another member's (root here); member 65534 writes B. */
                ASSERT_EQ(std::system(("chgrp -R 65534 " + top + "/lib && chmod -R g+rwX " + top + "/lib && chmod g+s " + t).c_str()), 0);
                const std::string seen = asUser(65534, 65534, [&] {
                    std::string why;
                    host_->dataSets().libraries().assign("T", t, why);
                    const int code = host_->runStep([] {
                        writeOutput("b", 2);
                        xexit(0, 0);
                    });
                    return std::to_string(code) + "\n" + takeLog();
                });
                EXPECT_EQ(seen.substr(0, 2), "0\n") << seen;
                EXPECT_EQ(seen.find("left in place"), std::string::npos) << seen;
            }
            const std::string seen = readBThenA(t, u);
            log = takeLog();
            /* The whole commit is undone by the first reader, from whichever
             * of its directories. */
            const std::string uShown = c.twoDirectories ? u : t;
            const int renamed = std::clamp(stopAt - 1 - (c.earlier ? 4 : 0), 0, 4);
            const std::string finals[] = {t + "/a.csv", t + "/a.meta.json", uShown + "/b.csv", uShown + "/b.meta.json"};
            std::string undone;
            for (int i = 0; i < renamed; ++i) undone += (undone.empty() ? "" : ", ") + finals[i];
            std::string warnings;
            for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
                if (log.compare(at, 8, "WARNING:") == 0) warnings += log.substr(at, end + 1 - at);
            if (c.then != Then::ReadOnlyUser && c.then != Then::GroupMember && c.then != Then::Snapshot) {
                EXPECT_EQ(warnings, c.signal != SIGKILL || wholeNew || undone.empty() ? ""
                                    : c.earlier ? "WARNING: A run stopped while putting data sets in place; the earlier versions of " + undone + " were restored.\n"
                                                : "WARNING: A run stopped while putting data sets in place; the files it had made, " + undone + ", were removed.\n");
            }
            if (c.then != Then::GroupMember) {
                EXPECT_EQ(seen, wholeNew ? "b read: 2 \na read: 2 \n" : c.earlier ? "b read: 1 \na read: 1 \n" : "b not read\na not read\n");
            }
            for (const orvhost::CommitFile &file : files) {
                const int kind = file.final.ends_with(".csv") ? 0 : 1;
                const std::string final = (c.then == Then::AfterMove ? top + "/lib-moved/" + file.final.substr(4) : top + "/" + file.final);
                if (c.then == Then::GroupMember && file.final.find("/b.") != std::string::npos) continue;
                if (wholeNew) EXPECT_EQ(readFile(final), kNew[kind]) << final;
                else if (c.earlier) EXPECT_EQ(readFile(final), kOld[kind]) << final;
                else EXPECT_FALSE(std::filesystem::exists(final)) << final;
            }
            for (const std::string &dir : {t, u}) EXPECT_EQ(leftovers(dir), "") << dir;
            ASSERT_LT(stopAt, 40);
        }
    }
    ASSERT_EQ(::chdir(home.c_str()), 0);
    std::string why;
    host_->dataSets().libraries().assign("T", dir_, why);
    std::filesystem::remove_all(top);
}

namespace two_runs {

using orvtest::readFile;

/* Rows of x that the step of writeVersion writes into T.A and T.B, and
 * the pipes through which a commit (or the step, at change 0) waits: it
 * writes a byte to `paused` and reads one from `resume`. */
int versionRows = 0;
int pauseAt = -1;
int paused[2], resume[2];

int pauseHook(int change)
{
    if (change == pauseAt) {
        char byte = 0;
        if (::write(paused[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 1) return EIO;
    }
    return 0;
}

void writeVersion()
{
    writeOutput("a", versionRows);
    writeOutput("b", versionRows);
    if (pauseAt == 0) pauseHook(0);
    xexit(0, 0);
}

/* The rows of the data set member in dir when its CSV file and sidecar
 * are of one version (the sidecar's size of the CSV file is the file's),
 * else -1. */
int versionOf(const std::string &dir, const std::string &member)
{
    const std::string csv = readFile(dir + "/" + member + ".csv"), sidecar = readFile(dir + "/" + member + ".meta.json");
    const size_t bytes = sidecar.find("\"csvBytes\": ");
    if (bytes == std::string::npos || std::stoul(sidecar.substr(bytes + 12)) != csv.size()) return -1;
    return int(std::count(csv.begin(), csv.end(), '\n')) - 1;
}

/* The pipe through which a run tells that it waits for a lock. */
int waiting[2];
void waitHook()
{
    char byte = 0;
    if (::write(waiting[1], &byte, 1) != 1) ::_exit(99);
}

/* Waits until the process child ends (its exit status) or waits for a lock
 * (-1). */
int endedOrWaiting(pid_t child)
{
    for (int tries = 0; tries < 20000; ++tries) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        char byte = 0;
        if (::read(waiting[0], &byte, 1) == 1) return -1;
        ::usleep(500);
    }
    return -2;
}

int exitStatus(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace two_runs

/* A run puts T.A and T.B in place (3 rows each, over 1 row) and is paused
 * before each change of its commit in turn (0: before the commit, in its
 * step), while a second run writes them (5 rows), reads T.A, or, having
 * begun its step before, commits them after the first was killed there.
 * The second run waits for the first (its wait is seen through the lock's
 * test hook, without sleeps).  Every data set ends as one version: the
 * later commit's whole, the reader gets the paused commit's version, and a
 * killed run's files are gone after the next commit. */
TEST_F(FailedStepOutputs, TwoRunsInOneLibraryEachSeeOneVersion)
{
    using namespace two_runs;
    enum class Second { Writer, Reader, WriterAfterKill };
    struct Case {
        const char *id;
        Second second;
        int firstChange;
    };
    const Case cases[] = {
        {"a second writer", Second::Writer, 0},
        {"a reader", Second::Reader, 1},
        {"a writer whose commit follows the first's kill", Second::WriterAfterKill, 0},
    };
    constexpr int kChanges = 14; /* 4 links, 4 renames, done, 4 backups and the record removed */
    for (const Case &c : cases)
        for (pauseAt = c.firstChange; pauseAt <= kChanges; ++pauseAt) {
            SCOPED_TRACE(std::string(c.id) + ", paused before change " + std::to_string(pauseAt));
            versionRows = 1;
            ASSERT_EQ(host_->runStep(writeVersion), 0);
            takeLog();
            ASSERT_EQ(::pipe(paused), 0);
            ASSERT_EQ(::pipe(resume), 0);
            ASSERT_EQ(::pipe2(waiting, O_NONBLOCK), 0);
            char byte = 0;
            const int pausedAt = pauseAt;
            /* The writer after a kill began its step (and opened its
             * outputs) before the first run's commit. */
            pid_t second = -1;
            versionRows = 5;
            if (c.second == Second::WriterAfterKill) {
                pauseAt = 0;
                second = ::fork();
                if (second == 0) ::_exit(host_->runStep(writeVersion));
                ASSERT_EQ(::read(paused[0], &byte, 1), 1);
                pauseAt = pausedAt;
            }
            versionRows = 3;
            const pid_t first = ::fork();
            if (first == 0) {
                orvhost::setCommitHookForTests(pauseHook);
                ::_exit(host_->runStep(writeVersion));
            }
            ASSERT_EQ(::read(paused[0], &byte, 1), 1);
            pauseAt = -1;
            versionRows = 5;
            if (c.second == Second::WriterAfterKill) {
                ::kill(first, SIGKILL);
                EXPECT_EQ(exitStatus(first), 128 + SIGKILL);
                EXPECT_EQ(::write(resume[1], &byte, 1), 1);
                EXPECT_EQ(exitStatus(second), 0);
            } else {
                second = ::fork();
                if (second == 0) {
                    orvhost::setLockWaitForTests(-1, waitHook);
                    if (c.second == Second::Writer) ::_exit(host_->runStep(writeVersion));
                    DATA_SET_HANDLE *input = open("a");
                    int rows = 0;
                    while (input != nullptr && input->read(input) == 0) ++rows;
                    ::_exit(input != nullptr ? rows : 100);
                }
                const int early = endedOrWaiting(second);
                ASSERT_NE(early, -2);
                EXPECT_EQ(::write(resume[1], &byte, 1), 1);
                EXPECT_EQ(exitStatus(first), 0);
                EXPECT_EQ(early < 0 ? exitStatus(second) : early, c.second == Second::Writer ? 0 : 3);
            }
            for (int fd : {paused[0], paused[1], resume[0], resume[1], waiting[0], waiting[1]}) ::close(fd);
            pauseAt = pausedAt;
            /* A later reader finds the same. */
            if (DATA_SET_HANDLE *input = open("b")) xoclose(input);
            /* Paused in its step, the first run commits last. */
            const int expected = c.second == Second::Reader || (c.second == Second::Writer && pausedAt == 0) ? 3 : 5;
            EXPECT_EQ(versionOf(dir_, "a"), expected);
            EXPECT_EQ(versionOf(dir_, "b"), expected);
            EXPECT_EQ(takeLog().find("left in place"), std::string::npos);
            EXPECT_EQ(leftovers(dir_), "");
        }
}


/* Records a run did not write, or cannot act on, planted in T: each is left
 * where it is with a warning from a run that may write to T, and none keeps
 * the owner from reading or writing T.A, which is whole.  No file outside T
 * changes, nor any file in T but T.A's when it is written: not the user's
 * own files that look like a run's (".sales.csv.backup",
 * ".d.meta.json.241231"), nor another user's temporary file; this run's own
 * temporary that no writer holds is removed.  The reader of a library it can
 * only read is user 65534, who repairs nothing and says nothing of the
 * records.  Rows that give files to user 65534 need root: without it the
 * test is skipped there. */
TEST_F(FailedStepOutputs, PlantedAndDamagedRecordsAreLeftWhereTheyAre)
{
    using commit_windows::asUser;
    using commit_windows::kOld;
    const std::string sib = dir_ + "-sib";
    std::filesystem::create_directory(sib);
    const int directory = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    struct stat info {};
    ASSERT_EQ(::fstat(directory, &info), 0);
    /* A whole record of id, naming entry; the primary. */
    auto record = [&](const std::string &id, orvhost::CommitEntry entry) {
        orvhost::CommitRecord fields;
        fields.id = id;
        fields.primary = true;
        fields.directoryDevice = info.st_dev;
        fields.directoryInode = info.st_ino;
        fields.entries.push_back(std::move(entry));
        return orvhost::recordText(fields);
    };
    /* T.A's CSV file as a record's new file, with an earlier version kept
     * under the backup name (or claimed, without the file). */
    auto claimA = [&](const std::string &final, const std::string &temporary, const std::string &backup) {
        orvhost::CommitEntry entry{final, temporary, backup, {}, {}};
        orvhost::identifyAt(directory, "a.csv", true, entry.made);
        if (!backup.empty()) entry.earlier = entry.made;
        return entry;
    };
    const std::string whole = "it is not a whole commit record; remove it when no run is writing to the library";
    auto writeDataSets = [&] {
        for (const char *member : {"a", "c"})
            for (const auto &kind : {0, 1})
                writeFile(path(member + std::string(kind == 0 ? ".csv" : ".meta.json")), kOld[kind]);
    };
    writeDataSets();
    struct Case {
        const char *id;
        std::function<std::string()> text; /* of the record, made when its row runs; "->": a symbolic link to a record in sib */
        std::string reason;
        bool otherUser = false, readOnly = false;
        bool undoing = false; /* renamed ".back" when it is found */
    };
    const std::string tmp = ".a.csv.orvtmp-Tmp001", bak = ".a.csv.orvbak-Tmp001";
    const Case cases[] = {
        {"empty", [] { return std::string(); }, whole},
        {"cut short by two bytes", [&] {
             const std::string text = record("PLANTED00001", claimA("a.csv", tmp, bak));
             return text.substr(0, text.size() - 2);
         },
         whole},
        {"random bytes", [] { return std::string("\x93\x00\x17orvhost\xff\x00\x00end", 15); }, whole},
        {"a path through ..", [&] { return record("PLANTED00003", claimA("../" + std::filesystem::path(sib).filename().string() + "/x.csv", tmp, "")); }, whole},
        {"an absolute path elsewhere", [&] { return record("PLANTED00004", claimA(sib + "/x.csv", tmp, "")); }, whole},
        {"a file of another form", [&] { return record("PLANTED00005", claimA("notes.txt", ".notes.txt.orvtmp-Tmp001", "")); }, whole},
        {"a backup of another name", [&] { return record("PLANTED00006", claimA("a.csv", tmp, ".sales.csv.backup")); }, whole},
        {"a symbolic link", [] { return std::string("->"); }, "it is not a regular file"},
        {"its backup removed", [&] { return record("PLANTED00008", claimA("a.csv", tmp, bak)); },
         "the earlier version of " + dir_ + "/a.csv that it keeps is missing or changed", false, false, true},
        /* Rows with a user of their own last: they need root. */
        {"another user's, claiming T.A", [&] { return record("PLANTED00009", claimA("a.csv", tmp, "")); }, "it names new files that are not of its owner", true},
        {"in a library its reader can only read", [&] { return record("PLANTED00010", claimA("a.csv", tmp, "")); },
         "it names new files that are not of its owner", true, true},
    };
    /* What a reader of T.A, then of T.C, sees. */
    auto readAThenC = [&] {
        int status = 0;
        DATA_SET_HANDLE *input = open("a", ORV_DS_OPEN_INPUT, &status);
        std::string seen = input != nullptr ? "T.A read\n" : "T.A not read: " + std::to_string(status) + "\n";
        if (input != nullptr) xoclose(input);
        seen += takeLog();
        input = open("c");
        int rows = 0;
        while (input != nullptr && input->read(input) == 0) ++rows;
        if (input != nullptr) xoclose(input);
        return seen + "T.C rows: " + std::to_string(rows) + "\n" + takeLog();
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        if (c.otherUser && ::geteuid() != 0) GTEST_SKIP() << "only root can give files to user 65534";
        const std::string planted = dir_ + "/.orvcommit-PLANTED" + (row < 10 ? "0000" : "000") + std::to_string(row) + ".open";
        ++row;
        writeDataSets();
        for (const char *own : {"notes.txt", ".sales.csv.backup", ".d.meta.json.241231"}) writeFile(path(own), "kept\n");
        writeFile(path(".c.csv.orvtmp-Other1"), "another user's\n");
        ASSERT_EQ(::chown(path(".c.csv.orvtmp-Other1").c_str(), 65534, 65534) == 0 || ::geteuid() != 0, true);
        writeFile(path(".c.csv.orvtmp-Dead01"), "this user's, held by no one\n");
        writeFile(sib + "/x.csv", "x\n7\n");
        const std::string text = c.text();
        if (text == "->") {
            writeFile(sib + "/record", record("PLANTEDSYMBL", claimA("a.csv", tmp, "")));
            std::filesystem::create_symlink(sib + "/record", planted);
        } else {
            writeFile(planted, text);
        }
        if (c.otherUser) {
            ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(dir_.c_str(), c.readOnly ? 0755 : 01777), 0);
        std::map<std::string, std::string> before;
        for (const std::string &dir : {dir_, sib})
            for (const auto &file : std::filesystem::directory_iterator(dir))
                if (!file.is_symlink() && file.path().filename() != ".c.csv.orvtmp-Dead01" && file.path() != planted)
                    before[file.path()] = readFile(file.path());

        const std::string back = planted.substr(0, planted.size() - 5) + ".back";
        const std::string warning = "WARNING: The commit record " + (c.undoing ? back : planted) + " is left in place: " + c.reason + ".\n";
        /* Only a run that may write to the library speaks of its records. */
        if (c.readOnly) {
            EXPECT_EQ(asUser(65534, 65534, readAThenC), "T.A read\nT.C rows: 1\n");
        } else {
            EXPECT_EQ(readAThenC(), "T.A read\n" + warning + "T.C rows: 1\n");
        }
        EXPECT_EQ(host_->runStep([] {
            writeOutput("a", 2);
            xexit(0, 0);
        }),
                  0);
        const std::string log = takeLog();
        EXPECT_EQ(log, (c.readOnly ? warning : "") + "NOTE: The data set T.A has 2 observations and 1 variables.\n");
        for (const auto &[file, kept] : before)
            if (!file.ends_with("/a.csv") && !file.ends_with("/a.meta.json")) {
                EXPECT_EQ(readFile(file), kept) << file;
            }
        EXPECT_EQ(readFile(path("a.csv")), "x\n1e+06\n1000001\n");
        EXPECT_FALSE(std::filesystem::exists(path(".c.csv.orvtmp-Dead01")));
        /* The record stays, by its name or, marked as being undone, by another. */
        EXPECT_TRUE(std::filesystem::is_symlink(planted) || std::filesystem::exists(planted) || std::filesystem::exists(back));
        for (const std::string &file : {planted, back, path(".c.csv.orvtmp-Other1")}) std::filesystem::remove(file);
        ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    }
    ::close(directory);
    std::filesystem::remove_all(sib);
}

/* A run killed while it undid a stopped commit (the record renamed ".back",
 * the first file restored) leaves a record the next run goes on with: both
 * data sets come back whole, and the warning names only the file that this
 * run brought back. */
TEST_F(FailedStepOutputs, AnUndoStoppedPartWayIsTakenUpByTheNextRun)
{
    using namespace commit_windows;
    std::vector<orvhost::CommitFile> files;
    std::vector<std::string> finals;
    for (const char *name : {"a.csv", "a.meta.json", "b.csv", "b.meta.json"}) {
        finals.push_back(path(name));
        writeFile(finals.back(), kOld[finals.back().ends_with(".csv") ? 0 : 1]);
    }
    ASSERT_TRUE(commitKilledAt(finals, kNew, 7)); /* after the links and two renames */
    std::string record;
    for (const auto &entry : std::filesystem::directory_iterator(dir_))
        if (entry.path().filename().string().starts_with(".orvcommit-")) record = entry.path();
    ASSERT_TRUE(record.ends_with(".open"));
    orvhost::CommitRecord fields;
    ASSERT_TRUE(orvhost::parseRecord(readFile(record), fields));
    std::filesystem::rename(record, record.substr(0, record.size() - 5) + ".back");
    std::filesystem::rename(path(fields.entries[0].backup), path(fields.entries[0].final)); /* a.csv */

    if (DATA_SET_HANDLE *input = open("a")) xoclose(input);
    EXPECT_EQ(takeLog(), "WARNING: A run stopped while putting data sets in place; the earlier versions of " + dir_ +
                             "/a.meta.json were restored.\n");
    for (const std::string &final : finals) EXPECT_EQ(readFile(final), kOld[final.ends_with(".csv") ? 0 : 1]);
    EXPECT_EQ(leftovers(dir_), "");
}

/* A user who can only read the library (65534) holds its directory's lock
 * exclusively and tries to open the writers' lock file: it cannot, and a
 * reader or a writer of T.A waits for the directory lock only as long as
 * the bound (2 s here), saying so in a NOTE, and then reads T.A whole or
 * puts it in place. */
TEST_F(FailedStepOutputs, ALockHeldByAUserWhoCanOnlyReadHoldsNoOne)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run as another user";
    enum class Then { Read, Write };
    const Then cases[] = {Then::Read, Then::Write};
    ASSERT_EQ(host_->runStep([] {
        writeOutput("a", 3);
        xexit(0, 0);
    }),
              0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    takeLog();
    orvhost::setLockWaitForTests(2000, nullptr);
    for (Then then : cases) {
        SCOPED_TRACE(then == Then::Read ? "a reader" : "a writer");
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const gid_t group = 65534;
            if (::setgroups(1, &group) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
            const int directory = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
            const bool writable = ::open(path(".orv.lock").c_str(), O_RDWR) >= 0;
            const char state = directory >= 0 && ::flock(directory, LOCK_EX) == 0 ? (writable ? 'w' : 'h') : 'n';
            if (::write(told[1], &state, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        char state = 0;
        ASSERT_EQ(::read(told[0], &state, 1), 1);
        EXPECT_EQ(state, 'h'); /* the directory held, the lock file not open to it */
        std::string seen;
        if (then == Then::Read) {
            DATA_SET_HANDLE *input = open("a");
            int rows = 0;
            while (input != nullptr && input->read(input) == 0) ++rows;
            if (input != nullptr) xoclose(input);
            seen = std::to_string(rows) + " rows\n" + takeLog();
        } else {
            const int code = host_->runStep([] {
                writeOutput("a", 3);
                xexit(0, 0);
            });
            seen = std::to_string(code) + "\n" + takeLog();
        }
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(told[0]);
        ::close(told[1]);
        const std::string note = "NOTE: Another run holds the lock of the library " + dir_ + "; this run waits for it at most 2 seconds.\n";
        EXPECT_EQ(seen, then == Then::Read ? "3 rows\n" + note : "0\n" + note + "NOTE: The data set T.A has 3 observations and 1 variables.\n");
    }
    orvhost::setLockWaitForTests(-1, nullptr);
}

/* A commit of T.A and U.B is killed before its commit point; a second
 * commit of T.A, while another run holds U's writers' lock, cannot settle
 * the first (it is left) and is killed too: two stopped commits stand in T,
 * the second over the first's new files.  The next reader settles the
 * latest first, so both data sets come back as they were before either.
 * Then a commit of both, after another killed one, settles that first. */
TEST_F(FailedStepOutputs, StackedStoppedCommitsAreUndoneLatestFirst)
{
    using namespace commit_windows;
    const char *const third[] = {"x\n3\n", R"({"csvBytes": 4, "csvXxh3": "d488e39274b8d8a9", "variables": [{"name": "x", "type": "numeric"}]})"};
    const std::string u = dir_ + "-u";
    std::filesystem::create_directory(u);
    std::string why;
    ASSERT_TRUE(host_->dataSets().libraries().assign("U", u, why)) << why;
    const std::vector<std::string> a = {path("a.csv"), path("a.meta.json")}, b = {u + "/b.csv", u + "/b.meta.json"};
    for (const std::string &final : {a[0], a[1], b[0], b[1]}) writeFile(final, kOld[final.ends_with(".csv") ? 0 : 1]);
    ASSERT_TRUE(commitKilledAt({a[0], a[1], b[0], b[1]}, kNew, 9)); /* after the links and renames */
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        orvhost::WriterLock lock;
        const int directory = ::open(u.c_str(), O_RDONLY | O_DIRECTORY);
        const char state = lock.take(directory, orvhost::Wait::None) ? 'h' : 'n';
        if (::write(told[1], &state, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(told[0], &state, 1), 1);
    ASSERT_EQ(state, 'h');
    ASSERT_TRUE(commitKilledAt(a, third, 5)); /* after its links and renames */
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(told[0]);
    ::close(told[1]);

    DATA_SET_HANDLE *input = open("a");
    ASSERT_NE(input, nullptr) << takeLog();
    ASSERT_EQ(input->read(input), 0);
    EXPECT_EQ(*reinterpret_cast<double *>(input->row), 1);
    xoclose(input);
    takeLog();
    for (const std::string &final : {a[0], a[1], b[0], b[1]}) EXPECT_EQ(readFile(final), kOld[final.ends_with(".csv") ? 0 : 1]) << final;
    EXPECT_EQ(leftovers(dir_), "");
    EXPECT_EQ(leftovers(u), "");

    /* A commit into both directories of a stopped commit holds their locks
     * itself, and settles it before its own. */
    ASSERT_TRUE(commitKilledAt({a[0], a[1], b[0], b[1]}, kNew, 9));
    std::vector<orvhost::CommitFile> files;
    std::vector<int> held(4);
    for (const std::string &final : {a[0], a[1], b[0], b[1]}) {
        std::string temporary;
        ::close(orvhost::makeHeldTemporary(final, temporary, &held[files.size()]));
        writeFile(temporary, third[final.ends_with(".csv") ? 0 : 1]);
        files.push_back({temporary, final});
    }
    orvhost::RepairNotes notes;
    ASSERT_TRUE(orvhost::putFilesInPlace(files, why, &notes, {})) << why;
    for (int fd : held) ::close(fd);
    EXPECT_TRUE(notes.left.empty()) << notes.left.front().reason;
    EXPECT_EQ(notes.restored, (std::vector<std::string>{a[0], a[1], b[0], b[1]}));
    for (const std::string &final : {a[0], a[1], b[0], b[1]}) EXPECT_EQ(readFile(final), third[final.ends_with(".csv") ? 0 : 1]) << final;
    EXPECT_EQ(leftovers(dir_), "");
    std::filesystem::remove_all(u);
}
