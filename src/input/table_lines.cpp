/*
 * Wraps read_whole_line for tables, noting the line's number before reading and dropping a leading
 * byte-order mark.
 */
#include "input/table_lines.h"

namespace tarvek {

bool next_table_line(TableLines& lines, std::string& line) {
    lines.number = lines.cursor.line;
    if (!read_whole_line(lines.cursor, line)) return false;
    if (lines.number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    return true;
}

}  // namespace tarvek
