#include "input/number_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "input/text_scan.h"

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

// Whether `text` starts with `word` (lower case), in any case.
bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// "inf", "infinity", "nan" or "nan(" letters, digits and "_" ")", in any case.
bool read_non_finite(std::string_view word, bool negative, double& value) {
    if (starts_with_word(word, "inf")) {
        if (word.size() != 3 && !(word.size() == 8 && starts_with_word(word, "infinity"))) {
            return false;
        }
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    if (!starts_with_word(word, "nan")) return false;
    if (word.size() > 3) {
        if (word[3] != '(' || word.back() != ')') return false;
        for (const char c : word.substr(4, word.size() - 5)) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '_';
            if (!ok) return false;
        }
    }
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    return true;
}

}  // namespace

bool read_general(std::string_view token, double& value) {
    // scan_real would skip white space before the number: a token holds none.
    if (token.empty() || std::string_view(" \t\r\n\v\f").find(token[0]) != std::string_view::npos) {
        return false;
    }
    size_t pos = 0;
    double read = 0;
    const Scan scan = scan_real(token, pos, read);
    if (scan == Scan::ok && pos == token.size()) {
        value = read;
        return true;
    }
    if (scan != Scan::none) return false;
    const bool negative = token[0] == '-';
    const size_t sign = token[0] == '-' || token[0] == '+' ? 1 : 0;
    return read_non_finite(token.substr(sign), negative, value);
}

namespace {

// append_general of a finite value, precision >= 1, in the value's own type.
template <typename Value>
void append_finite(std::string& out, Value value, int precision, bool keep_zeros) {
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
    // Both conversions round the exact value correctly, so a value that a
    // double holds exactly takes the double's, several times faster.
    const auto narrow = static_cast<double>(value);
    if (static_cast<long double>(narrow) == value)
        append_finite(out, narrow, precision, keep_zeros);
    else
        append_finite(out, value, precision, keep_zeros);
}

std::string format_general(long double value, int precision, bool keep_zeros) {
    std::string out;
    append_general(out, value, precision, keep_zeros);
    return out;
}

}  // namespace tarvek
