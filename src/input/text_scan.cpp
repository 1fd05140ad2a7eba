/*
 * Turns a character stream into key texts and lines, and lines into numbers, and words the
 * messages for what cannot be read. The stream readers go through read_piece, which takes
 * characters from the stream buffer, counts lines in the cursor and, on a failure, sets the
 * cursor's failed flag so that later reads stop at once. The scanners work on text already in
 * memory and move a position past the number taken, so a caller can take several in a row from one
 * line.
 */
#include "input/text_scan.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "input/reading_hooks.h"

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
        // A digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-."
        // are not.
        digits = digits || fraction_end > end + 1;
        end = fraction_end;
    }
    if (!digits) return pos;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        const size_t exponent = skip_sign(text, end + 1);
        const size_t exponent_end = skip_digits(text, exponent);
        // An "e" without digits after it stays outside the token: "2e+" ends after the "2", and
        // the rest is left for the caller.
        if (exponent_end > exponent) end = exponent_end;
    }
    return end;
}

// Characters of a key text kept from the lines before its last line.
constexpr size_t kept_key_text = 4096;

// Characters read within one line between two looks at the stop request.
constexpr size_t stop_check_interval = size_t{1} << 20;

std::string nul_problem() {
    return "the file holds a NUL byte: it is not a text file";
}

std::string stopped_problem() {
    return stopped_reading_text;
}

std::string long_line_problem(size_t longest) {
    return "the line is longer than " + std::to_string(longest) +
           " characters: it is not a text file of this kind";
}

// The flag set here makes every later read_piece return at once, so the message shown for the
// first failure is not followed by another from the same stream.
bool fail_on_stream(TextCursor& cursor, const std::string& what) {
    cursor.failed = true;
    return fail_at(cursor, cursor.line, what);
}

// How a piece of text ended.
enum class PieceEnd { line_end, equals, file_end, failed };

// Appends the characters of the current line to `text` up to its line end
// (LF, CR LF or a lone CR, consumed and counted), up to an "=" (consumed) when
// `to_equals`, or up to the end of the file. `length` counts the characters of
// the line so far, across calls.
PieceEnd read_piece(TextCursor& cursor, std::string& text, bool to_equals, size_t& length) {
    if (cursor.failed) return PieceEnd::failed;
    // Characters come straight from the buffer, which leaves the stream's own state flags alone;
    // that is why eofbit is set by hand below.
    std::streambuf& in = *cursor.in.rdbuf();
    using traits = std::streambuf::traits_type;
    size_t until_check = stop_check_interval;
    for (;;) {
        const traits::int_type next = in.sbumpc();
        if (traits::eq_int_type(next, traits::eof())) {
            cursor.in.setstate(std::ios::eofbit);
            return PieceEnd::file_end;
        }
        const char c = traits::to_char_type(next);
        if (c == '\n' || c == '\r') {
            // sgetc looks at the next character without taking it: the LF of a CR LF goes with its
            // CR as one line end, while after a lone CR the first character of the next line stays
            // in the buffer.
            if (c == '\r' && traits::eq_int_type(in.sgetc(), traits::to_int_type('\n'))) {
                in.sbumpc();
            }
            // Asked before the line number moves on, so the message names the line that has just
            // been read.
            if (cursor.messages.stop_requested()) {
                fail_on_stream(cursor, stopped_problem());
                return PieceEnd::failed;
            }
            ++cursor.line;
            length = 0;
            return PieceEnd::line_end;
        }
        if (c == '\0') {
            fail_on_stream(cursor, nul_problem());
            return PieceEnd::failed;
        }
        if (to_equals && c == '=') return PieceEnd::equals;
        // A line of exactly longest_line characters passes; the character after it fails before it
        // is stored.
        if (++length > cursor.longest_line) {
            fail_on_stream(cursor, long_line_problem(cursor.longest_line));
            return PieceEnd::failed;
        }
        if (--until_check == 0) {
            until_check = stop_check_interval;
            if (cursor.messages.stop_requested()) {
                fail_on_stream(cursor, stopped_problem());
                return PieceEnd::failed;
            }
        }
        text += c;
    }
}

}  // namespace

// A key text may span lines, so pieces are appended until one ends at an "=". When none comes,
// `key` still holds the text gathered last.
bool read_key_text(TextCursor& cursor, std::string& key, int32_t& key_line) {
    key.clear();
    size_t length = 0;
    for (;;) {
        switch (read_piece(cursor, key, true, length)) {
            case PieceEnd::equals:
                key_line = cursor.line;
                return true;
            case PieceEnd::line_end:
                // Only the end of a key text tells what key it is: text far
                // back is dropped, so that lines without "=" never pile up.
                if (key.size() > kept_key_text) key.erase(0, key.size() - kept_key_text);
                // The LF goes in after the cut, so at most 4096 characters and one LF are carried
                // into the next line.
                key += '\n';
                break;
            case PieceEnd::file_end:
            case PieceEnd::failed:
                key_line = cursor.line;
                return false;
        }
    }
}

bool read_rest_of_line(TextCursor& cursor, std::string& text) {
    text.clear();
    size_t length = 0;
    // The end of the file is a success here even with nothing read, so the rest of a last line may
    // be empty or lack its line end.
    return read_piece(cursor, text, false, length) != PieceEnd::failed;
}

bool read_whole_line(TextCursor& cursor, std::string& text) {
    text.clear();
    size_t length = 0;
    const PieceEnd end = read_piece(cursor, text, false, length);
    // A last line without a line end still counts, but nothing at all after a line end does not:
    // "a\nb" and "a\nb\n" both give two lines, while "a\n\n" gives "a" and an empty line.
    return end == PieceEnd::line_end || (end == PieceEnd::file_end && !text.empty());
}

int64_t bytes_left(TextCursor& cursor) {
    std::streambuf& in = *cursor.in.rdbuf();
    // A seek by zero tells where the reading stands. Finding the end moves the position, so it is
    // put back before the next read.
    const std::streampos here = in.pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streamoff end = in.pubseekoff(0, std::ios::end, std::ios::in);
    in.pubseekpos(here, std::ios::in);
    const std::streamoff start = here;
    if (end < start) return -1;  // -1: the end cannot be found
    return static_cast<int64_t>(end - start);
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
    // The negative range reaches one further: "-2147483648" is taken, while "2147483648" is out of
    // range and clamped to 2147483647.
    const uint64_t bound = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    // The scan ends with the digits: "12abc" gives 12 and leaves `pos` on the "a", so a caller
    // that wants a whole field must look at what follows.
    pos = end;
    // When the digits overflow even 64 bits, from_chars leaves `magnitude` at 0, so the error code
    // has to be tested besides the bound.
    if (parsed.ec != std::errc() || magnitude > bound) {
        value =
            negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return Scan::out_of_range;
    }
    // Negated in 64 bits, since a magnitude of 2147483648 has no positive 32-bit form.
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return Scan::ok;
}

Scan scan_real(std::string_view text, size_t& pos, double& value) {
    const size_t start = skip_space(text, pos);
    const size_t end = real_token_end(text, start);
    pos = start;
    if (end == start) return Scan::none;
    // from_chars takes a leading "-" but no "+", so a "+" is stepped over.
    const size_t number = start < text.size() && text[start] == '+' ? start + 1 : start;
    auto [ptr, error] = std::from_chars(text.data() + number, text.data() + end, value);
    pos = end;
    // A number that does not fit a double, such as "1e999", ends here with `pos` past the token
    // and `value` as from_chars left it, unchanged.
    if (error != std::errc() || ptr != text.data() + end) return Scan::out_of_range;
    return Scan::ok;
}

std::string token_at(std::string_view text, size_t pos) {
    pos = skip_space(text, pos);
    size_t end = pos;
    while (end < text.size() && !is_space(text[end])) ++end;
    if (end == pos) return "end of line";
    return quoted(text.substr(pos, end - pos), 20);
}

std::string quoted(std::string_view text, size_t shown) {
    return '"' + printable(text, shown) + '"';
}

// The cut counts characters of the text, not of the message: an escape takes four, so 60 shown
// characters can become 240 before the "...".
std::string printable(std::string_view text, size_t shown) {
    std::string token;
    // Bytes of the file reach a terminal through the message: control
    // characters are written as \xNN, so that none can act on the terminal.
    for (const char c : text.substr(0, std::min(text.size(), shown))) {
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
    if (text.size() > shown) token += "...";
    return token;
}

std::string not_text_problem(std::string_view text, const std::string& name) {
    size_t start = 0;
    int32_t line = 1;
    while (start < text.size()) {
        // Only LF splits here, so a CR counts as a character of its line.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view one = text.substr(start, end - start);
        if (one.find('\0') != std::string_view::npos) {
            return place_of(name, line) + ": " + nul_problem();
        }
        if (one.size() > max_line_bytes) {
            return place_of(name, line) + ": " + long_line_problem(max_line_bytes);
        }
        start = end + 1;
        ++line;
    }
    return {};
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
