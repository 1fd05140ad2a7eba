// The pieces both input files are read with: keys found up to "=", the rest of
// a line, whole lines, and integer and real tokens taken from a line. The
// cursor counts lines so that every message can name the line at fault.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "input/message_sink.h"

namespace tarvek {

// A text stream being read, with its name and the number of the line that the
// next character belongs to (from 1).
struct TextCursor {
    std::istream& in;
    std::string name;       // the file's name as it appears in messages
    MessageSink& messages;  // where a reading failure is reported
    int32_t line = 1;
};

// Reads the key text up to the next "=", which is consumed. Returns false when
// no "=" follows (end of file): there is no further key. `key_line` gets the
// number of the line that holds the "=".
bool read_key_text(TextCursor& cursor, std::string& key, int32_t& key_line);

// Reads the rest of the current line; its line end is consumed.
std::string read_rest_of_line(TextCursor& cursor);

// Reads the next whole line into `text`; false when the file has ended.
bool read_whole_line(TextCursor& cursor, std::string& text);

// Outcome of taking a number from a line.
enum class Scan { ok, none, out_of_range };

// Skips white space (blank, tab, CR, LF, vertical tab, form feed) from `pos`,
// then takes an optional sign and decimal digits. On `none` (no digits) `pos`
// is left on the first character that is not white space. On `out_of_range`
// the value is clamped to the 32-bit range.
Scan scan_int(std::string_view text, size_t& pos, int32_t& value);

// As scan_int for a decimal real: an optional sign, digits with an optional
// ".", and an optional exponent of "e" or "E", an optional sign and digits;
// "." is the decimal point whatever the locale.
Scan scan_real(std::string_view text, size_t& pos, double& value);

// The characters from `pos` up to the next white space, shortened for a
// message, between quotes, control characters written as \xNN; "end of line"
// when nothing is left.
std::string token_at(std::string_view text, size_t pos);

// "<file>, line <n>", the place of a line in messages.
std::string place_of(const std::string& name, int32_t line);

// Shows "<file>, line <n>: <what>" and returns false.
bool fail_at(MessageSink& messages, const std::string& name, int32_t line, const std::string& what);
bool fail_at(const TextCursor& cursor, int32_t line, const std::string& what);

}  // namespace tarvek
