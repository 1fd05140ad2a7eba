/*
 * Checks how the plot program is called and where it is looked for. The argument test compares
 * whole lists, so order and absence count as much as content. The search test builds a small tree
 * of folders under the temporary directory, some holding a runnable tarvek-plot, and passes the
 * program's folder and a search path in as texts, so its cases do not depend on the real PATH.
 */
#include "app/plot_launcher.h"

#include <gtest/gtest.h>

#include "app/qt_print.h"

#include <QDir>
#include <QFile>
#include <filesystem>

namespace tarvek {
namespace {

TEST(PlotLauncher, ArgumentsCarryTheFlagOnlyForTwoFactors) {
    struct Case {
        bool interaction;  // box checked and enabled
        int nb_factors;
        QStringList expected;
    };
    // "--" first: a factor file typed as "--output=x.png" is still a file name.
    const Case cases[] = {
        {true, 2, {"--", "/runs/my data/output.fst", "factors.txt", "1"}},
        {false, 2, {"--", "/runs/my data/output.fst", "factors.txt", "0"}},
        {false, 3, {"--", "/runs/my data/output.fst", "factors.txt"}},
        {false, 0, {"--", "/runs/my data/output.fst", "factors.txt"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            plot_arguments("/runs/my data/", "output", "factors.txt", c.interaction, c.nb_factors),
            c.expected)
            << c.nb_factors;
    }
    // A run of several chains is plotted whole.
    EXPECT_EQ(plot_arguments("/r/", "lake", "f.txt", false, 1, 2),
              (QStringList{"--", "/r/lake_chain1.fst", "/r/lake_chain2.fst", "f.txt"}));
    // The factor file's name is all that differs from the call above, and with this one chain 1
    // goes alone.
    EXPECT_EQ(plot_arguments("/r/", "lake", "odd.fst", false, 1, 2),
              (QStringList{"--", "/r/lake_chain1.fst", "odd.fst"}));
}

class FindPlotProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The temporary directory may end in a slash; cleaned, the root matches paths that are
        // compared as text.
        root = QDir::cleanPath(QString::fromStdString(::testing::TempDir()) + "/find_plot_program");
        QDir(root).removeRecursively();
        for (const char* d : {"app", "bin", "cwd", "empty", "build/app", "build/plot"})
            QDir().mkpath(root + "/" + d);
        // build/app gets no program, so a search from there must reach its sibling build/plot.
        for (const char* d : {"app", "bin", "cwd", "build/plot"}) make_program(d);
        QFile(root + "/empty/tarvek-plot").open(QIODevice::WriteOnly);  // not executable
    }
    void TearDown() override { QDir(root).removeRecursively(); }

    void make_program(const QString& folder) {
        QFile file(root + "/" + folder + "/tarvek-plot");
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString at(const QString& folder) const { return root + "/" + folder + "/tarvek-plot"; }

    QString root;
};

TEST_F(FindPlotProgram, BesideTheProgramThenOnThePathNeverTheCurrentFolder) {
    const QString cwd_before = QDir::currentPath();
    // This folder holds a runnable program, which ".", "../cwd" and an empty path entry would all
    // find if relative entries were followed.
    QDir::setCurrent(root + "/cwd");
    struct Case {
        QString program_dir;
        QString path;
        QString expected;
    };
    const Case cases[] = {
        {root + "/app", root + "/bin", at("app")},
        {root + "/build/app", root + "/bin", at("build/plot")},  // the build tree
        {root + "/empty", root + "/bin", at("bin")},
        {root + "/empty", ":.:cwd:" + root + "/empty:" + root + "/bin", at("bin")},
        {root + "/empty", ".:cwd:../cwd:", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_plot_program(c.program_dir, c.path), c.expected) << c.path.toStdString();
    // The current folder belongs to the whole process, so later tests would otherwise start in
    // this one.
    QDir::setCurrent(cwd_before);
}

}  // namespace
}  // namespace tarvek
