/*
 * Counts alleles per population at the sites of a VCF or BCF file and turns the sites that pass
 * the filters into loci. read_vcf_counts opens a RecordSource, matches the header's samples to the
 * popmap, then takes one record at a time: count_site fills a SiteCounts that is reused from
 * record to record, and keep_site tests it and either appends a locus or leaves the site out.
 * Counting relies on the population index of each sample, so the matching has to come before the
 * first record. A non-empty problem text marks an error and ends the reading.
 */
#include "input/vcf_counts.h"

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/synced_bcf_reader.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unordered_map>

#include "input/could_not_open.h"
#include "input/minor_allele.h"
#include "input/text_scan.h"
#include "input/vcf_regions.h"

namespace tarvek {

namespace {

// Silences htslib while a file is read: what it would say (an undefined tag
// at every site, a missing end-of-file block) is found out here and said once,
// in the program's own words.
class QuietHtslib {
  public:
    // The log level belongs to the whole process, so the old one is kept and put back by the
    // destructor on whichever return ends the reading.
    QuietHtslib() : level_(hts_get_log_level()) { hts_set_log_level(HTS_LOG_OFF); }
    ~QuietHtslib() { hts_set_log_level(level_); }
    QuietHtslib(const QuietHtslib&) = delete;
    QuietHtslib& operator=(const QuietHtslib&) = delete;

  private:
    htsLogLevel level_;
};

std::string cut_short(const std::string& path, const std::string& why) {
    return path + ": the file is cut short (" + why +
           "), as by an interrupted copy or download; nothing was converted";
}

// Whether a file on the disk ends as a whole file of its kind: a bgzipped
// file or BCF with the empty block that ends it, a plain VCF with a line end.
// Pipes cannot be looked at before reading; the end of their reading is.
bool ends_whole(htsFile* file, const std::string& path, std::string& problem) {
    struct stat info {};
    // A path that cannot be examined, or is no regular file, passes: RecordSource::next looks at
    // the end of a bgzipped stream once it gets there.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    const htsFormat* format = hts_get_format(file);
    if (format->compression == bgzf) {
        // Only 0 means that the block is absent; the other results, such as for a stream that
        // cannot seek, are not taken as a cut.
        if (bgzf_check_EOF(file->fp.bgzf) == 0) {
            problem = cut_short(path, "its end-of-file block is missing");
            return false;
        }
        return true;
    }
    // Files with another compression have no end mark that is looked for here, and an empty file
    // has no last byte to look at.
    if (format->compression != no_compression || info.st_size == 0) return true;
    std::ifstream in(path, std::ios::binary);
    char last = '\n';
    in.seekg(-1, std::ios::end);
    in.get(last);
    // The stream state is tested too, so a failed seek or read is not reported as a cut file.
    // Either LF or CR will do as the last byte.
    if (in && last != '\n' && last != '\r') {
        problem = cut_short(path, "its last line has no line end");
        return false;
    }
    return true;
}

// An index older than its file was made before the file changed.
bool index_fits(const std::string& path, std::string& problem) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return true;
    for (const char* suffix : {".csi", ".tbi"}) {
        struct stat index {};
        const std::string name = path + suffix;
        // An index that does not exist is passed over, as its absence is found when the reader is
        // added. Times are compared in whole seconds and equal ones pass, so an index made within
        // the same second as its file is accepted.
        if (::stat(name.c_str(), &index) == 0 && index.st_mtime < file.st_mtime) {
            problem = name + " is older than " + path +
                      ": it indexes an earlier version of the file. Index the file again "
                      "(tabix -p vcf, or bcftools index).";
            return false;
        }
    }
    return true;
}

// The records of a file, read straight through or, with regions, through
// its index.
class RecordSource {
  public:
    RecordSource() = default;
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;
    // The header is destroyed here only when the file was read straight through, where
    // bcf_hdr_read handed it over. With regions it belongs to synced_ and goes with it; destroying
    // it twice would corrupt the heap.
    ~RecordSource() {
        if (record_) bcf_destroy(record_);
        if (header_ && file_) bcf_hdr_destroy(header_);
        if (file_) hts_close(file_);
        if (synced_) bcf_sr_destroy(synced_);
    }

    // Without regions this sets file_, header_ and record_; with regions it sets synced_ and
    // borrows the header from it. The other methods tell the two ways apart by which of these
    // pointers is set.
    bool open(const std::string& path, const std::string& regions, std::string& problem) {
        path_ = path;
        if (regions.empty()) {
            file_ = hts_open(path.c_str(), "r");
            if (!file_) {
                problem = could_not_open_message(path, "not readable as VCF or BCF");
                return false;
            }
            const htsExactFormat format = hts_get_format(file_)->format;
            if (format != vcf && format != bcf) {
                problem = could_not_open_message(path, "not a VCF or BCF file");
                return false;
            }
            // Looked at before any record is read, so a file known to be cut short fails at once
            // and not after a long conversion.
            if (!ends_whole(file_, path, problem)) return false;
            header_ = bcf_hdr_read(file_);
            if (!header_) {
                problem = path + ": the VCF header cannot be read (is the file cut short?)";
                return false;
            }
            record_ = bcf_init();
            return record_ != nullptr;
        }
        std::vector<VcfRegion> parsed;
        // The parsed list serves as a check of the text alone; htslib is given the original string
        // below.
        if (!parse_regions(regions, parsed, problem) || !index_fits(path, problem)) return false;
        synced_ = bcf_sr_init();
        bcf_sr_set_opt(synced_, BCF_SR_REQUIRE_IDX);
        // htslib wants the regions set before a reader is added; the 0 says that the string is the
        // list itself and not the name of a file holding it.
        if (bcf_sr_set_regions(synced_, regions.c_str(), 0) < 0) {
            problem = "--regions: cannot read the regions \"" + regions + "\"";
            return false;
        }
        if (!bcf_sr_add_reader(synced_, path.c_str())) {
            const int error = synced_->errnum;
            // These two errors mean that the file cannot be read by region, so the message asks
            // for an index; other errors are told as a failure to open.
            if (error == idx_load_failed || error == not_bgzf) {
                problem = path +
                          ": --regions needs an index of the file, a bgzipped VCF or a BCF with "
                          "its .csi or .tbi index beside it (" +
                          bcf_sr_strerror(error) + ")";
            } else {
                problem = could_not_open_message(path, bcf_sr_strerror(error));
            }
            return false;
        }
        if (!ends_whole(synced_->readers[0].file, path, problem)) return false;
        header_ = bcf_sr_get_header(synced_, 0);
        return true;
    }

    bcf_hdr_t* header() const { return header_; }

    // The contigs the index of a file read by regions knows, comma-separated;
    // empty when read straight through.
    std::string indexed_contigs() const {
        if (!synced_) return {};
        const bcf_sr_t* reader = &synced_->readers[0];
        int n = 0;
        // A bgzipped VCF carries a tabix index and a BCF its own kind, so the one that is set
        // decides which call lists the names. With neither, n stays 0 and the list is empty.
        const char** names = reader->tbx_idx   ? tbx_seqnames(reader->tbx_idx, &n)
                             : reader->bcf_idx ? bcf_index_seqnames(reader->bcf_idx, header_, &n)
                                               : nullptr;
        std::string list;
        for (int i = 0; i < n && i < 20; ++i) {
            if (i > 0) list += ", ";
            list += names[i];
        }
        if (n > 20) list += ", ...";
        // The array alone was allocated for the caller. Its strings belong to the index or the
        // header and must not be freed.
        free(names);
        return list;
    }

    // The next record, nullptr at the end; `problem` is set when it ended on
    // an error. A record is given when htslib could read it, also when it names
    // a tag or contig its header lacks (htslib then adds one).
    bcf1_t* next(std::string& problem) {
        bcf1_t* record = nullptr;
        int error = 0;
        if (synced_) {
            if (bcf_sr_next_line(synced_) > 0) {
                record = bcf_sr_get_line(synced_, 0);
            } else if (synced_->errnum != 0) {
                problem = path_ + ": " + bcf_sr_strerror(synced_->errnum);
                return nullptr;
            }
        } else {
            const int result = bcf_read(file_, header_, record_);
            if (result == 0) record = record_;
            // bcf_read gives 0 for a record, -1 at the end and less on an error. The added bit
            // keeps `error` non-zero even when the record carries no error code of its own.
            error = result < -1 ? record_->errcode | 0x10000 : 0;
            // A bgzipped stream cut exactly between two blocks looks like a normal end. Whether
            // the last block read was the empty one tells them apart, also for a pipe, which
            // ends_whole could not look at.
            if (result == -1 && hts_get_format(file_)->compression == bgzf &&
                !file_->fp.bgzf->last_block_eof) {
                problem = cut_short(path_, "its end-of-file block is missing");
                return nullptr;
            }
        }
        // An undefined contig or tag is masked out, as htslib adds it to the header and the record
        // is still whole. Any other error bit ends the reading.
        if (record) error = record->errcode & ~(BCF_ERR_CTG_UNDEF | BCF_ERR_TAG_UNDEF);
        if (error != 0) {
            problem = path_ + ": a record htslib cannot read" +
                      (record_ && (record_->errcode & BCF_ERR_NCOLS) != 0
                           ? std::string(" (its number of columns is not that of the header)")
                           : std::string()) +
                      ", after " + std::to_string(sites_ok_) + " sites" + last_site_ +
                      (hts_get_format(file_ ? file_ : synced_->readers[0].file)->compression == bgzf
                           ? "; a bgzipped file that ends here may be cut short"
                           : "");
            return nullptr;
        }
        if (record) {
            ++sites_ok_;
            // Kept as text while the record is at hand, because the next read overwrites it.
            // htslib counts positions from 0 and messages from 1, so pos 99 is written as 100.
            last_site_ = " (the last read at " + printable(bcf_seqname_safe(header_, record)) +
                         ":" + std::to_string(record->pos + 1) + ")";
        }
        return record;
    }

  private:
    std::string path_;
    htsFile* file_ = nullptr;
    bcf_hdr_t* header_ = nullptr;
    bcf1_t* record_ = nullptr;
    bcf_srs_t* synced_ = nullptr;
    int64_t sites_ok_ = 0;   // records read whole
    std::string last_site_;  // " (the last read at chr:pos)"
};

// Symbolic alleles (<DEL>, <*>) and the spanning deletion "*".
bool is_symbolic(const char* allele) {
    // The "*" must stand alone, whereas anything that begins with "<" is symbolic whatever
    // follows.
    return allele[0] == '<' || (allele[0] == '*' && allele[1] == '\0');
}

// The counts of one site, per population and allele, and the samples called.
struct SiteCounts {
    int32_t nb_alleles = 0;
    bool genotypes = false;       // the record has a GT field
    // With 3 alleles, allele 1 of population 2 is at 2 * 3 + 1 = 7.
    std::vector<int32_t> counts;  // population * nb_alleles + allele
    std::vector<int32_t> called;  // per population
};

// Whether the record's GT field holds integers, as htslib keeps parsed
// genotypes. htslib ends the whole process when asked for the genotypes of a
// GT of another type (a damaged BCF can hold one), so it is looked at first.
bool gt_readable(bcf_hdr_t* header, bcf1_t* record) {
    const int id = bcf_hdr_id2int(header, BCF_DT_ID, "GT");
    if (id < 0) return true;  // no GT in the header: bcf_get_genotypes says so itself
    bcf_unpack(record, BCF_UN_FMT);
    const bcf_fmt_t* fmt = bcf_get_fmt_id(record, id);
    // A record without a GT field passes too: count_site then finds no genotypes and keep_site
    // counts the site as such.
    return fmt == nullptr || fmt->type == BCF_BT_INT8 || fmt->type == BCF_BT_INT16 ||
           fmt->type == BCF_BT_INT32;
}

// Fills `site` anew for one record. `gt` is a buffer that htslib allocates and enlarges, with its
// size in `gt_size`; both are passed back in for the next record, and the caller frees the buffer
// after the last. `symbolic` must already hold one flag per allele of this record.
void count_site(bcf_hdr_t* header, bcf1_t* record, const std::vector<int32_t>& population_of,
                const std::vector<char>& symbolic, size_t nb_pop, int32_t*& gt, int& gt_size,
                SiteCounts& site) {
    const int32_t nb_alleles = record->n_allele;
    site.nb_alleles = nb_alleles;
    site.counts.assign(nb_pop * static_cast<size_t>(nb_alleles), 0);
    site.called.assign(nb_pop, 0);
    const int total = bcf_get_genotypes(header, record, &gt, &gt_size);
    const int nb_samples = bcf_hdr_nsamples(header);
    site.genotypes = total > 0;
    if (total <= 0 || nb_samples == 0) return;
    // htslib gives every sample the same number of slots, that of the highest ploidy at the site.
    // A sample with fewer copies is filled up with vector_end, where the loop over its copies
    // stops.
    const int ploidy = total / nb_samples;
    for (int s = 0; s < nb_samples; ++s) {
        const int32_t p = population_of[static_cast<size_t>(s)];
        // A sample outside the popmap has -1 and adds nothing.
        if (p < 0) continue;
        const int32_t* copies = gt + static_cast<ptrdiff_t>(s) * ploidy;
        bool missing = false;
        int given = 0;
        for (int i = 0; i < ploidy && copies[i] != bcf_int32_vector_end; ++i) {
            if (bcf_gt_is_missing(copies[i])) {
                missing = true;
                continue;
            }
            const int a = bcf_gt_allele(copies[i]);
            // A copy of a symbolic allele is treated as a missing one, so it makes the sample
            // uncalled but leaves the counts of its other copies.
            if (a < 0 || a >= nb_alleles || symbolic[static_cast<size_t>(a)]) {
                missing = true;
                continue;
            }
            ++site.counts[static_cast<size_t>(p) * static_cast<size_t>(nb_alleles) +
                          static_cast<size_t>(a)];
            ++given;
        }
        // Copies and calls are counted apart. For one population with genotypes 0/1, 0/. and ./.
        // the counts are 2 for allele 0 and 1 for allele 1, but only the first sample is called.
        if (!missing && given > 0) ++site.called[static_cast<size_t>(p)];
    }
}

// Which alleles of the site stay: REF unless symbolic, an ALT when some
// sample used carries it. Returns how many alleles are carried.
int32_t kept_alleles(const SiteCounts& site, const std::vector<char>& symbolic, size_t nb_pop,
                     std::vector<int32_t>& kept) {
    kept.clear();
    int32_t carried = 0;
    for (int32_t a = 0; a < site.nb_alleles; ++a) {
        if (symbolic[static_cast<size_t>(a)]) continue;
        int64_t total = 0;
        for (size_t p = 0; p < nb_pop; ++p) {
            total += site.counts[p * static_cast<size_t>(site.nb_alleles) + static_cast<size_t>(a)];
        }
        if (total > 0) ++carried;
        if (a == 0 || total > 0) kept.push_back(a);
    }
    return carried;
}

// The share is asked of each population by itself, so one poorly called population drops the site.
// With 10 samples and min_called 0.75 the bound is 7.5: 7 called fail and 8 pass.
bool enough_called(const SiteCounts& site, const std::vector<ConvertedPopulation>& populations,
                   double min_called) {
    for (size_t p = 0; p < populations.size(); ++p) {
        if (static_cast<double>(site.called[p]) <
            min_called * static_cast<double>(populations[p].samples)) {
            return false;
        }
    }
    return true;
}

// Matches the samples of the file to the popmap; fails on popmap samples
// that the file lacks.
bool match_samples(bcf_hdr_t* header, const std::string& path, const Popmap& popmap,
                   ConvertedData& data, VcfReport& report, std::vector<int32_t>& population_of,
                   std::string& problem) {
    const int nb_samples = bcf_hdr_nsamples(header);
    report.samples_read = nb_samples;
    // -1 marks a sample of the file that the popmap does not name; such samples are skipped, not
    // refused.
    population_of.assign(static_cast<size_t>(nb_samples), -1);
    // Populations take the order of the popmap's labels, because the numbers in sample_population
    // are used as indexes into this list.
    data.populations.assign(popmap.labels.size(), ConvertedPopulation{});
    for (size_t j = 0; j < popmap.labels.size(); ++j) data.populations[j].label = popmap.labels[j];
    std::vector<char> seen(popmap.samples.size(), 0);
    std::unordered_map<std::string, size_t> order;
    for (size_t i = 0; i < popmap.samples.size(); ++i) order.emplace(popmap.samples[i], i);
    for (int s = 0; s < nb_samples; ++s) {
        const auto found = order.find(header->samples[s]);
        if (found == order.end()) continue;
        // A name met twice would add two columns of genotypes to one individual, so it ends the
        // reading.
        if (seen[found->second]) {
            problem = path + ": sample " + found->first + " appears twice in the header";
            return false;
        }
        seen[found->second] = 1;
        const int32_t p = popmap.sample_population.at(found->first);
        population_of[static_cast<size_t>(s)] = p;
        ++data.populations[static_cast<size_t>(p)].samples;
        ++report.samples_used;
    }
    std::string missing;
    size_t nb_missing = 0;
    for (size_t i = 0; i < popmap.samples.size(); ++i) {
        if (seen[i]) continue;
        // The number counts on past ten while the list of names stops there, which keeps the
        // message short for a popmap made for another file.
        if (++nb_missing <= 10) missing += (missing.empty() ? "" : ", ") + popmap.samples[i];
    }
    if (nb_missing > 0) {
        problem = path + ": " + std::to_string(nb_missing) + " sample" +
                  (nb_missing == 1 ? " of the popmap is" : "s of the popmap are") +
                  " not in the file: " + missing + (nb_missing > 10 ? ", ..." : "");
        return false;
    }
    return true;
}

// The site's locus, or false when a filter leaves it out (counted in the report).
bool keep_site(bcf_hdr_t* header, bcf1_t* record, const VcfFilters& filters, const SiteCounts& site,
               const std::vector<char>& symbolic, ConvertedData& data, VcfReport& report,
               std::vector<int32_t>& kept) {
    const size_t nb_pop = data.populations.size();
    if (!site.genotypes) {
        ++report.dropped_no_genotypes;
        return false;
    }
    // Both have to be zero: a site where every sample has a missing copy has no sample called, yet
    // may still have alleles counted, and goes on to the next tests.
    if (std::all_of(site.called.begin(), site.called.end(), [](int32_t n) { return n == 0; }) &&
        std::all_of(site.counts.begin(), site.counts.end(), [](int32_t n) { return n == 0; })) {
        ++report.dropped_no_calls;
        return false;
    }
    if (filters.min_called > 0 && !enough_called(site, data.populations, filters.min_called)) {
        ++report.dropped_min_called;
        return false;
    }
    if (kept_alleles(site, symbolic, nb_pop, kept) < 2) {
        ++report.dropped_monomorphic;
        return false;
    }
    // REF is in `kept` even when no sample carries it, so it counts towards the limit: copies 0, 4
    // and 3 make three alleles, too many for a limit of 2.
    if (filters.max_alleles > 0 && static_cast<int32_t>(kept.size()) > filters.max_alleles) {
        ++report.dropped_max_alleles;
        return false;
    }
    const size_t k = kept.size();
    // The counts are packed anew for the alleles kept, k to a population. With `kept` {0, 2},
    // allele 2 of population 1 moves from index 1 * 3 + 2 = 5 to 1 * 2 + 1 = 3.
    std::vector<int32_t> counts(nb_pop * k, 0);
    for (size_t i = 0; i < k; ++i) {
        const auto a = static_cast<size_t>(kept[i]);
        for (size_t p = 0; p < nb_pop; ++p) {
            counts[p * k + i] = site.counts[p * static_cast<size_t>(site.nb_alleles) + a];
        }
    }
    if (!passes_frequency_filters(counts, k, filters, report)) return false;
    const char* chrom = bcf_seqname_safe(header, record);
    const int64_t pos = record->pos + 1;
    // The distance is taken to the last locus kept, which is why this test comes last: a site
    // dropped for another reason does not push out its neighbours. With thin 1000 and a locus at
    // 5000, a site at 5900 is dropped and one at 6000 stays. Positions are expected to ascend
    // within a contig.
    if (filters.thin > 0 && !data.loci.empty() && data.loci.back().chrom == chrom &&
        pos - data.loci.back().pos < filters.thin) {
        ++report.dropped_thin;
        return false;
    }
    ConvertedLocus locus;
    locus.chrom = chrom;
    locus.pos = pos;
    locus.id = record->d.id ? record->d.id : ".";
    locus.counts = std::move(counts);
    for (size_t i = 0; i < k; ++i) locus.alleles.emplace_back(record->d.allele[kept[i]]);
    for (size_t p = 0; p < nb_pop; ++p) {
        // A sum over the loci kept so far: 8 of 10 samples called adds 0.8.
        data.populations[p].called_fraction +=
            static_cast<double>(site.called[p]) / static_cast<double>(data.populations[p].samples);
    }
    data.loci.push_back(std::move(locus));
    return true;
}

// The contigs and tags that htslib added to `header` while reading, after the
// first `contigs` and `ids` of each kind that the file's header defined.
void note_undefined(const bcf_hdr_t* header, int contigs, int ids, VcfReport& report) {
    for (int i = contigs; i < header->n[BCF_DT_CTG]; ++i) {
        report.undefined_contigs.emplace_back(header->id[BCF_DT_CTG][i].key);
    }
    for (int i = ids; i < header->n[BCF_DT_ID]; ++i) {
        report.undefined_tags.emplace_back(header->id[BCF_DT_ID][i].key);
    }
}

}  // namespace

// The reasons stand in the order in which a site is tested, and nothing_kept_problem lists them in
// that order.
std::vector<std::pair<int64_t, std::string>> dropped_sites(const VcfReport& r) {
    return {{r.dropped_filter, "FILTER not PASS (--pass-only)"},
            {r.dropped_no_genotypes, "no GT field"},
            {r.dropped_no_calls, "no call in any sample of the popmap"},
            {r.dropped_min_called, "too few samples called (--min-called)"},
            {r.dropped_monomorphic, "monomorphic in the samples used"},
            {r.dropped_max_alleles, "more alleles than --max-alleles"},
            {r.dropped_min_maf, "minor allele frequency below --min-maf"},
            {r.dropped_min_mac, "minor allele count below --min-mac"},
            {r.dropped_thin, "thinned (--thin)"}};
}

std::string nothing_kept_problem(const VcfReport& r) {
    if (r.sites_read == 0) return "the file holds no site (only a header)";
    std::string problem = "no site was kept: of " + std::to_string(r.sites_read) + " read,";
    // Empty before the first reason and ";" from then on, as in "of 5 read, 3 monomorphic in the
    // samples used; 2 thinned (--thin)".
    const char* separator = "";
    for (const auto& [count, why] : dropped_sites(r)) {
        if (count == 0) continue;
        problem += separator;
        problem += ' ' + std::to_string(count) + ' ' + why;
        separator = ";";
    }
    return problem;
}

bool read_vcf_counts(const std::string& path, const Popmap& popmap, const VcfFilters& filters,
                     ConvertedData& data, VcfReport& report, std::string& problem,
                     const ReadingHooks& hooks) {
    // The results are cleared first, so nothing of an earlier reading is left. After a failure
    // `data` and `report` may hold what was gathered up to that point, and the return value has to
    // be checked before they are used.
    data = ConvertedData{};
    report = VcfReport{};
    problem.clear();
    // Declared before `source`, so it is destroyed after it and htslib is still silent while the
    // file is closed.
    const QuietHtslib quiet;
    RecordSource source;
    if (!source.open(path, filters.regions, problem)) return false;
    bcf_hdr_t* header = source.header();
    std::vector<int32_t> population_of;
    if (!match_samples(header, path, popmap, data, report, population_of, problem)) return false;
    // Taken before the first record, because reading may add entries to the header; note_undefined
    // needs the sizes the file itself defined.
    const int defined_contigs = header->n[BCF_DT_CTG];
    const int defined_ids = header->n[BCF_DT_ID];

    int32_t* gt = nullptr;
    int gt_size = 0;
    SiteCounts site;
    std::vector<char> symbolic;
    std::vector<int32_t> kept;
    bool stopped = false;
    while (bcf1_t* record = source.next(problem)) {
        ++report.sites_read;
        // Asked once in 64 sites, to keep the cost of the call low against that of reading a
        // record.
        if (report.sites_read % 64 == 0 && hooks.stop_requested && hooks.stop_requested()) {
            stopped = true;
            break;
        }
        if (hooks.progress && report.sites_read % 4096 == 0) hooks.progress(report.sites_read);
        // RecordSource::next refuses other errors, so a code left here means an undefined contig
        // or tag.
        if (record->errcode != 0) ++report.sites_undefined;
        // The alleles and filters are unpacked here, before they are read below; the genotypes are
        // left until a record has passed the filter.
        bcf_unpack(record, BCF_UN_STR | BCF_UN_FLT);
        // A record with no filter entry at all is let through, like one marked PASS.
        if (filters.pass_only && record->d.n_flt > 0 &&
            bcf_has_filter(header, record, const_cast<char*>("PASS")) != 1) {
            ++report.dropped_filter;
            continue;
        }
        symbolic.resize(static_cast<size_t>(record->n_allele));
        for (size_t a = 0; a < symbolic.size(); ++a) {
            symbolic[a] = is_symbolic(record->d.allele[a]) ? 1 : 0;
        }
        // Has to come before count_site, which asks htslib for the genotypes.
        if (!gt_readable(header, record)) {
            problem = path + ": the GT field of the record at " +
                      printable(bcf_seqname_safe(header, record)) + ":" +
                      std::to_string(record->pos + 1) + " holds no genotypes htslib can read";
            break;
        }
        count_site(header, record, population_of, symbolic, data.populations.size(), gt, gt_size,
                   site);
        if (keep_site(header, record, filters, site, symbolic, data, report, kept)) {
            ++report.sites_kept;
        }
    }
    // The ways out of the loop are breaks and not returns, so the buffer is freed in this one
    // place. It was allocated by htslib with the C allocator, hence free.
    free(gt);
    if (stopped) {
        problem =
            path + ", site " + std::to_string(report.sites_read) + ": " + stopped_reading_text;
        return false;
    }
    // Set by a record that could not be read or by an unreadable GT field; a normal end of the
    // file leaves it empty.
    if (!problem.empty()) return false;
    note_undefined(header, defined_contigs, defined_ids, report);
    // A last call with the final number, which need not be a multiple of 4096.
    if (hooks.progress) hooks.progress(report.sites_read);
    if (report.sites_kept == 0) {
        problem = path + ": " + nothing_kept_problem(report);
        // With regions, an empty result more likely comes from the regions than the file, so the
        // message names the contigs the index knows, where a "chr1" asked for as "1" can be seen.
        if (report.sites_read == 0 && !filters.regions.empty()) {
            problem = path + ": no site lies in --regions " + quoted(filters.regions) +
                      " (the contigs of its index: " + source.indexed_contigs() +
                      "); an index made for another file would also find none";
        }
        return false;
    }
    return true;
}

}  // namespace tarvek
