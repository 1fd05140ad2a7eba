// The lines of the small tables users bring (a popmap, an environment table,
// a GENEPOP file), read with the care of the genotype reader: LF, CR LF or a
// lone CR (spreadsheets' "CSV (Macintosh)") end a line, a UTF-8 byte-order
// mark at the start is dropped, and a NUL byte, a line longer than
// max_line_bytes or a stop request ends the reading with a message naming the
// file and the line, so that neither a binary file nor an endless stream
// fills the memory or keeps the user waiting.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "input/reading_hooks.h"
#include "input/text_scan.h"

namespace tarvek {

// Keeps the one message of a failed reading in a string, and asks the hooks
// whether to stop. The hooks are copied, so a temporary may be passed.
class ProblemSink final : public MessageSink {
  public:
    ProblemSink(std::string& problem, const ReadingHooks& hooks)
        : problem_(problem), hooks_(hooks) {}
    void show_message(const std::string& text) override { problem_ = text; }
    bool stop_requested() override { return hooks_.stop_requested && hooks_.stop_requested(); }

  private:
    std::string& problem_;
    ReadingHooks hooks_;
};

// A table being read line by line.
struct TableLines {
    TableLines(std::istream& in, const std::string& name, std::string& problem,
               const ReadingHooks& hooks)
        : sink(problem, hooks), cursor{in, name, sink} {}
    ProblemSink sink;
    TextCursor cursor;
    int32_t number = 0;  // the number of the line last read, from 1
};

// Reads the next line, without its line end, into `line`. False at the end
// of the file, and after a failure (then `cursor.failed` is set and the
// problem holds "<file>, line <n>: " and why).
bool next_table_line(TableLines& lines, std::string& line);

}  // namespace tarvek
