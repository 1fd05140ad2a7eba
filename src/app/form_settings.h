// The run's settings as the window's fields hold them, and the number
// conversions of those fields ("." is always the decimal separator).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "run/run_settings.h"

namespace tarvek {

class TForm1;

// A whole decimal number that fits 32 bits, with an optional sign; nothing
// when the text is anything else (an empty text included).
std::optional<int32_t> whole_number(const QString& text);
// A decimal number with "." as its decimal point, whatever the locale.
std::optional<double> decimal_number(const QString& text);
// The number that the longest leading numeric part of `text` spells (after
// blanks and a sign), held within 32 bits; 0 when there is none.
int32_t leading_number(const QString& text);

// The message of a field that does not convert.
QString not_a_whole_number(const QString& text);
QString not_a_number(const QString& text);

// Fills every setting but the six real ones from the window, reading the
// integer fields in the order nr_out, interval, burnin, nb_pilot,
// pilot_length. Returns the conversion error, or an empty text.
QString read_run_settings(const TForm1& form, RunSettings& settings);

// Fills the six real proposal settings from their fields as they now stand.
// Returns the conversion error, or an empty text.
QString read_proposal_fields(const TForm1& form, RunSettings& settings);

}  // namespace tarvek
