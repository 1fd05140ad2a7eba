/*
 * Converts between factor names and the bracketed keys of a factor file, and lists the names found
 * in such a file. Characters that would upset the key syntax are written as %XX, and both
 * directions must agree on which ones for a name to survive the round trip. Reading trims the key
 * before decoding it, so blanks that were encoded at the ends of a name are kept.
 */
#include "input/factor_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "input/factor_file.h"
#include "input/text_scan.h"

namespace tarvek {

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// `text` with every %XX replaced by the byte it stands for.
std::string decoded(const std::string& text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text and be hexadecimal, otherwise the % is copied as it
        // stands. "%41" gives 4 * 16 + 1 = 65, the letter A. Decoded bytes are not scanned again,
        // so "%2541" becomes "%41".
        const int high = i + 2 < text.size() && text[i] == '%' ? hex_value(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low >= 0) {
            name += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

// Reading names has nothing to report: what cannot be read is no name.
class NoMessages final : public MessageSink {
  public:
    void show_message(const std::string&) override {}
};

}  // namespace

std::string factor_name_of_key(const std::string& key) {
    if (key.empty() || key.back() != ']') return decoded(trimmed(key));
    const std::string inner = key.substr(0, key.size() - 1);
    // The last bracket counts, because a key text may carry a title or other words in front:
    // "factor [a]" yields "a".
    const size_t bracket = inner.rfind('[');
    if (bracket != std::string::npos) return decoded(trimmed(inner.substr(bracket + 1)));
    // Without an opening bracket only the last line of the key text is taken, which drops title
    // lines above it.
    const size_t line_end = inner.rfind('\n');
    return decoded(trimmed(line_end == std::string::npos ? inner : inner.substr(line_end + 1)));
}

std::string factor_key_of_name(const std::string& name) {
    std::string key = "[";
    for (size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because a negative char would pass the test below 0x20 and index the hex
        // digits out of range.
        const auto byte = static_cast<unsigned char>(name[i]);
        const bool at_either_end = i == 0 || i + 1 == name.size();
        const bool blank = byte == ' ' || byte == '\t';
        if (byte < 0x20 || byte == 0x7f || byte == '%' || byte == '=' || byte == '[' ||
            byte == ']' || (blank && at_either_end)) {
            const char* hex = "0123456789ABCDEF";
            key += '%';
            // The high four bits come first: '=' is 0x3D, so digits 3 and 13 give "%3D", and the
            // name "a=b" becomes "[a%3Db]".
            key += hex[byte >> 4];
            key += hex[byte & 15];
        } else {
            key += static_cast<char>(byte);
        }
    }
    key += ']';
    // A key text of fewer than four characters is not a factor key.
    return key.size() < 4 ? "factor " + key : key;
}

std::vector<std::string> read_factor_names(std::istream& in) {
    std::vector<std::string> names;
    NoMessages quiet;
    TextCursor cursor{in, "", quiet};
    std::string key;
    std::string values;
    int32_t key_line = 0;
    while (read_key_text(cursor, key, key_line)) {
        if (!is_factor_key(key)) continue;
        names.push_back(factor_name_of_key(key));
        // Moves past the values so that they do not end up in the next key text.
        read_rest_of_line(cursor, values);  // the factor's values
    }
    return names;
}

bool read_factor_names(const std::string& path, std::vector<std::string>& names,
                       std::string& problem) {
    names.clear();
    std::error_code ec;
    // Checked separately because on some systems opening a directory as a stream succeeds. With
    // `ec` a failed lookup does not throw but falls through to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        problem = path + ": is a directory, not a factor file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    names = read_factor_names(in);
    return true;
}

}  // namespace tarvek
