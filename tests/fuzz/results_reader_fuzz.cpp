// The results reader on any bytes. The first byte gives the layouts to try:
// up to b % 4 factor keys, the interaction unknown, present or absent as
// (b / 4) % 3 is 0, 1 or 2 ("2", 50, is two keys with the interaction
// unknown, the layout of the test runs); the rest is the results file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_messages.h"
#include "summary/results_reader.h"

using namespace tarvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t keys = data[0] % 4;
    const int which = (data[0] / 4) % 3;
    const std::optional<bool> interaction =
        which == 0 ? std::nullopt : std::optional<bool>(which == 1);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ResultsTable table;
    const ResultsRead read =
        parse_results(text, "fuzz.fst", columns_up_to(keys, interaction), table);
    fuzz::require((read.problem == ResultsProblem::none) == read.message.empty(),
                  "a message exactly when there is a problem");
    if (read.problem != ResultsProblem::none) return 0;
    const size_t rows = table.iteration.size();
    fuzz::require(rows >= 1 && table.sigma2.size() == rows && table.log_lik.size() == rows &&
                      table.model.size() == rows && table.a0.size() == rows,
                  "every column has every row");
    for (const auto& column : table.F) fuzz::require(column.size() == rows, "F has every row");
    for (const auto& column : table.coefficient) {
        fuzz::require(column.size() == rows, "every coefficient has every row");
    }
    describe_layout(table);
    drop_first_rows(table, rows / 2);
    fuzz::require(table.iteration.size() == rows - rows / 2, "rows dropped from the start");
    return 0;
}
