// The number notation of every file the program writes: the general notation
// with p significant digits, "." as the decimal point whatever the locale.
#pragma once

#include <string>

namespace tarvek {

// `value` rounded to `precision` significant digits, in fixed-point form when
// the decimal exponent e of the rounded value satisfies -4 <= e < precision and
// in exponent form ("1.5e-05", "1e+07") otherwise. Trailing zeros of the
// fraction and then a trailing point are removed unless `keep_zeros`.
// Infinite and undefined values are "+INF", "-INF", "+NAN" and "-NAN".
std::string format_general(long double value, int precision, bool keep_zeros = false);

// Appends format_general(value, precision, keep_zeros) to `out`.
void append_general(std::string& out, long double value, int precision, bool keep_zeros = false);

}  // namespace tarvek
