/*
 * Writes ConvertedData as four tab- or space-separated texts with CRLF line ends. Loci and
 * populations are stored from 0 but numbered from 1 in the output, and the two maps use the same
 * numbers as the genotype text, so a result can be traced back to its source. The genotype text
 * runs population by population while the counts are stored locus by locus, so each block walks
 * over all loci again.
 */
#include "input/converted_text.h"

#include <charconv>
#include <string>

#include "input/factor_names.h"

namespace tarvek {

namespace {

// A value in the fewest digits that read back to the same double.
std::string shortest(double v) {
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer cannot run out.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return std::string(digits, end);
}

// A field of a map: tabs and line ends would break the columns.
std::string field(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return clean;
}

}  // namespace

int32_t copies_counted(const ConvertedLocus& locus, size_t j) {
    const size_t k = locus.alleles.size();
    int32_t n = 0;
    // Population j's counts are K neighbours starting at j * K: with 2 alleles, population 1 sums
    // counts[2] and counts[3].
    for (size_t a = 0; a < k; ++a) n += locus.counts[j * k + a];
    return n;
}

void write_genotype_text(std::ostream& out, const ConvertedData& data) {
    std::string text =
        "Allele counts converted by tarvek\r\n[loci]=" + std::to_string(data.loci.size()) +
        "\r\n[populations]=" + std::to_string(data.populations.size()) + "\r\n";
    for (size_t j = 0; j < data.populations.size(); ++j) {
        text += "[pop]=" + std::to_string(j + 1) + "\r\n";
        for (size_t l = 0; l < data.loci.size(); ++l) {
            const ConvertedLocus& locus = data.loci[l];
            const size_t k = locus.alleles.size();
            // A line holds the locus number, the copies counted, K and then the K counts: 12 and 8
            // copies at the first locus give "1 20 2 12 8".
            text += std::to_string(l + 1) + ' ' + std::to_string(copies_counted(locus, j)) + ' ' +
                    std::to_string(k);
            for (size_t a = 0; a < k; ++a) text += ' ' + std::to_string(locus.counts[j * k + a]);
            text += "\r\n";
            // Hands the text over whenever it passes 65536 bytes, so memory stays bounded however
            // many loci there are; the rest goes out after the loops.
            if (text.size() > (1 << 16)) {
                out << text;
                text.clear();
            }
        }
    }
    out << text;
}

void write_factor_text(std::ostream& out, const ConvertedData& data) {
    // The title keeps the first key long enough to be a factor key whatever its name.
    std::string text = "Environmental factors converted by tarvek\r\n";
    const FactorTable& t = data.factors;
    for (size_t k = 0; k < t.names.size(); ++k) {
        const std::string& name = t.names[k];
        // The fallback number counts from 1, so an unnamed first factor becomes "factor1".
        text += factor_key_of_name(name.empty() ? "factor" + std::to_string(k + 1) : name) + '=';
        for (const double v : t.values[k]) text += ' ' + shortest(v);
        text += "\r\n";
    }
    out << text;
}

void write_loci_map(std::ostream& out, const ConvertedData& data) {
    out << "locus\tchromosome\tposition\tid\talleles\r\n";
    for (size_t l = 0; l < data.loci.size(); ++l) {
        const ConvertedLocus& locus = data.loci[l];
        std::string alleles;
        for (const std::string& a : locus.alleles) alleles += (alleles.empty() ? "" : ",") + a;
        out << l + 1 << '\t' << field(locus.chrom) << '\t' << locus.pos << '\t' << field(locus.id)
            << '\t' << field(alleles) << "\r\n";
    }
}

void write_populations_map(std::ostream& out, const ConvertedData& data) {
    out << "population\tlabel\tsamples\tcalled\r\n";
    for (size_t j = 0; j < data.populations.size(); ++j) {
        const ConvertedPopulation& p = data.populations[j];
        // called_fraction is a sum over the loci kept, so 1.5 over 2 loci prints as 0.7500.
        // Without loci the mean is 0 rather than a division by zero.
        const double mean =
            data.loci.empty() ? 0.0 : p.called_fraction / static_cast<double>(data.loci.size());
        char digits[32];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, mean, std::chars_format::fixed, 4).ptr;
        out << j + 1 << '\t' << field(p.label) << '\t' << p.samples << '\t'
            << std::string(digits, end) << "\r\n";
    }
}

}  // namespace tarvek
