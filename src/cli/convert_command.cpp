#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/commands.h"
#include "input/converted_text.h"

namespace tarvek {

void add_convert_options(CLI::App& app, ConvertOptions& o) {
    add_source_options(app, o.source);
    app.add_option("--outdir", o.outdir, "Output directory (default: the current directory)");
    app.add_option("--prefix", o.prefix, "Prefix of the files written")->capture_default_str();
    app.add_flag("--force", o.force, "Replace existing files");
}

namespace {

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// What a failing conversion printed: its first line, then the rest.
void print_problem(const std::string& problem) {
    std::cerr << problem << '\n';
}

}  // namespace

bool convert_with_progress(const ConvertSettings& source, ConvertedData& data, VcfReport& report) {
    using clock = std::chrono::steady_clock;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto every = terminal ? std::chrono::seconds(1) : std::chrono::seconds(10);
    auto next = clock::now() + every;
    bool shown = false;
    const ProgressCall progress = [&](int64_t sites) {
        const auto now = clock::now();
        if (now < next) return;
        next = now + every;
        shown = true;
        std::cerr << (terminal ? "\r" : "") << "Sites read: " << sites << (terminal ? "" : "\n")
                  << std::flush;
    };
    std::string problem;
    const bool ok = convert_input(source, data, report, problem, progress);
    if (shown && terminal) std::cerr << '\n';
    if (!ok) print_problem(problem);
    return ok;
}

void print_convert_report(std::ostream& out, const ConvertSettings& source,
                          const ConvertedData& data, const VcfReport& r) {
    if (!source.vcf.empty()) {
        out << "Samples: " << r.samples_read << " read, " << r.samples_used << " used ("
            << r.samples_read - r.samples_used << " not in the popmap)\n"
            << "Sites: " << r.sites_read << " read, " << r.sites_kept << " kept, "
            << r.sites_read - r.sites_kept << " dropped\n";
        const std::pair<int64_t, const char*> reasons[] = {
            {r.dropped_filter, "FILTER not PASS"},
            {r.dropped_min_called, "too few samples called"},
            {r.dropped_monomorphic, "monomorphic in the samples used"},
            {r.dropped_max_alleles, "more alleles than --max-alleles"},
            {r.dropped_thin, "thinned"}};
        for (const auto& [count, why] : reasons) {
            if (count > 0) out << "  " << count << ": " << why << '\n';
        }
    } else {
        out << "Individuals: " << r.samples_read << " read, " << r.samples_used << " used\n"
            << "Loci: " << r.sites_read << " read, " << r.sites_kept << " kept";
        if (r.dropped_monomorphic > 0) {
            out << ", " << r.dropped_monomorphic << " dropped (fewer than two alleles)";
        }
        out << '\n';
    }
    out << "Converted: " << data.loci.size() << (data.loci.size() == 1 ? " locus, " : " loci, ")
        << plural(static_cast<int64_t>(data.populations.size()), "population", "populations")
        << ", " << plural(static_cast<int64_t>(data.factors.names.size()), "factor", "factors")
        << '\n';
}

int convert_command(ConvertOptions& o) {
    ConvertSettings& s = o.source;
    if (s.vcf.empty() == s.genepop.empty()) {
        std::cerr << "convert: give exactly one of --vcf and --genepop\n";
        return exit_usage;
    }
    if (const std::string problem = source_problem(s); !problem.empty()) {
        std::cerr << "convert: " << problem << '\n';
        return exit_usage;
    }
    if (!o.outdir.empty() && o.outdir.back() != '/') o.outdir += '/';
    const std::string base = o.outdir + o.prefix;
    std::vector<std::string> paths = {base + "_genotypes.txt", base + "_loci.tsv",
                                      base + "_populations.tsv"};
    if (!s.environment.empty()) paths.push_back(base + "_factors.txt");
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!o.force && std::filesystem::exists(path, ec)) {
            std::cerr << path << " already exists (use --force to replace it).\n";
            return exit_failure;
        }
    }

    ConvertedData data;
    VcfReport report;
    if (!convert_with_progress(s, data, report)) return exit_failure;

    for (size_t f = 0; f < paths.size(); ++f) {
        std::ofstream file(paths[f], std::ios::binary | std::ios::trunc);
        if (!file) {
            report_could_not_open(paths[f], std::strerror(errno));
            return exit_failure;
        }
        if (f == 0) write_genotype_text(file, data);
        if (f == 1) write_loci_map(file, data);
        if (f == 2) write_populations_map(file, data);
        if (f == 3) write_factor_text(file, data);
        errno = 0;
        file.close();
        if (!file) {
            std::cerr << "Could not write file\n"
                      << paths[f] << ": " << (errno != 0 ? std::strerror(errno) : "write error")
                      << '\n';
            return exit_failure;
        }
    }
    print_convert_report(std::cout, s, data, report);
    std::cout << "Files written:\n";
    for (const std::string& path : paths) std::cout << "  " << path << '\n';
    return exit_ok;
}

}  // namespace tarvek
