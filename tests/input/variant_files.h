// Variant files for the tests: VCF text written as a plain, bgzipped or BCF
// file, with an index when asked, through htslib.
#pragma once

#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tarvek::testing {

enum class VariantFormat { plain, bgzip, bcf };

// A folder of its own for each test's files, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvek-variants-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Writes `text` to `path`.
inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the VCF `text` as `stem` + .vcf, .vcf.gz or .bcf in `folder`,
// indexed (CSI) when `index`; returns the path. Empty when htslib failed.
inline std::string write_variants(const TempFolder& folder, const std::string& stem,
                                  const std::string& text, VariantFormat format,
                                  bool index = false) {
    const std::string plain = folder.file(stem + ".vcf");
    write_text(plain, text);
    if (format == VariantFormat::plain) return plain;
    const bool bcf = format == VariantFormat::bcf;
    const std::string path = folder.file(stem + (bcf ? ".bcf" : ".vcf.gz"));
    htsFile* in = hts_open(plain.c_str(), "r");
    htsFile* out = hts_open(path.c_str(), bcf ? "wb" : "wz");
    if (!in || !out) return "";
    bcf_hdr_t* header = bcf_hdr_read(in);
    bcf1_t* record = bcf_init();
    bool ok = header && bcf_hdr_write(out, header) == 0;
    while (ok && bcf_read(in, header, record) == 0) ok = bcf_write(out, header, record) == 0;
    bcf_destroy(record);
    if (header) bcf_hdr_destroy(header);
    hts_close(in);
    ok = hts_close(out) == 0 && ok;
    if (ok && index) ok = bcf_index_build(path.c_str(), 14) == 0;
    return ok ? path : "";
}

}  // namespace tarvek::testing
