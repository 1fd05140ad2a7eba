#include "app/tform1.h"

#include <QCheckBox>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "app/form_fixture.h"
#include "app/up_down.h"

namespace tarvek {
namespace {

using Controls = FormTest;

// Rows run in order on one form, so each starts from the state left by the row before. The
// rejected texts expect position 0 because "0" came just before them, and the arrow row reaches 2
// only because "1" precedes it.
TEST_F(Controls, FactorCountDrivesInteractionFactorFileAndJump) {
    struct Step {
        std::function<void(TForm1&)> act;
        bool inter_enabled;
        // Holds for a position of 1 or more, whereas the interaction box is enabled at exactly 2.
        bool factor_controls;  // factors, Browsefactors and RJcheck enabled
        int position;
        bool message;
    };
    auto type = [](const char* text) {
        // Captures by copy because the action runs after type() has returned; the pointer stays
        // valid since the rows pass string literals.
        return [=](TForm1& f) { control<QLineEdit>(f, "nb_factors2")->setText(text); };
    };
    const Step steps[] = {
        {type("3"), false, true, 3, false},
        {type("2"), true, true, 2, false},
        {type("0"), false, false, 0, false},
        {type(""), false, false, 0, true},  // not a whole number: nothing changes
        {type("x1"), false, false, 0, true},
        {type("1"), false, true, 1, false},
        {[](TForm1& f) { control<UpDown>(f, "nb_factors")->step(1); }, true, true, 2,
         false},                                   // the up arrow
        {type("2000"), false, true, 1000, false},  // the up-down holds its range
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Emptied before the action so that the count below belongs to this step alone.
        messages.clear();
        s.act(*form);
        SCOPED_TRACE("step " + std::to_string(i) + ", text " +
                     edit("nb_factors2")->text().toStdString());
        EXPECT_EQ(box("inter")->isEnabled(), s.inter_enabled);
        EXPECT_TRUE(box("inter")->isChecked());  // its check mark never changes
        EXPECT_EQ(edit("factors")->isEnabled(), s.factor_controls);
        EXPECT_EQ(control<QToolButton>(*form, "Browsefactors")->isEnabled(), s.factor_controls);
        EXPECT_EQ(box("RJcheck")->isEnabled(), s.factor_controls);
        EXPECT_EQ(control<UpDown>(*form, "nb_factors")->position(), s.position);
        EXPECT_EQ(messages.size(), s.message ? 1u : 0u);
        RunSettings settings;
        // An empty result means the settings were read; stopping here keeps the next two checks
        // from using a partly filled struct.
        ASSERT_EQ(form->read_settings(settings), "");
        // The box stays checked throughout, so the request must follow its enabled state, not the
        // check mark alone.
        EXPECT_EQ(settings.inter_requested, s.inter_enabled);
        EXPECT_EQ(settings.nb_factors, s.position);
    }
}

TEST_F(Controls, PilotRunCountEnablesThePilotReportBox) {
    struct Step {
        const char* text;
        bool enabled;
    };
    box("pilots")->setChecked(true);
    // Leading zeros and trailing text are covered: "007" and "3x" enable the box, "000" does not.
    // The opening "0" is what clears the mark set above.
    const Step steps[] = {{"0", false}, {"10", true},   {"", false},
                          {"3x", true}, {"000", false}, {"007", true}};
    for (const Step& s : steps) {
        edit("nb_pilot")->setText(s.text);
        EXPECT_EQ(box("pilots")->isEnabled(), s.enabled) << s.text;
        EXPECT_FALSE(box("pilots")->isChecked()) << s.text;  // cleared once, never set again
    }
}

TEST_F(Controls, BrowseButtonsFillTheirFieldsUnlessCancelled) {
    auto browse = [&](const char* name) { control<QToolButton>(*form, name)->click(); };
    picked_file = "/data/lake/alleles.txt";
    browse("Browsegenotypes");
    // Both file buttons take their answer from picked_file, so it has to change between the
    // clicks.
    picked_file = "/data/lake/factors.txt";
    browse("Browsefactors");
    picked_folder = "/data/lake";
    browse("Browseoutdir");
    EXPECT_EQ(edit("genotypes")->text(), "/data/lake/alleles.txt");
    EXPECT_EQ(edit("factors")->text(), "/data/lake/factors.txt");
    // The picked folder had no trailing slash; the field gains one.
    EXPECT_EQ(edit("outdir")->text(), "/data/lake/");

    // An empty pick plays the part of a cancelled dialog, and the earlier text must survive it.
    picked_file.clear();
    picked_folder.clear();
    for (const char* name : {"Browsegenotypes", "Browsefactors", "Browseoutdir"}) browse(name);
    EXPECT_EQ(edit("genotypes")->text(), "/data/lake/alleles.txt");
    EXPECT_EQ(edit("outdir")->text(), "/data/lake/");
}

// The box names what it gives: speed, with the less exact arithmetic.
TEST_F(Controls, PrecisionBoxNamesWhatItGives) {
    EXPECT_EQ(box("double_precision")->text(), "Faster arithmetic (double precision)");
    EXPECT_TRUE(
        box("double_precision")->toolTip().startsWith("The same model in double precision"));
}

TEST_F(Controls, HelpPageComesFromTheFirstFolderHoldingHelpRtf) {
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "first");
    write_file("first/help.rtf", "{\\rtf1 First}");
    struct Case {
        QStringList folders;
        QString starts_with;  // of the page's text
        bool message;
    };
    // The first two cases hold the same folders with the last two swapped, so only search order
    // can explain the different page. An empty folder is passed over without a message if a later
    // one has the file.
    const Case cases[] = {
        {{path("empty"), path("first"), HELP_SOURCE_DIR}, "First", false},
        {{path("empty"), HELP_SOURCE_DIR, path("first")}, "Tarvek v2.0", false},
        {{path("empty")}, "", true},
    };
    for (const Case& c : cases) {
        help_folders = c.folders;
        messages.clear();
        // Built after help_folders is set and messages is cleared, so the page and any message
        // come from this case.
        TForm1 window(recording_dialogs());
        const QString text = control<QTextEdit>(window, "help_rich")->toPlainText();
        EXPECT_TRUE(text.startsWith(c.starts_with)) << text.left(40).toStdString();
        // Every text starts with an empty string, so the check above proves nothing for the last
        // case; this one requires an empty page there and a filled one elsewhere.
        EXPECT_EQ(c.starts_with.isEmpty(), text.isEmpty());
        // Must stop the test on a mismatch, since messages[0] is read next.
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            // Searching backwards from position 0 can match only at the start, making this a
            // prefix test.
            EXPECT_EQ(messages[0].rfind("Could not open help.rtf", 0), 0u);
        }
        // The shipped guide shows no RTF of its own.
        EXPECT_FALSE(text.contains('\\') || text.contains('{') || text.contains("rtf1"));
    }
}

}  // namespace
}  // namespace tarvek
