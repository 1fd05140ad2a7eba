/*
 * Recognises a study's summary tables by the start of their header line and reads them back into
 * the structures that hold a study's results. study_table_kind tells the caller which reader fits,
 * and each reader checks the header again for itself. Rows are parsed strictly: one bad field ends
 * the reading with a problem message, and a table without rows is an error too.
 */
#include "power/study_tables.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "power/table_fields.h"

namespace tarvek {

namespace {

// Headers are compared as prefixes, so the column names after these are not checked; the readers
// rely on the number and order of fields instead.
constexpr const char* power_header = "effect\talphas\treplicates\tterm\tcoefficient";
constexpr const char* calibration_header = "parameter\treplicates\tchi_square\tp_value";

// NA counts as a failure, so a row with NA in a field read through here is refused. Infinities are
// handled before the general parser sees them.
bool number(std::string_view text, double& v) {
    if (text == "NA") return false;
    if (text == "Inf" || text == "-Inf") {
        v = (text[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
        return true;
    }
    return read_general(text, v);
}

}  // namespace

StudyTable study_table_kind(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    // An empty file and one that cannot be opened both end here.
    if (!std::getline(in, first)) return StudyTable::none;
    if (first.rfind(power_header, 0) == 0) return StudyTable::power;
    if (first.rfind(calibration_header, 0) == 0) return StudyTable::calibration;
    return StudyTable::none;
}

bool read_power_table(const std::string& path, std::vector<EffectPower>& power,
                      std::string& problem) {
    power.clear();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line.rfind(power_header, 0) != 0) {
        problem = path + " is not the power summary of a study";
        return false;
    }
    for (int64_t line_no = 2; std::getline(in, line); ++line_no) {
        if (line.empty()) continue;
        const std::vector<std::string_view> f = tab_fields(line);
        int32_t effect = 0;
        TermPower t;
        EffectPower e;
        // The count is tested first, which makes the indexing after it valid. Field 7 is counted
        // but not read.
        bool ok = f.size() == 17 && read_whole(f[0], effect) && effect >= 1 &&
                  read_whole(f[2], e.replicates) && number(f[5], t.truth) &&
                  number(f[6], t.detected) && number(f[8], t.bf3) && number(f[9], t.bf10) &&
                  number(f[10], t.coverage) && number(f[11], t.bias) && number(f[12], t.rmse) &&
                  number(f[13], e.true_model) && number(f[14], e.f_coverage) &&
                  number(f[15], e.f_rmse) && number(f[16], e.median_min_ess);
        if (ok) {
            // The field is a list with commas: "0,1.5" gives the coefficients 0 and 1.5, and an
            // empty field gives none.
            std::stringstream alphas{std::string(f[1])};
            std::string item;
            while (ok && std::getline(alphas, item, ',')) {
                double a = 0;
                ok = number(item, a);
                e.alpha.push_back(a);
            }
        }
        if (!ok) {
            problem = path + ", line " + std::to_string(line_no) + ": not a row of a power summary";
            return false;
        }
        // The fields are views into line, so the names are copied into strings before the next
        // getline overwrites it.
        t.name = f[3];
        t.coefficient = f[4];
        e.effect = effect - 1;
        // A new effect starts when the number differs from the row before, so the rows of an
        // effect must be adjacent. Its shared values come from its first row; later rows add only
        // their term.
        if (power.empty() || power.back().effect != e.effect) power.push_back(e);
        power.back().terms.push_back(t);
    }
    if (power.empty()) {
        problem = path + " holds no effect";
        return false;
    }
    return true;
}

bool read_calibration_table(const std::string& path, Calibration& calibration,
                            std::string& problem) {
    // Starts from a fresh result with passed true, so a single "no" below turns it false. The
    // bound and the model bins are not in this table and keep their defaults.
    calibration = Calibration{};
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line.rfind(calibration_header, 0) != 0) {
        problem = path + " is not the calibration summary of a study";
        return false;
    }
    for (int64_t line_no = 2; std::getline(in, line); ++line_no) {
        if (line.empty()) continue;
        const std::vector<std::string_view> f = tab_fields(line);
        RankTest t;
        bool ok = f.size() == 5 + static_cast<size_t>(rank_bins) &&
                  read_whole(f[1], t.replicates) && number(f[2], t.chi_square) &&
                  number(f[3], t.p_value) && (f[4] == "yes" || f[4] == "no");
        // The bin counts follow the five leading fields: with 10 bins a row has 15 fields, and the
        // counts are fields 5 to 14.
        for (size_t b = 5; ok && b < f.size(); ++b) {
            int64_t n = 0;
            ok = read_whole(f[b], n);
            t.bins.push_back(n);
        }
        if (!ok) {
            problem =
                path + ", line " + std::to_string(line_no) + ": not a row of a calibration summary";
            return false;
        }
        t.parameter = f[0];
        calibration.passed = calibration.passed && f[4] == "yes";
        calibration.tests.push_back(t);
    }
    if (calibration.tests.empty()) {
        problem = path + " holds no parameter";
        return false;
    }
    return true;
}

}  // namespace tarvek
