// A small data set (three populations, four loci, two factors) in a folder of
// its own for each test, and short run settings that read it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run/run_settings.h"

namespace tarvek::testing {

inline const char* small_genotypes_text =
    "Three populations\n[loci]=4\n[populations]=3\n"
    "[pop]=1\n1 20 3 10 6 4\n2 20 2 12 8\n3 20 2 0 20\n4 20 4 5 5 5 5\n"
    "[pop]=2\n1 18 3 5 9 4\n2 18 2 9 9\n3 18 2 3 15\n4 18 4 1 2 3 12\n"
    "[pop]=3\n1 22 3 2 10 10\n2 22 2 15 7\n3 22 2 11 11\n4 22 4 0 0 11 11\n";
inline const char* small_factors_text = "[temperature]= 12.5 14.0 9.8\n[altitude]= 200 1500 850\n";

// An empty folder named `stem` and the running test's name.
inline std::filesystem::path fresh_test_folder(const std::string& stem) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) /
        (stem + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes alleles.txt and factors.txt into `dir` and returns settings of a
// short run on them (5 rows at interval 4, burn-in 10, 2 pilot runs of 20);
// the caller names the output and derives the settings.
inline RunSettings small_run_in(const std::filesystem::path& dir) {
    std::ofstream(dir / "alleles.txt", std::ios::binary) << small_genotypes_text;
    std::ofstream(dir / "factors.txt", std::ios::binary) << small_factors_text;
    RunSettings settings;
    settings.genotypes = (dir / "alleles.txt").string();
    settings.factors = (dir / "factors.txt").string();
    settings.nr_out = 5;
    settings.interval = 4;
    settings.burnin = 10;
    settings.nb_pilot = 2;
    settings.pilot_length = 20;
    return settings;
}

}  // namespace tarvek::testing
