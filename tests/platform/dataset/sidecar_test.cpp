/*
 * sidecar_test.cpp - the sidecar writer: the text it writes for a table of
 * descriptions (written out by hand), and the reader taking every one of
 * them back.
 */
#include "platform/dataset/sidecar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Builds a Variable from its descriptive fields; the informat arguments default to an empty name
// and width 0, which the expected texts show as a variable with no "informat" key.
orvhost::Variable variable(const char *name, orvhost::VariableType type, int length, const char *label,
                           const char *format, int width, const char *informat = "", int informatWidth = 0)
{
    orvhost::Variable v;
    v.name = name;
    v.type = type;
    v.length = length;
    v.label = label;
    v.formatName = format;
    v.formatWidth = width;
    v.informatName = informat;
    v.informatWidth = informatWidth;
    return v;
}

TEST(Sidecar, WritesItsTextAndReadsItBack)
{
    using orvhost::VariableType;
    struct Case {
        const char *id;
        orvhost::DataSetDescription description;
        const char *text;
    };
    // Each description lists label, variables, observations, csvBytes and csvXxh3 in that order. A
    // count of -1 leaves its key out of the text, as the first case shows. A format is written as
    // name, width and a dot, so "DATE" with width 9 becomes "DATE9.". An empty format name is
    // written as "" whatever the width.
    const Case cases[] = {
        {"no variables, no counts", {"", {}, -1, -1, {}}, "{\n  \"label\": \"\",\n  \"variables\": []\n}\n"},
        {"counts, a text and a number with an informat",
         {"Sales",
          {variable("region", VariableType::Character, 12, "Region", "", 0),
           variable("date", VariableType::Numeric, 8, "", "DATE", 9, "YYMMDD", 10)},
          120,
          5120,
          {}},
         "{\n  \"label\": \"Sales\",\n  \"observations\": 120,\n  \"csvBytes\": 5120,\n"
         "  \"variables\": [\n"
         "    {\n      \"name\": \"region\",\n      \"type\": \"character\",\n      \"length\": 12,\n"
         "      \"label\": \"Region\",\n      \"format\": \"\"\n    },\n"
         "    {\n      \"name\": \"date\",\n      \"type\": \"numeric\",\n      \"length\": 8,\n"
         "      \"label\": \"\",\n      \"format\": \"DATE9.\",\n      \"informat\": \"YYMMDD10.\"\n    }\n"
         "  ]\n}\n"},
        {"quote, backslash, control byte and a byte that is not UTF-8 in a label",
         {"a\"b\\c\x01\xFF\xC3\xA9", {variable("x", VariableType::Numeric, 8, "\t", "", 0)}, 0, -1, {}},
         "{\n  \"label\": \"a\\\"b\\\\c\\u0001\xEF\xBF\xBD\xC3\xA9\",\n  \"observations\": 0,\n"
         "  \"variables\": [\n"
         "    {\n      \"name\": \"x\",\n      \"type\": \"numeric\",\n      \"length\": 8,\n"
         "      \"label\": \"\\t\",\n      \"format\": \"\"\n    }\n  ]\n}\n"},
        {"sealed: the checksum in 16 lower-case digits, leading zeros kept",
         {"", {variable("x", VariableType::Numeric, 8, "", "", 0)}, 1, 4, 0x00a1b2c3d4e5f607},
         "{\n  \"label\": \"\",\n  \"observations\": 1,\n  \"csvBytes\": 4,\n"
         "  \"csvXxh3\": \"00a1b2c3d4e5f607\",\n  \"variables\": [\n"
         "    {\n      \"name\": \"x\",\n      \"type\": \"numeric\",\n      \"length\": 8,\n"
         "      \"label\": \"\",\n      \"format\": \"\"\n    }\n  ]\n}\n"},
    };
    // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern names the created
    // directory that remove_all deletes at the end.
    char pattern[] = "/tmp/orv-sidecar-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // One path serves every case, so each write replaces the file the previous case left.
    const std::string path = std::string(pattern) + "/x.meta.json";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        std::string error;
        // The error text is streamed into the failure message so a refused write says why.
        ASSERT_TRUE(orvhost::writeSidecar(path, c.description, error)) << error;
        std::stringstream text;
        // Streaming the rdbuf copies the whole file, including the final newline the expected
        // texts end with.
        text << std::ifstream(path).rdbuf();
        EXPECT_EQ(text.str(), c.text);

        orvhost::DataSetDescription read;
        // readSidecar reads from an open descriptor; the path is passed alongside it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(orvhost::readSidecar(fd, path, read, error)) << error;
        ::close(fd);
        EXPECT_EQ(read.observations, c.description.observations);
        EXPECT_EQ(read.csvBytes, c.description.csvBytes);
        EXPECT_EQ(read.csvXxh3, c.description.csvXxh3);
        // ASSERT rather than EXPECT, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(read.variables.size(), c.description.variables.size());
        for (size_t i = 0; i < read.variables.size(); ++i) {
            const orvhost::Variable &got = read.variables[i], &wrote = c.description.variables[i];
            EXPECT_EQ(got.name, wrote.name);
            EXPECT_EQ(got.type, wrote.type);
            EXPECT_EQ(got.length, wrote.length);
            EXPECT_EQ(got.label, wrote.label);
            // Joining name and width into one string compares both at once, and a mismatch shows
            // them together, e.g. "DATE9" against "DATE0".
            EXPECT_EQ(got.formatName + std::to_string(got.formatWidth),
                      wrote.formatName + std::to_string(wrote.formatWidth));
            EXPECT_EQ(got.informatName + std::to_string(got.informatWidth),
                      wrote.informatName + std::to_string(wrote.informatWidth));
        }
    }
    // Removes the temporary directory and the sidecar inside it.
    std::filesystem::remove_all(pattern);
}

}  // namespace
