// A temporary folder with a factor file and a main results file of a small
// run: 3 populations, 2 factors and their interaction.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tarvek::testing {

// Fixture that gives each test its own folder and removes it afterwards. SetUp writes the factor
// file but only sets the path in results_, so a test can begin without a results file and must
// write one, usually from rows(), before reading it.
class PlotFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests running in parallel processes out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvek_plot_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        factors_ = path("factors.txt");
        // The run uses two factors, so rain is a spare third key; the plot input tests rely on it
        // being there.
        std::ofstream(factors_) << "[temperature]= 1 2 3\n[altitude]= 5 1 4\n[rain]= 1 1 2\n";
        results_ = path("run.fst");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // `rows` rows cycling through the models 2, 4, 5 and 1.
    static std::string rows(int count) {
        std::string text;
        // The four fields after the model number are coefficients, written as 0 when the model
        // lacks the term: the second is 0 in model 1, the third is set in models 4 and 5, the last
        // in model 5.
        const int models[] = {2, 4, 5, 1};
        for (int i = 0; i < count; ++i) {
            const int m = models[i % 4];
            // A repeatable variation from 0 to 10/110, about 0.091, without a random source. For i
            // = 1, 37 % 11 is 4, so wobble is 0.036364 and the row begins "20  0.236364
            // -500.036364".
            const double wobble = (i * 37 % 11) / 110.0;
            text += std::to_string(10 * (i + 1)) + "  " + std::to_string(0.2 + wobble) + " " +
                    std::to_string(-500 - wobble) + " 0.1 " + std::to_string(0.2 + wobble / 10) +
                    " 0.3 " + std::to_string(m) + " " + std::to_string(-2 + wobble) + " " +
                    (m == 1 ? "0" : std::to_string(0.8 + wobble)) + " " +
                    (m >= 4 ? std::to_string(wobble) : "0") + " " +
                    (m == 5 ? std::to_string(-wobble) : "0") + "\r\n";
        }
        return text;
    }

    std::filesystem::path dir_;
    std::string factors_;
    std::string results_;
};

}  // namespace tarvek::testing
