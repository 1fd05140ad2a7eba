// The number notation of every file the program writes: the general notation
// with p significant digits, "." as the decimal point whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// `value` rounded to `precision` significant digits, in fixed-point form when
// the decimal exponent e of the rounded value satisfies -4 <= e < precision and
// in exponent form ("1.5e-05", "1e+07") otherwise. Trailing zeros of the
// fraction and then a trailing point are removed unless `keep_zeros`.
// Infinite and undefined values are "+INF", "-INF", "+NAN" and "-NAN".
std::string format_general(long double value, int precision, bool keep_zeros = false);

// Appends format_general(value, precision, keep_zeros) to `out`.
void append_general(std::string& out, long double value, int precision, bool keep_zeros = false);

// Reads `token`, all of it, as a number of a file the program wrote: a decimal
// real as scan_real takes it, or an infinity or NaN as format_general writes
// them ("+INF", "-INF", "+NAN", "-NAN") or as strtod also takes them ("inf",
// "infinity", "nan", "nan(chars)" in any case, with an optional sign). False
// for anything else and for a decimal outside the range of double.
bool read_general(std::string_view token, double& value);

}  // namespace tarvek
