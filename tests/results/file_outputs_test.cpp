/*
 * Checks how a folder, a prefix and a kind of result become a file on disk. result_path joins the
 * text, and FileOutputs is taken through a whole life: open, write a row, end_rows, write on
 * through stream, close_all, remove. Refusals arrive as CouldNotOpenFile, whose path and reason
 * are compared as exact text. The tests that create files use folders of their own under the test
 * temp folder and clear them before and after, so leftovers of an aborted run cannot change a
 * result.
 */
#include "results/file_outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/could_not_open.h"
#include "support/files.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// The second case pins that no separator is added: "/data" and "run1" give "/datarun1.fst", so a
// caller who means a folder must end it with a slash.
TEST(ResultFiles, PathsJoinFolderPrefixAndSuffix) {
    EXPECT_EQ(result_path("/data/", "run1", ResultFile::main_results), "/data/run1.fst");
    EXPECT_EQ(result_path("/data", "run1", ResultFile::main_results), "/datarun1.fst");
    EXPECT_EQ(result_path("", "lake", ResultFile::check_report), "lake_Verif.txt");
    EXPECT_EQ(result_path("", "lake", ResultFile::acceptance_rates), "lake_AccRte.txt");
    EXPECT_EQ(result_path("", "lake", ResultFile::pilot_report), "lake_prop.txt");
    EXPECT_EQ(result_path("", "lake", ResultFile::allele_frequencies), "lake.frq");
    EXPECT_EQ(result_path("", "lake", ResultFile::run_record), "lake_run.txt");
}

TEST(FileOutputs, RowsReachTheFileAsTheyAreHandedOnAndOldFilesAreReplaced) {
    const fs::path dir = fs::path(::testing::TempDir()) / "file_outputs_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    FileOutputs outputs(dir.string() + "/", "out");
    const fs::path main = dir / "out.fst";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // it is looked for. It is longer than the two new rows together, so an open that did not
    // truncate would leave its tail behind them.
    std::ofstream(main, std::ios::binary) << "an old, longer file\r\n";
    EXPECT_TRUE(outputs.exists(ResultFile::main_results));
    EXPECT_FALSE(outputs.exists(ResultFile::allele_frequencies));

    EXPECT_FALSE(outputs.created(ResultFile::main_results)) << "an older file is not this run's";
    std::ostream& out = outputs.open(ResultFile::main_results);
    EXPECT_TRUE(outputs.is_open(ResultFile::main_results));
    EXPECT_TRUE(outputs.created(ResultFile::main_results));
    out << "1 2\r\n";
    // The stream is still open here and read_file goes to the file itself, so end_rows must have
    // pushed the row out of any buffer.
    outputs.end_rows(ResultFile::main_results);
    EXPECT_EQ(read_file(main), "1 2\r\n") << "a reader of the growing file sees the row";
    outputs.stream(ResultFile::main_results) << "3 4\r\n";
    close_all(outputs);
    EXPECT_FALSE(outputs.is_open(ResultFile::main_results));
    EXPECT_EQ(read_file(main), "1 2\r\n3 4\r\n");

    outputs.remove(ResultFile::main_results);
    EXPECT_FALSE(fs::exists(main));
    fs::remove_all(dir);
}

TEST(FileOutputs, AFileThatCannotBeCreatedNamesItsPathAndReason) {
    FileOutputs outputs("/nonexistent-dir/", "x");
    try {
        outputs.open(ResultFile::pilot_report);
        FAIL() << "no exception";
    } catch (const CouldNotOpenFile& e) {
        EXPECT_STREQ(e.what(), "Could not open file");
        EXPECT_EQ(e.path, "/nonexistent-dir/x_prop.txt");
        EXPECT_EQ(e.reason, "No such file or directory");
    }
    // A failed open must not leave the stream counted as open.
    EXPECT_FALSE(outputs.is_open(ResultFile::pilot_report));
}

// The files are named folder + prefix + suffix with nothing between, so the
// folder checked is the one the joined name puts the main results file in.
TEST(FileOutputs, TheFolderCheckedIsTheOneThatHoldsTheFiles) {
    const fs::path dir = fs::path(::testing::TempDir()) / "file_outputs_folder_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "results");
    std::ofstream(dir / "afile") << "not a folder\n";
    const std::string d = dir.string();
    struct Case {
        std::string outdir, prefix;
        const char* reason;  // of the refusal; null when the files may be written
    };
    const Case cases[] = {
        {d + "/results/", "output", nullptr},
        {d + "/results/run", "output", nullptr},  // writes results/runoutput.fst
        {d + "/afile", "x", nullptr},             // writes afilex.fst beside afile
        {d + "/missing/", "output", "No such file or directory"},
        {d + "/results/", "missing/output", "No such file or directory"},
        {d + "/afile/", "x", "Not a directory"},
        {d + "/results/run/", "output", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outdir + " + " + c.prefix);
        FileOutputs outputs(c.outdir, c.prefix);
        try {
            outputs.check_folder();
            EXPECT_EQ(c.reason, nullptr) << "not refused";
        } catch (const CouldNotOpenFile& e) {
            // A null reason has to end the test here, as the comparison below would use it as
            // text.
            ASSERT_NE(c.reason, nullptr) << "refused: " << e.reason;
            EXPECT_EQ(e.path, c.outdir + c.prefix + ".fst");
            EXPECT_EQ(e.reason, c.reason);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvek
