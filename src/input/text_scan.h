// The pieces both input files are read with: keys found up to "=", the rest of
// a line, whole lines, and integer and real tokens taken from a line. The
// cursor counts lines so that every message can name the line at fault.
//
// A line ends with LF, CR LF or a lone CR. Only text is read: a NUL byte, or a
// line longer than the cursor allows, ends the reading with a message naming
// the line, and so does a stop request of the message sink (checked at every
// line end and every mebibyte within a line), so that an endless or binary
// stream neither fills the memory nor keeps the user waiting.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "input/message_sink.h"

namespace tarvek {

// The longest line the readers take: far beyond any real line (a locus line
// with 100000 allele counts is well under 1 MiB), yet a bound on the memory
// one line may take.
inline constexpr size_t max_line_bytes = size_t{64} << 20;

// A text stream being read, with its name and the number of the line that the
// next character belongs to (from 1).
struct TextCursor {
    std::istream& in;
    std::string name;       // the file's name as it appears in messages
    MessageSink& messages;  // where a reading failure is reported
    int32_t line = 1;
    size_t longest_line = max_line_bytes;  // characters a line may hold
    // Set once reading has failed on the stream itself (a NUL byte, a line
    // too long, a stop request); its message has been shown.
    bool failed = false;
};

// Reads the key text up to the next "=", which is consumed. Returns false when
// no "=" follows (end of file, or `cursor.failed`): there is no further key.
// `key_line` gets the number of the line that holds the "=". Every line end in
// the key text is given as LF; of the lines before the last only the final
// 4096 characters are kept, so that a file of lines without "=" takes no
// memory.
bool read_key_text(TextCursor& cursor, std::string& key, int32_t& key_line);

// Reads the rest of the current line into `text`; its line end is consumed.
// False only when `cursor.failed`.
bool read_rest_of_line(TextCursor& cursor, std::string& text);

// Reads the next whole line into `text`, without its line end; false when the
// file has ended (or `cursor.failed`).
bool read_whole_line(TextCursor& cursor, std::string& text);

// Bytes between the cursor and the end of the stream, or -1 when the stream
// cannot tell (a pipe or a terminal).
int64_t bytes_left(TextCursor& cursor);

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

// `text` for a message: between double quotes, cut to its first `shown`
// characters (then "..."), control characters written as \xNN.
std::string quoted(std::string_view text, size_t shown = 60);

// As quoted, without the quotes.
std::string printable(std::string_view text, size_t shown = 60);

// For text already in memory, split at LF: "<file>, line <n>: " and what makes
// it no text file to read (a NUL byte, a line longer than max_line_bytes) at
// the first line at fault; empty when there is none.
std::string not_text_problem(std::string_view text, const std::string& name);

// "<file>, line <n>", the place of a line in messages.
std::string place_of(const std::string& name, int32_t line);

// Shows "<file>, line <n>: <what>" and returns false.
bool fail_at(MessageSink& messages, const std::string& name, int32_t line, const std::string& what);
bool fail_at(const TextCursor& cursor, int32_t line, const std::string& what);

}  // namespace tarvek
