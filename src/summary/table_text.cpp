/*
 * Turns numbers and texts into table cells and JSON tokens; the functions share no state, and the
 * two for numbers differ only in what they write for a value that is not finite.
 */
#include "summary/table_text.h"

#include <algorithm>
#include <cmath>

#include "input/number_format.h"

namespace tarvek {

std::string tsv_number(double v) {
    if (std::isnan(v)) return "NA";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    return format_general(v, 8);
}

std::string json_number(double v) {
    return std::isfinite(v) ? format_general(v, 8) : "null";
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string tsv_text(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace tarvek
