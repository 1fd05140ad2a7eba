// Shared pieces of the input tests: the worked example files, the settings of
// the window's defaults, a recorder of the messages shown and a checker of
// what a successful read guarantees.
#pragma once

#include <gtest/gtest.h>

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "input/check_report.h"
#include "input/message_sink.h"
#include "input/model_state.h"

namespace tarvek::testing {

inline const std::string example_genotypes =
    "Example data: 2 loci, 3 populations\n"
    "[loci]=2\n"
    "[populations]=3\n"
    "[pop]=1\n"
    "1 20 3 10 6 4\n"
    "2 20 2 12 8\n"
    "[pop]=2\n"
    "1 18 3 5 9 4\n"
    "2 18 2 9 9\n"
    "[pop]=3\n"
    "1 22 3 2 10 10\n"
    "2 22 2 15 7\n";

inline const std::string example_factors =
    "[temperature]= 12.5 14.0 9.8\n"
    "[altitude]= 200 1500 850\n";

// The report's heading, and its settings lines for the default settings.
inline const std::string report_heading =
    "Summary of parameters and input files.\r\n"
    "Please check that all is correct while calculation is starting...\r\n"
    "\r\n";

inline const std::string default_settings_lines =
    "Burn in: 50000\r\n"
    "Thining interval: 20\r\n"
    "Sample size: 10000\r\n"
    "Resulting total number of iterations: 250000\r\n"
    "Nb of pilot runs: 10\r\n"
    "Length of each pilot run: 5000\r\n"
    "\r\n";

// The model of the window's default settings: two factors with the interaction.
inline ModelState default_state() {
    ModelState s;
    s.nb_factors = 2;
    s.inter_requested = true;
    return s;
}

// The window's default settings as the check report shows them: sample size
// 10000, interval 20, burn-in 50000, 10 pilot runs of 5000, RJ on.
inline ReportSettings default_report_settings() {
    return {10000, 20, 50000, 250000, 10, 5000, true};
}

// Records every message it is shown; says stop once it has been asked
// `asks_before_stop` times (never when negative).
struct RecordedMessages : MessageSink {
    std::vector<std::string> texts;
    int64_t asks_before_stop = -1;
    void show_message(const std::string& text) override { texts.push_back(text); }
    bool stop_requested() override {
        if (asks_before_stop < 0) return false;
        return asks_before_stop-- == 0;
    }
};

// Text read as from a pipe: the stream cannot seek, so its size is unknown.
class PipeBuffer : public std::streambuf {
  public:
    explicit PipeBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  private:
    std::string text_;
};

struct PipeStream : std::istream {
    PipeBuffer buffer;
    explicit PipeStream(std::string text) : std::istream(nullptr), buffer(std::move(text)) {
        rdbuf(&buffer);
    }
};

// `text` with each LF replaced by `line_end`.
inline std::string with_line_ends(const std::string& text, const std::string& line_end) {
    std::string out;
    for (char c : text) out += c == '\n' ? line_end : std::string(1, c);
    return out;
}

// What the rest of the program relies on after a successful read.
inline void expect_consistent(const ModelState& s) {
    ASSERT_EQ(s.pop_data.size(), static_cast<size_t>(s.nb_pop));
    ASSERT_EQ(s.allele_freq.size(), static_cast<size_t>(s.nb_locus));
    EXPECT_EQ(s.theta.size(), s.pop_data.size());
    EXPECT_EQ(s.mu.size(), s.pop_data.size());
    EXPECT_EQ(s.acc_theta.size(), s.pop_data.size());
    EXPECT_EQ(s.alpha.size(), static_cast<size_t>(s.nb_factors + 1));
    EXPECT_EQ(s.alpha_included.size(), static_cast<size_t>(s.nb_factors + 1));
    EXPECT_EQ(s.mean_alpha.size(), static_cast<size_t>(s.nb_factors + 1));
    EXPECT_EQ(s.var_alpha.size(), static_cast<size_t>(s.nb_factors + 1));
    EXPECT_EQ(s.acc_alpha.size(), static_cast<size_t>(s.nb_factors));
    for (const FreqLocus& f : s.allele_freq) {
        EXPECT_GE(f.nb_alleles, 1);
        EXPECT_EQ(f.allele.size(), static_cast<size_t>(f.nb_alleles));
    }
    for (const PopData& pop : s.pop_data) {
        EXPECT_EQ(pop.factor.size(), static_cast<size_t>(s.nb_factors));
        ASSERT_EQ(pop.allele_total.size(), static_cast<size_t>(s.nb_locus));
        ASSERT_EQ(s.count_offset.size(), static_cast<size_t>(s.nb_locus) + 1);
        EXPECT_EQ(pop.allele_count.size(), static_cast<size_t>(s.count_offset.back()));
        for (int32_t l = 0; l < s.nb_locus; ++l) {
            EXPECT_EQ(s.count_offset[l + 1] - s.count_offset[l], s.allele_freq[l].nb_alleles);
            EXPECT_GE(pop.allele_total[l], 0);
        }
        for (int32_t c : pop.allele_count) EXPECT_GE(c, 0);
    }
}

}  // namespace tarvek::testing
