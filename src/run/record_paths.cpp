/*
 * Finds the folder a recorded run was started in and puts it before the record's relative file
 * names. The folder is worked out before any name changes, since it may depend on the output
 * folder as recorded.
 */
#include "run/record_paths.h"

#include <filesystem>

#include "results/result_files.h"

namespace tarvek {

namespace fs = std::filesystem;

std::string record_run_folder(const RunSettings& s, const std::string& record_path) {
    if (!s.run_folder.empty()) return s.run_folder;
    if (fs::path(s.outdir).is_absolute()) return {};
    std::error_code ec;
    const std::string record = fs::absolute(record_path, ec).string();
    // For /w/out/a_run.txt with outdir "out/" and out_file "a", the tail is /out/a_run.txt and the
    // folder is /w.
    const std::string tail = "/" + s.outdir + s.out_file + result_suffix(ResultFile::run_record);
    if (ec || record.size() < tail.size() ||
        record.compare(record.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    const std::string folder = record.substr(0, record.size() - tail.size());
    return folder.empty() ? "/" : folder;
}

void resolve_record_paths(RunSettings& s, const std::string& record_path) {
    const std::string folder = record_run_folder(s, record_path);
    if (folder.empty()) return;
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    ConvertSettings& c = s.source;
    for (std::string* name : {&s.genotypes, &s.factors, &s.populations, &c.vcf, &c.genepop,
                              &c.structure, &c.popmap, &c.environment}) {
        // An empty name also counts as relative, so it is skipped to keep an unset input unset.
        if (!name->empty() && fs::path(*name).is_relative()) *name = base + *name;
    }
    // An empty output folder is the run's folder itself.
    if (fs::path(s.outdir).is_relative()) s.outdir = base + s.outdir;
}

}  // namespace tarvek
