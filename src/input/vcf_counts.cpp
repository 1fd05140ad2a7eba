#include "input/vcf_counts.h"

#include <htslib/hts.h>
#include <htslib/synced_bcf_reader.h>
#include <htslib/vcf.h>

#include <cstdlib>
#include <unordered_map>

#include "input/could_not_open.h"

namespace tarvek {

namespace {

// The records of a file, read straight through or, with regions, through
// its index.
class RecordSource {
  public:
    RecordSource() = default;
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;
    ~RecordSource() {
        if (record_) bcf_destroy(record_);
        if (header_ && file_) bcf_hdr_destroy(header_);
        if (file_) hts_close(file_);
        if (synced_) bcf_sr_destroy(synced_);
    }

    bool open(const std::string& path, const std::string& regions, std::string& problem) {
        if (regions.empty()) {
            file_ = hts_open(path.c_str(), "r");
            if (!file_) {
                problem = could_not_open_message(path, "not readable as VCF or BCF");
                return false;
            }
            header_ = bcf_hdr_read(file_);
            if (!header_) {
                problem = path + ": the VCF header cannot be read";
                return false;
            }
            record_ = bcf_init();
            return record_ != nullptr;
        }
        synced_ = bcf_sr_init();
        bcf_sr_set_opt(synced_, BCF_SR_REQUIRE_IDX);
        if (bcf_sr_set_regions(synced_, regions.c_str(), 0) < 0) {
            problem = "--regions: cannot read the regions \"" + regions + "\"";
            return false;
        }
        if (!bcf_sr_add_reader(synced_, path.c_str())) {
            const int error = synced_->errnum;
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
        header_ = bcf_sr_get_header(synced_, 0);
        return true;
    }

    bcf_hdr_t* header() const { return header_; }

    // The next record, nullptr at the end; `failed` says whether it ended on an error.
    bcf1_t* next(bool& failed) {
        failed = false;
        if (synced_) {
            if (bcf_sr_next_line(synced_) > 0) return bcf_sr_get_line(synced_, 0);
            failed = synced_->errnum != 0;
            return nullptr;
        }
        const int result = bcf_read(file_, header_, record_);
        if (result == 0) return record_;
        failed = result < -1 || record_->errcode != 0;
        return nullptr;
    }

  private:
    htsFile* file_ = nullptr;
    bcf_hdr_t* header_ = nullptr;
    bcf1_t* record_ = nullptr;
    bcf_srs_t* synced_ = nullptr;
};

// Symbolic alleles (<DEL>, <*>) and the spanning deletion "*".
bool is_symbolic(const char* allele) {
    return allele[0] == '<' || (allele[0] == '*' && allele[1] == '\0');
}

// The counts of one site, per population and allele, and the samples called.
struct SiteCounts {
    int32_t nb_alleles = 0;
    std::vector<int32_t> counts;  // population * nb_alleles + allele
    std::vector<int32_t> called;  // per population
};

void count_site(bcf_hdr_t* header, bcf1_t* record, const std::vector<int32_t>& population_of,
                const std::vector<char>& symbolic, size_t nb_pop, int32_t*& gt, int& gt_size,
                SiteCounts& site) {
    const int32_t nb_alleles = record->n_allele;
    site.nb_alleles = nb_alleles;
    site.counts.assign(nb_pop * static_cast<size_t>(nb_alleles), 0);
    site.called.assign(nb_pop, 0);
    const int total = bcf_get_genotypes(header, record, &gt, &gt_size);
    const int nb_samples = bcf_hdr_nsamples(header);
    if (total <= 0 || nb_samples == 0) return;
    const int ploidy = total / nb_samples;
    for (int s = 0; s < nb_samples; ++s) {
        const int32_t p = population_of[static_cast<size_t>(s)];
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
            if (a < 0 || a >= nb_alleles || symbolic[static_cast<size_t>(a)]) {
                missing = true;
                continue;
            }
            ++site.counts[static_cast<size_t>(p) * static_cast<size_t>(nb_alleles) +
                          static_cast<size_t>(a)];
            ++given;
        }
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
    population_of.assign(static_cast<size_t>(nb_samples), -1);
    data.populations.assign(popmap.labels.size(), ConvertedPopulation{});
    for (size_t j = 0; j < popmap.labels.size(); ++j) data.populations[j].label = popmap.labels[j];
    std::vector<char> seen(popmap.samples.size(), 0);
    std::unordered_map<std::string, size_t> order;
    for (size_t i = 0; i < popmap.samples.size(); ++i) order.emplace(popmap.samples[i], i);
    for (int s = 0; s < nb_samples; ++s) {
        const auto found = order.find(header->samples[s]);
        if (found == order.end()) continue;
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
    if (filters.min_called > 0 && !enough_called(site, data.populations, filters.min_called)) {
        ++report.dropped_min_called;
        return false;
    }
    if (kept_alleles(site, symbolic, nb_pop, kept) < 2) {
        ++report.dropped_monomorphic;
        return false;
    }
    if (filters.max_alleles > 0 && static_cast<int32_t>(kept.size()) > filters.max_alleles) {
        ++report.dropped_max_alleles;
        return false;
    }
    const char* chrom = bcf_seqname_safe(header, record);
    const int64_t pos = record->pos + 1;
    if (filters.thin > 0 && !data.loci.empty() && data.loci.back().chrom == chrom &&
        pos - data.loci.back().pos < filters.thin) {
        ++report.dropped_thin;
        return false;
    }
    ConvertedLocus locus;
    locus.chrom = chrom;
    locus.pos = pos;
    locus.id = record->d.id ? record->d.id : ".";
    const size_t k = kept.size();
    locus.counts.assign(nb_pop * k, 0);
    for (size_t i = 0; i < k; ++i) {
        const auto a = static_cast<size_t>(kept[i]);
        locus.alleles.emplace_back(record->d.allele[a]);
        for (size_t p = 0; p < nb_pop; ++p) {
            locus.counts[p * k + i] = site.counts[p * static_cast<size_t>(site.nb_alleles) + a];
        }
    }
    for (size_t p = 0; p < nb_pop; ++p) {
        data.populations[p].called_fraction +=
            static_cast<double>(site.called[p]) / static_cast<double>(data.populations[p].samples);
    }
    data.loci.push_back(std::move(locus));
    return true;
}

}  // namespace

bool read_vcf_counts(const std::string& path, const Popmap& popmap, const VcfFilters& filters,
                     ConvertedData& data, VcfReport& report, std::string& problem,
                     const ProgressCall& progress) {
    data = ConvertedData{};
    report = VcfReport{};
    RecordSource source;
    if (!source.open(path, filters.regions, problem)) return false;
    bcf_hdr_t* header = source.header();
    std::vector<int32_t> population_of;
    if (!match_samples(header, path, popmap, data, report, population_of, problem)) return false;

    int32_t* gt = nullptr;
    int gt_size = 0;
    SiteCounts site;
    std::vector<char> symbolic;
    std::vector<int32_t> kept;
    bool failed = false;
    while (bcf1_t* record = source.next(failed)) {
        ++report.sites_read;
        if (progress && report.sites_read % 4096 == 0) progress(report.sites_read);
        bcf_unpack(record, BCF_UN_STR | BCF_UN_FLT);
        if (filters.pass_only && record->d.n_flt > 0 &&
            bcf_has_filter(header, record, const_cast<char*>("PASS")) != 1) {
            ++report.dropped_filter;
            continue;
        }
        symbolic.resize(static_cast<size_t>(record->n_allele));
        for (size_t a = 0; a < symbolic.size(); ++a) {
            symbolic[a] = is_symbolic(record->d.allele[a]) ? 1 : 0;
        }
        count_site(header, record, population_of, symbolic, data.populations.size(), gt, gt_size,
                   site);
        if (keep_site(header, record, filters, site, symbolic, data, report, kept)) {
            ++report.sites_kept;
        }
    }
    free(gt);
    if (failed) {
        problem = path + ": reading stopped on a damaged record after " +
                  std::to_string(report.sites_read) + " sites";
        return false;
    }
    if (progress) progress(report.sites_read);
    return true;
}

}  // namespace tarvek
