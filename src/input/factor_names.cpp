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

// Reading names has nothing to report: what cannot be read is no name.
class NoMessages final : public MessageSink {
  public:
    void show_message(const std::string&) override {}
};

}  // namespace

std::string factor_name_of_key(const std::string& key) {
    if (key.empty() || key.back() != ']') return trimmed(key);
    const std::string inner = key.substr(0, key.size() - 1);
    const size_t bracket = inner.rfind('[');
    if (bracket != std::string::npos) return trimmed(inner.substr(bracket + 1));
    const size_t line_end = inner.rfind('\n');
    return trimmed(line_end == std::string::npos ? inner : inner.substr(line_end + 1));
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
        read_rest_of_line(cursor, values);  // the factor's values
    }
    return names;
}

bool read_factor_names(const std::string& path, std::vector<std::string>& names,
                       std::string& problem) {
    names.clear();
    std::error_code ec;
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
