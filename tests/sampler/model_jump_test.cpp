/*
 * Checks how models are numbered and how a single jump between them behaves. One test passes
 * inclusion flags straight to model_number. The other builds a small state, brings model_index and
 * mu into line with its flags, forces the generator's next words and runs jump_model once, so that
 * each case follows a known path. The number of words taken then tells an abandoned jump, a death
 * and a birth apart.
 */
#include "sampler/model_jump.h"

#include <gtest/gtest.h>

#include "sampler/regression_update.h"
#include "support/state_builder.h"

namespace tarvek {
namespace {

TEST(ModelNumber, NumbersEveryCombinationOfFlags) {
    struct Case {
        std::vector<int32_t> included;
        int32_t inter;
        int32_t expected;
    };
    // Without the interaction the number is 1 plus 2^k for each included factor k, counted from 0:
    // {1, 0, 1} gives 1 + 1 + 4 = 6. With two factors, the interaction is accepted only beside
    // both of them, as model 5; the other combinations give 0.
    const Case cases[] = {
        {{}, 0, 1},
        {{0, 0}, 0, 1},
        {{1, 0}, 0, 2},
        {{0, 1}, 0, 3},
        {{1, 1}, 0, 4},
        {{1, 1}, 1, 5},
        {{1, 0}, 1, 0},
        {{0, 1}, 1, 0},
        {{0, 0}, 1, 0},
        {{1, 0, 1}, 0, 6},
        {std::vector<int32_t>(30, 1), 0, 1 << 30},  // the most factors a model number holds
    };
    for (const Case& c : cases) {
        ModelState s;
        s.nb_factors = static_cast<int32_t>(c.included.size());
        s.alpha_included = c.included;
        s.alpha_included.push_back(0);
        s.inter_included = c.inter;
        EXPECT_EQ(model_number(s), c.expected) << "factors " << s.nb_factors;
    }
}

TEST(JumpModel, AbandonsForbiddenModelsAndProposesBirthsAndDeaths) {
    struct Case {
        const char* name;
        std::vector<int32_t> included;
        int32_t inter;
        bool inter_requested;
        uint32_t candidate_word;  // rand_int output choosing the candidate
        int32_t expected_model;
        int64_t expected_words;
    };
    // One word means that the candidate led to a forbidden model and was dropped: a factor cannot
    // leave while the interaction is in, and the interaction cannot enter while factor 2 is out.
    const Case cases[] = {
        {"5, factor 1", {1, 1}, 1, true, 0, 5, 1},
        {"5, factor 2", {1, 1}, 1, true, 1, 5, 1},
        {"2, interaction", {1, 0}, 0, true, 2, 2, 1},
        {"5, interaction: death", {1, 1}, 1, true, 2, 4, 2},
        {"4, interaction: birth", {1, 1}, 0, true, 2, 5, 4},
        {"2, factor 2: birth", {1, 0}, 0, true, 1, 4, 4},
        {"one factor, 1 to 2", {0}, 0, false, 0xffffffffu, 2, 4},  // rand_int(0) masks to 0
    };
    for (const Case& c : cases) {
        const bool two = c.included.size() == 2;
        ModelState s = testing::make_state(
            {{}, {}, {}},
            two ? std::vector<std::vector<double>>{{0.4, -1.0}, {1.2, 0.3}, {-1.6, 0.7}}
                : std::vector<std::vector<double>>{{0.4}, {1.2}, {-1.6}},
            c.inter_requested);
        s.theta = {0.8, 2.5, 1.3};
        s.sigma2 = 0.5;
        for (size_t k = 0; k < c.included.size(); ++k) {
            s.alpha_included[k] = c.included[k];
            s.alpha[k] = c.included[k] ? 0.3 - 0.2 * static_cast<double>(k) : 0.0;
        }
        s.inter_included = c.inter;
        s.a_inter = c.inter ? 0.25 : 0.0;
        s.model_index = model_number(s);
        for (int32_t j = 0; j < 3; ++j) recompute_mu(s, j);
        const ModelState before = s;
        MtGenerator g;
        seed(g, 40);
        // Candidate, then the birth's radius and angle, then V = 2^-33 (accept).
        testing::force_outputs(g, {c.candidate_word, 0x9000'0000u, 0x3000'0000u, 0u});
        // A death needs no radius or angle, so its V is the second forced word, 0x90000000 / 2^32
        // = 0.5625.
        const MtGenerator start = g;
        jump_model(s, g);

        EXPECT_EQ(s.model_index, c.expected_model) << c.name;
        EXPECT_EQ(s.model_index, model_number(s)) << c.name;
        EXPECT_EQ(testing::words_used(start, g), c.expected_words) << c.name;
        if (c.expected_model == before.model_index) {
            EXPECT_TRUE(testing::same_chain(s, before)) << c.name;
            continue;
        }
        EXPECT_EQ(s.acc_rj, 1) << c.name;
        if (c.expected_words == 2) {
            EXPECT_EQ(s.a_inter, 0.0) << c.name;  // a death leaves exactly 0
        }
        // The comparison is exact, so an accepted jump must leave mu bit for bit as recompute_mu
        // forms it.
        for (int32_t j = 0; j < 3; ++j) {
            const double mu = s.mu[j];
            recompute_mu(s, j);
            EXPECT_EQ(s.mu[j], mu) << c.name;
        }
    }
}

}  // namespace
}  // namespace tarvek
