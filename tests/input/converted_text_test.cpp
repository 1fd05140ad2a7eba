#include "input/converted_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/factor_file.h"
#include "input/factor_names.h"
#include "input_fixture.h"

namespace tarvek {
namespace {

// The factor file written for a table of these column names reads back with
// exactly these names, in this order, and their values: short names, names
// with digits, blanks, brackets, "=" or "%" included.
TEST(ConvertedText, FactorKeysReadBackAsTheColumnNames) {
    const std::vector<std::vector<std::string>> tables = {
        {"x", "y"},
        {"temp", "x", "rainfall"},
        {"lat", "lon", "z"},
        {"1", "22", "333"},
        {"mean temp", " padded ", "tab\tinside"},
        {"[bracketed]", "a]b", "c[d", "e=f"},
        {"100%", "%41", "line\nbreak", "é"},
        {"", "x"},
    };
    for (const std::vector<std::string>& names : tables) {
        ConvertedData data;
        data.populations.resize(3);
        data.factors.names = names;
        for (size_t k = 0; k < names.size(); ++k) {
            data.factors.values.push_back({1.0 + double(k), 2.5, -3e-7 * double(k + 1)});
        }
        std::stringstream text;
        write_factor_text(text, data);

        std::istringstream keys(text.str());
        std::vector<std::string> expected = names;
        if (expected[0].empty()) expected[0] = "factor1";
        EXPECT_EQ(read_factor_names(keys), expected) << text.str();

        // The run's own reader takes every column, in order.
        ModelState state = testing::default_state();
        state.nb_pop = 3;
        state.nb_factors = static_cast<int32_t>(names.size());
        state.pop_data.assign(3, PopData{});
        for (PopData& p : state.pop_data) p.factor.assign(names.size(), 0.0);
        testing::RecordedMessages messages;
        std::istringstream factors(text.str());
        std::vector<int32_t> key_lines;
        ASSERT_TRUE(read_factor_file(state, factors, "f.txt", key_lines, messages))
            << text.str() << (messages.texts.empty() ? "" : messages.texts[0]);
        for (size_t k = 0; k < names.size(); ++k) {
            for (size_t j = 0; j < 3; ++j) {
                EXPECT_EQ(state.pop_data[j].factor[k], data.factors.values[k][j]) << text.str();
            }
        }
    }
}

}  // namespace
}  // namespace tarvek
