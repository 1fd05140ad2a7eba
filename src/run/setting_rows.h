// The settings of a run, one row each: how the command line, the run record
// and the window name a setting, how its value is written and read, and when
// it is named. The command-line options, the run record's reader and writer,
// the command that repeats a run and the window's fields are all made from
// these rows; the defaults are those of RunSettings and ConvertSettings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "input/convert_input.h"
#include "run/run_settings.h"

namespace tarvek {

// What a setting's value is.
enum class SettingKind {
    whole,   // a whole number, 0 and up unless the row's bounds say otherwise
    number,  // a real number
    yes_no,  // a switch
    text,    // a file name or other text
};

// How a command takes the setting.
enum class OptionForm {
    value,         // --option VALUE
    flag,          // --option when the switch is on
    negated_flag,  // --option when the switch is off (the option says "no-...")
};

// One setting held in a `Holder` (RunSettings, or the ConvertSettings of a
// conversion).
template <typename Holder>
struct SettingRow {
    const char* key;     // its key in the run record
    const char* option;  // its option, without "--"
    OptionForm form;
    SettingKind kind;
    const char* help;  // the option's help
    // The value as the record and the command write it ("yes"/"no" for a
    // switch), and read back from such text: false when it is no valid value.
    std::function<std::string(const Holder&)> text;
    std::function<bool(Holder&, const std::string&)> read;
    // Whether the command that repeats a run names it (else it is the default,
    // or does not apply).
    std::function<bool(const Holder&)> in_command;
    // Whether the run record has its line.
    std::function<bool(const Holder&)> in_record;
    bool recorded = true;                   // a run record may hold it (in_record says when)
    bool checked = true;                    // `tarvek check` takes it too (else `run` only)
    double low = 0, high = 0;               // bounds of a value, when high > low
    std::vector<std::string> choices = {};  // the values allowed, when not empty
    const char* field = "";  // the window's field holding it (object name); "" for none
    const char* label = "";  // the window's name for it in messages
};

// The settings of a run besides its sources, in the order of the run record.
const std::vector<SettingRow<RunSettings>>& run_setting_rows();

// The sources of a conversion (a VCF, GENEPOP or STRUCTURE file and its
// layout, the popmap, the environment table, the filters), in the order of the run record.
const std::vector<SettingRow<ConvertSettings>>& source_setting_rows();

// The name of a precision ("extended", "double") and the precision of a name.
const char* precision_name(Precision p);
bool read_precision(const std::string& name, Precision& p);

// A real in the fewest digits that read back to the same double.
std::string exact_text(double v);

}  // namespace tarvek
