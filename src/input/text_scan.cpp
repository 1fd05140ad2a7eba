#include "input/text_scan.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tarvek {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

size_t skip_space(std::string_view text, size_t pos) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    return pos;
}

size_t skip_digits(std::string_view text, size_t pos) {
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    return pos;
}

size_t skip_sign(std::string_view text, size_t pos) {
    return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? pos + 1 : pos;
}

// End of the real token that starts at `pos`, or `pos` when there is none.
size_t real_token_end(std::string_view text, size_t pos) {
    const size_t mantissa = skip_sign(text, pos);
    size_t end = skip_digits(text, mantissa);
    bool digits = end > mantissa;
    if (end < text.size() && text[end] == '.') {
        const size_t fraction_end = skip_digits(text, end + 1);
        digits = digits || fraction_end > end + 1;
        end = fraction_end;
    }
    if (!digits) return pos;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        const size_t exponent = skip_sign(text, end + 1);
        const size_t exponent_end = skip_digits(text, exponent);
        if (exponent_end > exponent) end = exponent_end;
    }
    return end;
}

}  // namespace

bool read_key_text(TextCursor& cursor, std::string& key, int32_t& key_line) {
    key.clear();
    std::getline(cursor.in, key, '=');
    cursor.line += static_cast<int32_t>(std::count(key.begin(), key.end(), '\n'));
    key_line = cursor.line;
    return !cursor.in.eof() && !cursor.in.fail();
}

std::string read_rest_of_line(TextCursor& cursor) {
    std::string text;
    read_whole_line(cursor, text);
    return text;
}

bool read_whole_line(TextCursor& cursor, std::string& text) {
    text.clear();
    if (!std::getline(cursor.in, text)) return false;
    if (!cursor.in.eof()) ++cursor.line;
    return true;
}

Scan scan_int(std::string_view text, size_t& pos, int32_t& value) {
    const size_t start = skip_space(text, pos);
    const size_t digits = skip_sign(text, start);
    const size_t end = skip_digits(text, digits);
    pos = start;
    if (end == digits) return Scan::none;
    // from_chars takes no "+"; the digits are read alone and the sign applied.
    uint64_t magnitude = 0;
    const auto parsed = std::from_chars(text.data() + digits, text.data() + end, magnitude);
    const bool negative = text[start] == '-';
    const uint64_t bound = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    pos = end;
    if (parsed.ec != std::errc() || magnitude > bound) {
        value =
            negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return Scan::out_of_range;
    }
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return Scan::ok;
}

Scan scan_real(std::string_view text, size_t& pos, double& value) {
    const size_t start = skip_space(text, pos);
    const size_t end = real_token_end(text, start);
    pos = start;
    if (end == start) return Scan::none;
    const size_t number = start < text.size() && text[start] == '+' ? start + 1 : start;
    auto [ptr, error] = std::from_chars(text.data() + number, text.data() + end, value);
    pos = end;
    if (error != std::errc() || ptr != text.data() + end) return Scan::out_of_range;
    return Scan::ok;
}

std::string token_at(std::string_view text, size_t pos) {
    pos = skip_space(text, pos);
    size_t end = pos;
    while (end < text.size() && !is_space(text[end])) ++end;
    if (end == pos) return "end of line";
    const size_t shown = 20;
    std::string token(1, '"');
    // Bytes of the file reach a terminal through the message: control
    // characters are written as \xNN, so that none can act on the terminal.
    for (const char c : text.substr(pos, std::min(end - pos, shown))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            const char* hex = "0123456789abcdef";
            token += "\\x";
            token += hex[byte >> 4];
            token += hex[byte & 15];
        } else {
            token += c;
        }
    }
    if (end - pos > shown) token += "...";
    token += '"';
    return token;
}

std::string place_of(const std::string& name, int32_t line) {
    return name + ", line " + std::to_string(line);
}

bool fail_at(MessageSink& messages, const std::string& name, int32_t line,
             const std::string& what) {
    messages.show_message(place_of(name, line) + ": " + what);
    return false;
}

bool fail_at(const TextCursor& cursor, int32_t line, const std::string& what) {
    return fail_at(cursor.messages, cursor.name, line, what);
}

}  // namespace tarvek
