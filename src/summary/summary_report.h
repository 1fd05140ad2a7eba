// The posterior summary written out: a readable text report, a table of
// tab-separated values (header row, one row per quantity) and JSON.
#pragma once

#include <ostream>
#include <string>

#include "summary/posterior_summary.h"

namespace tarvek {

enum class SummaryFormat { text, tsv, json };

// Reads "text", "tsv" or "json"; false for anything else.
bool parse_summary_format(const std::string& name, SummaryFormat& format);

void write_summary(std::ostream& out, const PosteriorSummary& s, SummaryFormat format);

// A report for people: models with their probability and Bayes factor, terms
// with their inclusion probability, then one line per quantity, then a
// warning line for R-hat above 1.01 and one for an effective sample size below
// 400, each naming the worst case and counting the others. Numbers have 4 significant digits; "-"
// marks what cannot be told.
void write_summary_text(std::ostream& out, const PosteriorSummary& s);

// Columns kind, name, label, draws, probability, bayes_factor, mean, sd,
// hpd_low, hpd_high, ess, rhat, note; kind is "model", "inclusion" or
// "parameter", and note says why a statistic is left out. Numbers have 8
// significant digits; "NA" marks what does not apply or cannot be told, "Inf"
// an infinite R-hat.
void write_summary_tsv(std::ostream& out, const PosteriorSummary& s);

// One object with files, rows, populations, factors, interaction, models,
// terms, parameters (each with a note, null when nothing is left out) and
// warnings; null where a number cannot be told.
void write_summary_json(std::ostream& out, const PosteriorSummary& s);

}  // namespace tarvek
