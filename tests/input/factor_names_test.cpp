#include "input/factor_names.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarvek {
namespace {

TEST(FactorNames, NameOfAKey) {
    struct Case {
        std::string key;
        std::string name;
    };
    const Case cases[] = {
        {"[temperature]", "temperature"},
        {"[T1]", "T1"},
        {"Factors of the survey\n[altitude]", "altitude"},  // text before the key's line
        {"[mean [annual] rain]", "annual] rain"},           // from the last "["
        {"[ pH ]", "pH"},
        {"rain]", "rain"},  // no "[": the text before "]"
        {"ab[]", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(factor_name_of_key(c.key), c.name) << c.key;
}

TEST(FactorNames, KeysFollowTheFactorFileRules) {
    // "[T]" is too short, "[rain] " ends with a blank: neither names a factor;
    // the values after a factor key never hold a key.
    std::istringstream in(
        "[temperature]= 12.5 14.0 9.8\r\n[T]= 1 2 3\n[rain] = 4 5 6\n[altitude]= 200 1500 850\n");
    const std::vector<std::string> expected{"temperature", "altitude"};
    EXPECT_EQ(read_factor_names(in), expected);
}

TEST(FactorNames, MissingFileOrDirectory) {
    std::vector<std::string> names;
    std::string problem;
    EXPECT_FALSE(read_factor_names("/nonexistent/factors.txt", names, problem));
    EXPECT_NE(problem.find("/nonexistent/factors.txt"), std::string::npos) << problem;
    EXPECT_FALSE(read_factor_names(".", names, problem));
    EXPECT_NE(problem.find("directory"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tarvek
