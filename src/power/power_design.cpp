/*
 * Holds the rules of a study's design: its default run settings, the check of its limits, the
 * seeds of its replicates, and its translation into command-line arguments. power_design_problem()
 * returns the first problem found, or an empty text for a usable design. design_arguments() does
 * no checking and writes whatever design it is given. The seeds depend only on the study's seed,
 * the effect and the replicate, so one replicate can be repeated without running the others.
 */
#include "power/power_design.h"

#include <cmath>
#include <set>

#include "input/number_format.h"
#include "run/setting_rows.h"
#include "sampler/model_jump.h"

namespace tarvek {

namespace {

// The run settings a design passes on: design_arguments() skips every row whose key is not listed
// here, so a new analysis setting must be added to reach the command line.
const std::set<std::string>& analysis_keys() {
    static const std::set<std::string> keys = {
        "interaction", "sample-size",  "interval",       "burnin",         "target-ess",
        "pilot-runs",  "pilot-length", "var-prop-alpha", "var-prop-theta", "var-prop-sigma",
        "var-prop-p",  "mean-alpha",   "var-alpha",      "precision"};
    return keys;
}

}  // namespace

bool is_analysis_setting(const std::string& key) {
    return analysis_keys().count(key) > 0;
}

namespace {

// murmur3's finaliser: a bijection of the 32-bit words.
uint32_t mix(uint32_t x) {
    // Each shift-and-xor and each multiplication by an odd number can be undone, so different
    // inputs never give the same output.
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// Replicate r of effect e is number e 2^20 + r, and each number has two seeds
// (data, run): every seed of one study differs from every other.
uint32_t replicate_seed(uint32_t seed, int32_t e, int32_t r, uint32_t purpose) {
    // `r` must stay below 2^20 = 1048576, or it would run into the numbers of the next effect.
    // Effect 1, replicate 3 is number 1048579.
    const uint32_t number = (static_cast<uint32_t>(e) << 20) + static_cast<uint32_t>(r);
    // Number 1048579 takes the words 2097158 for the data and 2097159 for the run. The mixed study
    // seed shifts all words alike, so they stay distinct. The sum wraps at 2^32, which keeps them
    // apart for effects below 2048.
    return mix(2 * number + purpose + mix(seed));
}

std::string number_text(double v) {
    return exact_text(v);
}

}  // namespace

// Overrides some defaults of RunSettings. design_arguments() compares with the plain RunSettings,
// not with these values.
RunSettings power_run_settings() {
    RunSettings s;
    s.precision = Precision::fast;
    s.nb_pilot = 3;
    s.pilot_length = 1000;
    s.burnin = 5000;
    s.nr_out = 1000;
    s.interval = 10;
    s.check_input = false;
    return s;
}

std::string power_design_problem(const PowerDesign& d) {
    std::string problem = simulation_problem(d.data);
    if (!problem.empty()) return problem;
    if (d.replicates < 1 || d.replicates > max_replicates)
        return "The replicates per effect must be from 1 to " + std::to_string(max_replicates) +
               ".";
    // Written as a negation so that a NaN is refused as well.
    if (!(d.threshold > 0 && d.threshold < 1))
        return "The inclusion threshold must lie between 0 and 1.";
    // A calibration does not need a list of effects, so an empty one is a problem only for a power
    // study.
    if (!d.calibrate) {
        if (d.effects.empty()) return "No effect to try.";
        if (d.effects.size() > max_effects)
            return "At most " + std::to_string(max_effects) + " effects are tried at once.";
        for (const std::vector<double>& e : d.effects) {
            // Only too many values are refused; an effect may have fewer values than there are
            // factors.
            if (static_cast<int32_t>(e.size()) > d.data.factors)
                return "An effect has " + std::to_string(e.size()) + " values for " +
                       std::to_string(d.data.factors) + " factors.";
            for (double v : e)
                if (!std::isfinite(v)) return "An effect is not a finite number.";
        }
    }
    if (d.data.factors < 1) return "A design needs at least 1 factor.";
    if (!d.factor_names.empty() && static_cast<int32_t>(d.factor_names.size()) != d.data.factors)
        return "The design names " + std::to_string(d.factor_names.size()) + " factors, not " +
               std::to_string(d.data.factors) + ".";
    if (d.run.nr_out < 100) return "A replicate's analysis needs a sample size of at least 100.";
    return {};
}

uint32_t replicate_data_seed(uint32_t seed, int32_t e, int32_t r) {
    return replicate_seed(seed, e, r, 0);
}

uint32_t replicate_run_seed(uint32_t seed, int32_t e, int32_t r) {
    return replicate_seed(seed, e, r, 1);
}

std::vector<std::string> design_arguments(const PowerDesign& d) {
    const SimulationSettings& s = d.data;
    std::vector<std::string> a;
    const auto add = [&a](const std::string& option, const std::string& value) {
        std::string flag = "--";
        flag += option;
        a.push_back(std::move(flag));
        a.push_back(value);
    };
    if (d.calibrate) a.push_back("--calibrate");
    // Just one source of the layout is written: the environment table goes before the factor file,
    // and the plain numbers are used only without either.
    if (!d.environment.empty()) {
        add("environment", d.environment);
    } else if (!d.factor_file.empty()) {
        add("factor-file", d.factor_file);
    } else {
        add("populations", std::to_string(s.populations));
        add("factors", std::to_string(s.factors));
    }
    add("loci", std::to_string(s.loci));
    add("alleles", std::to_string(s.min_alleles) + "-" + std::to_string(s.max_alleles));
    // Individuals carry two gene copies: 40 copies become --individuals 20, while 41 cannot be
    // halved and are given as --gene-copies 41.
    if (s.sample_size % 2 == 0)
        add("individuals", std::to_string(s.sample_size / 2));
    else
        add("gene-copies", std::to_string(s.sample_size));
    if (s.frequency_shape != SimulationSettings{}.frequency_shape)
        add("frequency-shape", number_text(s.frequency_shape));
    if (s.missing != 0) add("missing", number_text(s.missing));
    if (s.missing_populations != 0) add("missing-populations", number_text(s.missing_populations));
    if (!d.calibrate) {
        add("a0", number_text(s.a0));
        add("sigma2", number_text(s.sigma2));
        // Each effect becomes its own --effect, with the factors' values joined by commas. An
        // effect without values is written as "0", since the option needs a value.
        for (const std::vector<double>& e : d.effects) {
            std::string text;
            for (double v : e) {
                if (!text.empty()) text += ',';
                text += number_text(v);
            }
            add("effect", text.empty() ? "0" : text);
        }
        add("threshold", number_text(d.threshold));
    }
    add("seed", std::to_string(d.seed));
    // The run lengths and the precision always, the rest when not the defaults.
    const std::set<std::string> always = {"sample-size", "interval",     "burnin",
                                          "pilot-runs",  "pilot-length", "precision"};
    for (const SettingRow<RunSettings>& row : run_setting_rows()) {
        if (!is_analysis_setting(row.key)) continue;
        // Values are compared as text, the form in which every row can give its setting whatever
        // its type.
        if (!always.count(row.key) && row.text(d.run) == row.text(RunSettings{})) continue;
        if (row.form == OptionForm::value) {
            add(row.option, row.text(d.run));
        } else {
            const bool on = row.text(d.run) == "yes";
            // An option without a value is written only when its presence says something. A row of
            // the form `flag` appears when the setting is "yes"; the other form appears when it is
            // not.
            if (on == (row.form == OptionForm::flag)) {
                std::string flag = "--";
                flag += row.option;
                a.push_back(std::move(flag));
            }
        }
    }
    return a;
}

// `k` counts from 0, so without a name factor 2 is called "factor 3".
std::string factor_label(const PowerDesign& d, int32_t k) {
    if (k < static_cast<int32_t>(d.factor_names.size())) return d.factor_names[k];
    return "factor " + std::to_string(k + 1);
}

bool design_has_interaction(const PowerDesign& d) {
    return d.data.factors == 2 && d.run.inter_requested;
}

// The share of equally likely models that contain term `t`, where 0 and 1 are the factors and 2
// the interaction.
double prior_inclusion(bool interaction, int32_t t) {
    // With every combination of factors allowed, each factor is in half of the models. With the
    // interaction the models are none, 1, 2, both, and both with interaction: factor 1 is in 3 of
    // 5, or 0.6, and the interaction in 1 of 5, or 0.2.
    if (!interaction) return 0.5;
    // Factors 1 and 2 with their interaction: 5 models, the interaction only
    // with both factors.
    return t == 2 ? 0.2 : 0.6;
}

}  // namespace tarvek
