// The number conversions of the window's fields, both ways ("." is always the
// decimal separator). form_settings.cpp also holds the window's functions that
// read and show the settings of a run.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "run/run_settings.h"

namespace tarvek {

// A whole decimal number that fits 32 bits, with an optional sign; nothing
// when the text is anything else (an empty text included).
std::optional<int32_t> whole_number(const QString& text);
// A decimal number with "." as its decimal point, whatever the locale.
std::optional<double> decimal_number(const QString& text);
// A seed: a whole decimal number from 0 to 2^32 - 1, blanks around it allowed.
std::optional<uint32_t> seed_number(const QString& text);
// The number that the longest leading numeric part of `text` spells (after
// blanks and a sign), held within 32 bits; 0 when there is none.
int32_t leading_number(const QString& text);

// The message of a field that does not convert.
QString not_a_whole_number(const QString& text);
QString not_a_number(const QString& text);

// A real setting as its field shows it: the fewest digits that read back to
// the same double, in plain decimal notation with at least one digit after
// the point ("0.5", "0.0", "1500.0").
QString decimal_text(double value);

}  // namespace tarvek
