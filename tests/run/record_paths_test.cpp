/*
 * Checks how the file names in a run record become usable from another working folder. Each case
 * fills a RunSettings with the names as recorded, gives resolve_record_paths the place the record
 * was read from, and compares the names it rewrote in place.
 */
#include "run/record_paths.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

// Relative names of a record are taken in the folder its run was started in,
// wherever the record is read; absolute ones stay.
TEST(RecordPaths, RelativeNamesAreTakenInTheFolderOfTheRun) {
    struct Case {
        const char* name;
        // When this is empty, the folder can only be inferred: the outdir and record name are
        // taken off the end of the record's path. From /data/lakes/results/out_run.txt with outdir
        // results/ that leaves /data/lakes/. If the path does not end that way, or outdir is
        // absolute, the relative names stay as they are.
        std::string run_folder;  // the record's run-folder; empty for an older record
        std::string outdir;
        std::string record;  // where the record is read from
        std::string genotypes, factors, expected_outdir;
    };
    // An outdir is a prefix joined directly to the file name, so no slash is added: root folder,
    // "res" and "out_run.txt" give /resout_run.txt.
    const Case cases[] = {
        {"run-folder, output in it", "/data/lakes", "", "/elsewhere/out_run.txt",
         "/data/lakes/alleles.txt", "/data/lakes/env/factors.txt", "/data/lakes/"},
        {"run-folder, relative output folder", "/data/lakes", "results/",
         "/data/lakes/results/out_run.txt", "/data/lakes/alleles.txt",
         "/data/lakes/env/factors.txt", "/data/lakes/results/"},
        {"run-folder at the root", "/", "res", "/resout_run.txt", "/alleles.txt",
         "/env/factors.txt", "/res"},
        {"older record beside its results", "", "", "/data/lakes/out_run.txt",
         "/data/lakes/alleles.txt", "/data/lakes/env/factors.txt", "/data/lakes/"},
        {"older record in its relative output folder", "", "results/",
         "/data/lakes/results/out_run.txt", "/data/lakes/alleles.txt",
         "/data/lakes/env/factors.txt", "/data/lakes/results/"},
        {"older record moved away from its output folder", "", "results/",
         "/data/lakes/out_run.txt", "alleles.txt", "env/factors.txt", "results/"},
        {"older record with an absolute output folder", "", "/results/", "/results/out_run.txt",
         "alleles.txt", "env/factors.txt", "/results/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSettings s;
        s.run_folder = c.run_folder;
        s.genotypes = "alleles.txt";
        s.factors = "env/factors.txt";
        s.source.popmap = "/abs/popmap.txt";
        s.outdir = c.outdir;
        // The records in the cases are named out_run.txt to agree with this; inferring a folder
        // depends on the match.
        s.out_file = "out";
        resolve_record_paths(s, c.record);
        EXPECT_EQ(s.genotypes, c.genotypes);
        EXPECT_EQ(s.factors, c.factors);
        EXPECT_EQ(s.outdir, c.expected_outdir);
        EXPECT_EQ(s.source.popmap, "/abs/popmap.txt");
        EXPECT_EQ(s.source.vcf, "") << "an empty name stays empty";
    }
}

}  // namespace
}  // namespace tarvek
