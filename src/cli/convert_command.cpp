/*
 * Carries out the conversion command: it checks the options and the output folder, reads the
 * source, writes the files and reports what was kept. Checks that need no reading come first, so a
 * bad option or an existing file is refused before a long conversion starts. The data and the
 * report are filled by convert_with_progress() and then passed on to the writer and the printer.
 * The reading polls the stop flag of the run monitor, so the signal handlers must be installed
 * before it.
 */
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/cli_monitor.h"
#include "cli/commands.h"
#include "input/converted_text.h"
#include "input/minor_allele.h"
#include "input/text_scan.h"
#include "results/result_file_buf.h"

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

std::string listed(const std::vector<std::string>& names) {
    std::string list;
    // At most ten names are printed: twelve names give the first ten and then ", ...".
    for (size_t i = 0; i < names.size() && i < 10; ++i) {
        if (i > 0) list += ", ";
        list += printable(names[i], 40);
    }
    if (names.size() > 10) list += ", ...";
    return list;
}

// Why the folder the files go to cannot take them; empty when it can.
std::string folder_problem(const std::string& outdir) {
    const std::string folder = outdir.empty() ? "." : outdir;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        // is_directory() is false both for a missing path and for a plain file, so exists() picks
        // the right message.
        return "convert: the output folder " + folder +
               (std::filesystem::exists(folder, ec) ? " is not a folder" : " does not exist");
    }
    // Creating files in a folder takes search permission as well as write permission, hence both
    // bits.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "convert: the output folder " + folder + " cannot be written to (" +
               std::strerror(errno) + ")";
    }
    return {};
}

// Writes each file to a temporary name beside it and renames them all once
// every one is whole, so that a failure (a full disk) leaves no file half
// written and no old file replaced. False after saying why.
bool write_converted_files(const std::vector<std::string>& paths, const ConvertedData& data) {
    // Holds only the names that were opened, in the order of paths. The cleanup removes these, and
    // the renaming loop relies on the matching indexes.
    std::vector<std::string> temporary;
    const auto give_up = [&](const std::string& path, int error) {
        for (const std::string& t : temporary) std::remove(t.c_str());
        std::cerr << "Could not write file\n" << path << ": " << std::strerror(error) << '\n';
        return false;
    };
    for (size_t f = 0; f < paths.size(); ++f) {
        ResultFileBuf buffer;
        if (!buffer.open(paths[f] + ".part")) {
            // Saved at once, because the removals below may change errno before the message is
            // built.
            const int error = errno;
            for (const std::string& t : temporary) std::remove(t.c_str());
            report_could_not_open(paths[f] + ".part", std::strerror(error));
            return false;
        }
        temporary.push_back(paths[f] + ".part");
        std::ostream file(&buffer);
        // The position in paths decides the content, so this order must match the list built in
        // convert_command(). The factor file comes last because it is there only when an
        // environment table was given.
        if (f == 0) write_genotype_text(file, data);
        if (f == 1) write_loci_map(file, data);
        if (f == 2) write_populations_map(file, data);
        if (f == 3) write_factor_text(file, data);
        // Closing can reveal a failure of the last buffered writes, so the file counts as whole
        // only after it. EIO stands in when the buffer failed without an error number.
        if (!buffer.close()) return give_up(paths[f], buffer.error() != 0 ? buffer.error() : EIO);
    }
    // Starts only when every file is closed. Each temporary name lies in the same folder as its
    // target, so the rename replaces the target in one step without copying.
    for (size_t f = 0; f < paths.size(); ++f) {
        if (std::rename(temporary[f].c_str(), paths[f].c_str()) != 0) {
            return give_up(paths[f], errno);
        }
    }
    return true;
}

}  // namespace

bool convert_with_progress(const ConvertSettings& source, ConvertedData& data, VcfReport& report) {
    using clock = std::chrono::steady_clock;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto every = terminal ? std::chrono::seconds(1) : std::chrono::seconds(10);
    // The first line is due one full interval after the start, so a conversion shorter than that
    // shows no progress.
    auto next = clock::now() + every;
    bool shown = false;
    ReadingHooks hooks;
    hooks.progress = [&](int64_t sites) {
        const auto now = clock::now();
        if (now < next) return;
        // Counted from now and not from the missed time, so a slow stretch is not followed by a
        // burst of lines.
        next = now + every;
        shown = true;
        std::cerr << (terminal ? "\r" : "") << "Sites read: " << sites << (terminal ? "" : "\n")
                  << std::flush;
    };
    hooks.stop_requested = stop_signal_received;
    std::string problem;
    const bool ok = convert_input(source, data, report, problem, hooks);
    // On a terminal the progress line has no newline of its own; without this one the next output
    // would continue on it.
    if (shown && terminal) std::cerr << '\n';
    if (!ok) std::cerr << problem << '\n';
    return ok;
}

void print_convert_report(std::ostream& out, const ConvertSettings& source,
                          const ConvertedData& data, const VcfReport& r) {
    // Sites and samples are the words for a VCF. The other sources are reported as loci and
    // individuals, with a shorter list of reasons for dropping.
    if (!source.vcf.empty()) {
        out << "Samples: " << r.samples_read << " read, " << r.samples_used << " used ("
            << r.samples_read - r.samples_used << " not in the popmap)\n"
            << "Sites: " << r.sites_read << " read, " << r.sites_kept << " kept, "
            << r.sites_read - r.sites_kept << " dropped\n";
        for (const auto& [count, why] : dropped_sites(r)) {
            if (count > 0) out << "  " << count << ": " << why << '\n';
        }
        print_undefined_note(out, r);
    } else {
        out << "Individuals: " << r.samples_read << " read, " << r.samples_used << " used\n"
            << "Loci: " << r.sites_read << " read, " << r.sites_kept << " kept";
        if (r.dropped_monomorphic > 0) {
            out << ", " << r.dropped_monomorphic << " dropped (fewer than two alleles)";
        }
        out << '\n';
        if (r.dropped_min_maf > 0) {
            out << "  " << r.dropped_min_maf << ": minor allele frequency below --min-maf\n";
        }
        if (r.dropped_min_mac > 0) {
            out << "  " << r.dropped_min_mac << ": minor allele count below --min-mac\n";
        }
    }
    if (const std::string rare = rare_sites_warning(r); !rare.empty()) {
        out << "Warning: " << rare << '\n';
    }
    out << "Converted: " << data.loci.size() << (data.loci.size() == 1 ? " locus, " : " loci, ")
        << plural(static_cast<int64_t>(data.populations.size()), "population", "populations")
        << ", " << plural(static_cast<int64_t>(data.factors.names.size()), "factor", "factors")
        << '\n';
}

void print_undefined_note(std::ostream& out, const VcfReport& r) {
    if (r.sites_undefined == 0) return;
    out << "Note: " << plural(r.sites_undefined, "site names", "sites name")
        << " what the header does not define";
    if (!r.undefined_contigs.empty()) out << " (contigs: " << listed(r.undefined_contigs) << ")";
    if (!r.undefined_tags.empty()) {
        out << " (FILTER, INFO or FORMAT tags: " << listed(r.undefined_tags) << ")";
    }
    out << "; read as other VCF tools read them.\n";
}

int convert_command(ConvertOptions& o) {
    ConvertSettings& s = o.source;
    // Stricter than source_problem(), which refuses two sources but accepts none: here a count of
    // 0 is a usage error too.
    if (int(!s.vcf.empty()) + int(!s.genepop.empty()) + int(!s.structure.empty()) != 1) {
        std::cerr << "convert: give exactly one of --vcf, --genepop and --structure\n";
        return exit_usage;
    }
    if (const std::string problem = source_problem(s); !problem.empty()) {
        std::cerr << "convert: " << problem << '\n';
        return exit_usage;
    }
    if (const std::string problem = folder_problem(o.outdir); !problem.empty()) {
        std::cerr << problem << '\n';
        return exit_failure;
    }
    // The prefix is appended as plain text, so "out" must become "out/" to give
    // "out/converted_genotypes.txt" and not "outconverted_genotypes.txt". An empty folder stays
    // empty, which leaves the paths relative to the current directory.
    if (!o.outdir.empty() && o.outdir.back() != '/') o.outdir += '/';
    const std::string base = o.outdir + o.prefix;
    std::vector<std::string> paths = {base + "_genotypes.txt", base + "_loci.tsv",
                                      base + "_populations.tsv"};
    if (!s.environment.empty()) paths.push_back(base + "_factors.txt");
    // All targets are checked before any reading, so one existing file stops the command with
    // nothing written.
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!o.force && std::filesystem::exists(path, ec)) {
            std::cerr << path << " already exists (use --force to replace it).\n";
            return exit_failure;
        }
    }

    install_stop_signals();  // Ctrl-C ends a long reading with its message
    ConvertedData data;
    VcfReport report;
    if (!convert_with_progress(s, data, report)) {
        // A failed conversion after a signal returns 130, so a script can tell a stop from bad
        // input.
        return stop_signal_received() ? exit_stopped : exit_failure;
    }
    if (!write_converted_files(paths, data)) return exit_failure;
    print_convert_report(std::cout, s, data, report);
    std::cout << "Files written:\n";
    for (const std::string& path : paths) std::cout << "  " << path << '\n';
    return exit_ok;
}

}  // namespace tarvek
