#include "input/number_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvek {

namespace {

// Removes trailing zeros of the fraction in [begin, end), then a trailing point.
char* strip_zeros(char* begin, char* end) {
    char* point = begin;
    while (point != end && *point != '.') ++point;
    if (point == end) return end;
    while (end > point + 1 && end[-1] == '0') --end;
    if (end == point + 1) --end;
    return end;
}

}  // namespace

void append_general(std::string& out, long double value, int precision, bool keep_zeros) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-NAN" : "+NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "+INF";
        return;
    }
    if (precision < 1) precision = 1;

    // The scientific form gives the digits rounded to `precision` significant
    // digits and the exponent of the rounded value.
    char buf[128];
    auto sci =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    char* e_pos = buf;
    while (e_pos != sci.ptr && *e_pos != 'e') ++e_pos;
    int exponent = 0;
    const char* exp_digits = e_pos + 1;
    if (exp_digits != sci.ptr && *exp_digits == '+') ++exp_digits;
    std::from_chars(exp_digits, sci.ptr, exponent);

    if (exponent >= -4 && exponent < precision) {
        auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                   precision - 1 - exponent);
        char* end = keep_zeros ? fixed.ptr : strip_zeros(buf, fixed.ptr);
        out.append(buf, end);
        if (keep_zeros && out.find('.', out.size() - (end - buf)) == std::string::npos) out += '.';
        return;
    }
    char* mantissa_end = keep_zeros ? e_pos : strip_zeros(buf, e_pos);
    out.append(buf, mantissa_end);
    if (keep_zeros && precision == 1) out += '.';
    out.append(e_pos, sci.ptr);
}

std::string format_general(long double value, int precision, bool keep_zeros) {
    std::string out;
    append_general(out, value, precision, keep_zeros);
    return out;
}

}  // namespace tarvek
