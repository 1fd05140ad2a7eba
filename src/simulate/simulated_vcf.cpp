/*
 * Turns a simulated data set into the text files of a study: genotypes of individuals in three
 * formats, a map of samples to populations and a factor table. The genotype writers take each
 * population's gene copies from individual_copies and read copies 2i and 2i + 1 as individual i.
 * Where the data set has no calls, that step advances the caller's generator, so the file depends
 * on the generator's state on entry. Sample names and numbers come from shared helpers, which
 * keeps the genotype files and the map in agreement.
 */
#include "simulate/simulated_vcf.h"

#include <htslib/bgzf.h>

#include <cerrno>
#include <cstring>
#include <numeric>

#include "input/could_not_open.h"
#include "input/number_format.h"

namespace tarvek {

namespace {

// The gene copies population j had drawn at each locus, called or not.
size_t copies_of(const SimulatedData& d, size_t j) {
    // The first locus stands for them all, since simulate draws the same number of copies at each.
    // Calls come first because they keep a -1 for each missing copy, while the counts leave those
    // copies out and would give too few individuals.
    if (!d.calls.empty()) return d.calls[j].empty() ? 0 : d.calls[j][0].size();
    if (d.counts.empty() || d.counts[j].empty()) return 0;
    const std::vector<int32_t>& first = d.counts[j][0];
    return static_cast<size_t>(std::accumulate(first.begin(), first.end(), 0));
}

// Allele a of a locus with k alleles: a base when k <= 4, else a repeat.
std::string allele_text(size_t a, size_t k) {
    static const char bases[] = "ACGT";
    if (k <= 4) return std::string(1, bases[a]);
    // With 5 alleles the texts are A, AC, ACC, ACCC and ACCCC: all different, and sharing the
    // first base.
    std::string repeat(a + 1, 'C');
    repeat[0] = 'A';
    return repeat;
}

std::string sample_name(size_t j, size_t i) {
    return "pop" + std::to_string(j + 1) + "_" + std::to_string(i + 1);
}

// The gene copies of population j at locus l in the order of its
// individuals, -1 for those of a missing genotype: the simulation's calls, or
// without missing genotypes the counts shuffled with the model's generator
// (the same seed, the same file).
void individual_copies(const SimulatedData& d, size_t j, size_t l, MtGenerator& g,
                       std::vector<int32_t>& copies) {
    if (d.calls.empty())
        shuffle_copies(d.counts[j][l], g, copies);
    else
        copies = d.calls[j][l];
}

bool put(BGZF* out, const std::string& text) {
    return bgzf_write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

bool write_simulated_vcf(const std::string& path, const SimulatedData& d, MtGenerator& g,
                         std::string& problem) {
    BGZF* out = bgzf_open(path.c_str(), "w");
    if (!out) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    const size_t nb_pop = d.counts.size();
    const size_t nb_loci = nb_pop > 0 ? d.counts[0].size() : 0;
    // The contig ends 1000 past the last site: 50 loci reach position 50000 and give a length of
    // 51000.
    std::string text = "##fileformat=VCFv4.2\n##source=tarvek simulate\n##contig=<ID=chr1,length=" +
                       std::to_string((nb_loci + 1) * 1000) +
                       ">\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (size_t j = 0; j < nb_pop; ++j) {
        // Rounding up keeps an unpaired copy: 5 copies make 3 samples, the last haploid. These
        // columns must match the genotypes written in each row below.
        for (size_t i = 0; i < (copies_of(d, j) + 1) / 2; ++i) text += '\t' + sample_name(j, i);
    }
    text += '\n';
    bool ok = put(out, text);
    std::vector<int32_t> copies;
    for (size_t l = 0; ok && l < nb_loci; ++l) {
        // Population 0 can speak for the row, as the counts of a locus have one entry per allele
        // in every population, zeros included.
        const size_t k = d.counts[0][l].size();
        text = "chr1\t" + std::to_string((l + 1) * 1000) + "\tlocus" + std::to_string(l + 1) +
               '\t' + allele_text(0, k) + '\t';
        for (size_t a = 1; a < k; ++a) {
            if (a > 1) text += ',';
            text += allele_text(a, k);
        }
        text += "\t.\tPASS\t.\tGT";
        for (size_t j = 0; j < nb_pop; ++j) {
            individual_copies(d, j, l, g, copies);
            for (size_t i = 0; i < copies.size(); i += 2) {
                const bool haploid = i + 1 == copies.size();
                // The first copy decides for the pair, because draw_calls sets both copies of a
                // missing genotype to -1.
                if (copies[i] < 0) {
                    text += haploid ? "\t." : "\t./.";
                } else {
                    text += '\t';
                    text += std::to_string(copies[i]);
                    if (!haploid) {
                        text += '/';
                        text += std::to_string(copies[i + 1]);
                    }
                }
            }
        }
        text += '\n';
        ok = put(out, text);
    }
    // The close stands first in the test so that it happens even after a failed write; it also
    // flushes what is still buffered, and a failure there counts too.
    ok = bgzf_close(out) == 0 && ok;
    if (!ok) problem = "Could not write file\n" + path;
    return ok;
}

void write_simulated_genepop(std::ostream& out, const SimulatedData& d, MtGenerator& g) {
    const size_t nb_pop = d.counts.size();
    const size_t nb_loci = nb_pop > 0 ? d.counts[0].size() : 0;
    out << "Simulated microsatellites: " << nb_loci << " loci, " << nb_pop << " populations\r\n";
    for (size_t l = 0; l < nb_loci; ++l) out << "locus" << l + 1 << "\r\n";
    std::vector<std::vector<std::string>> genotypes;  // [individual][locus]
    std::vector<int32_t> copies;
    for (size_t j = 0; j < nb_pop; ++j) {
        out << "Pop\r\n";
        // Lines go by individual but copies come by locus, so a population's genotypes are
        // gathered before they are written. Shuffling runs through the loci within a population,
        // the reverse of the VCF, so one generator state can pair copies differently in the two
        // files.
        genotypes.assign((copies_of(d, j) + 1) / 2, std::vector<std::string>(nb_loci));
        for (size_t l = 0; l < nb_loci; ++l) {
            individual_copies(d, j, l, g, copies);
            for (size_t i = 0; i < copies.size(); i += 2) {
                const bool haploid = i + 1 == copies.size();
                std::string& text = genotypes[i / 2][l];
                if (copies[i] < 0) {
                    text = haploid ? "000" : "000000";
                    continue;
                }
                // Index 3 becomes 106, and a genotype of alleles 0 and 3 reads 100106. Codes keep
                // three digits up to index 449.
                text = std::to_string(100 + 2 * copies[i]);
                if (!haploid) text += std::to_string(100 + 2 * copies[i + 1]);
            }
        }
        for (size_t i = 0; i < genotypes.size(); ++i) {
            out << sample_name(j, i) << " ,";
            for (const std::string& text : genotypes[i]) out << ' ' << text;
            out << "\r\n";
        }
    }
}

void write_simulated_structure(std::ostream& out, const SimulatedData& d, MtGenerator& g,
                               int32_t rows) {
    const size_t nb_pop = d.counts.size();
    const size_t nb_loci = nb_pop > 0 ? d.counts[0].size() : 0;
    for (size_t l = 0; l < nb_loci; ++l) out << (l > 0 ? "\t" : "") << "locus" << l + 1;
    out << "\n";
    std::vector<std::vector<int32_t>> alleles;  // [individual][2 * locus + copy]
    std::vector<int32_t> copies;
    for (size_t j = 0; j < nb_pop; ++j) {
        // -9 is filled in beforehand, so a missing genotype and the absent second copy of a
        // haploid are simply skipped below.
        alleles.assign((copies_of(d, j) + 1) / 2, std::vector<int32_t>(2 * nb_loci, -9));
        for (size_t l = 0; l < nb_loci; ++l) {
            individual_copies(d, j, l, g, copies);
            for (size_t i = 0; i < copies.size(); i += 2) {
                if (copies[i] < 0) continue;
                alleles[i / 2][2 * l] = 100 + 2 * copies[i];
                if (i + 1 < copies.size()) alleles[i / 2][2 * l + 1] = 100 + 2 * copies[i + 1];
            }
        }
        for (size_t i = 0; i < alleles.size(); ++i) {
            const std::string lead = sample_name(j, i) + "\tpop" + std::to_string(j + 1);
            // With rows 2 the step is 1 and the copies get a line each. With rows 1 the step is 2,
            // so the loop runs once and the second copy is written beside the first.
            for (size_t c = 0; c < 2; c += static_cast<size_t>(3 - rows)) {
                out << lead;
                for (size_t l = 0; l < nb_loci; ++l) {
                    out << '\t' << alleles[i][2 * l + c];
                    if (rows == 1) out << '\t' << alleles[i][2 * l + 1];
                }
                out << "\n";
            }
        }
    }
}

void write_simulated_popmap(std::ostream& out, const SimulatedData& d) {
    for (size_t j = 0; j < d.counts.size(); ++j) {
        for (size_t i = 0; i < (copies_of(d, j) + 1) / 2; ++i) {
            out << sample_name(j, i) << "\tpop" << j + 1 << "\r\n";
        }
    }
}

void write_simulated_environment(std::ostream& out, const SimulatedData& d) {
    // With 0 factors simulate still makes an empty row per population, so the table lists the
    // labels alone.
    const size_t nb_factors = d.factor.empty() ? 0 : d.factor[0].size();
    out << "population";
    for (size_t k = 0; k < nb_factors; ++k) out << ",factor" << k + 1;
    out << "\r\n";
    for (size_t j = 0; j < d.factor.size(); ++j) {
        out << "pop" << j + 1;
        for (size_t k = 0; k < nb_factors; ++k) out << ',' << format_general(d.factor[j][k], 6);
        out << "\r\n";
    }
}

}  // namespace tarvek
