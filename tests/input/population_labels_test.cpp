/*
 * Writes small label files to the temporary folder and reads them back through
 * read_population_labels, checking the labels of those it takes and the message for those it
 * refuses. One table covers both forms, a plain list of one label per line and a map whose first
 * row names its columns. A single path serves the whole table: it is rewritten for each case and
 * removed before the last check, which needs the file to be gone.
 */
#include "input/population_labels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tarvek {
namespace {

TEST(PopulationLabels, MapsAndListsReadAndRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> labels;  // when read
        std::string problem;              // else: what the message holds
    };
    const Case cases[] = {
        {"list", "creek\nlagoon\r\n  estuary mouth \n\n", {"creek", "lagoon", "estuary mouth"}, ""},
        {"map",
         "population\tlabel\tsamples\tcalls\r\n1\tnorth\t2\t0.8\r\n2\tsouth\t4\t1\r\n",
         {"north", "south"},
         ""},
        {"map without more columns", "population\tlabel\n1\ta b\n2\tc\n", {"a b", "c"}, ""},
        {"empty", "", {}, ""},
        {"map out of order", "population\tlabel\n2\tnorth\n", {}, "line 2: expected population 1"},
        {"map without tab", "population\tlabel\n1 north\n", {}, "line 2: expected population 1"},
        {"gap", "a\n\nb\n", {}, "line 3: a label after a blank line"},
        {"binary", std::string("a\n\0b\n", 5), {}, "line 2"},
    };
    // The process id keeps test programs that run at the same time from writing to one another's
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tarvek_labels_" + std::to_string(::getpid()) + ".txt");
    for (const Case& c : cases) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // it is read; binary mode keeps the CR LF ends and the NUL byte as written.
        std::ofstream(file, std::ios::binary) << c.text;
        std::vector<std::string> labels;
        std::string problem;
        const bool read = read_population_labels(file.string(), labels, problem);
        EXPECT_EQ(read, c.problem.empty()) << c.name << ": " << problem;
        if (read) {
            EXPECT_EQ(labels, c.labels) << c.name;
        } else {
            EXPECT_NE(problem.find(file.string()), std::string::npos) << c.name << ": " << problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
    std::filesystem::remove(file);
    std::vector<std::string> labels;
    std::string problem;
    EXPECT_FALSE(read_population_labels(file.string(), labels, problem));
    EXPECT_NE(problem.find("Could not open"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tarvek
