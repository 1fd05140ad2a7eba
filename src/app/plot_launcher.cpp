/*
 * Builds the plotting program's argument list, finds its executable and starts it detached. The
 * three functions don't call each other in a chain: launch_plot takes a ready list, normally from
 * plot_arguments, and asks find_plot_program for the path at each call. They keep no state between
 * calls.
 */
#include "app/plot_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "run/chain_seed.h"

namespace tarvek {

namespace {
const QString plot_program_name = "tarvek-plot";

// A folder can carry the execute bit too, so the plain-file test is needed as well.
bool is_program(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
}  // namespace

QStringList plot_arguments(const QString& outdir, const QString& out_file, const QString& factors,
                           bool interaction, int nb_factors, int chains) {
    // After "--" a factor file named like an option is still a file name.
    QStringList arguments{"--"};
    // Every chain's results; the plotting program takes each argument ending
    // in .fst for one, so a factor file named so leaves chain 1 alone.
    if (chains <= 1) {
        arguments << outdir + out_file + ".fst";
    } else if (factors.endsWith(".fst")) {
        // Chain numbers start at 1.
        arguments << outdir + QString::fromStdString(chain_prefix(out_file.toStdString(), 1)) +
                         ".fst";
    } else {
        for (int k = 1; k <= chains; ++k)
            arguments << outdir + QString::fromStdString(chain_prefix(out_file.toStdString(), k)) +
                             ".fst";
    }
    arguments << factors;
    // The checked box wins over the factor count: two factors give "1" with it and "0" without,
    // and one factor adds nothing.
    if (interaction)
        arguments << "1";
    else if (nb_factors == 2)
        arguments << "0";
    return arguments;
}

QString find_plot_program(const QString& program_dir, const QString& path_list) {
    // Order is priority: the first candidate that is an executable file wins.
    QStringList candidates{program_dir + "/" + plot_program_name,
                           program_dir + "/../plot/" + plot_program_name};
    for (const QString& folder : path_list.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) candidates << folder + "/" + plot_program_name;
    }
    for (const QString& candidate : candidates) {
        // cleanPath folds the ".." of the second candidate: /b/app/../plot becomes /b/plot.
        if (is_program(candidate)) return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return {};
}

void launch_plot(const QStringList& arguments) {
    const QString program =
        find_plot_program(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH"));
    if (!program.isEmpty()) QProcess::startDetached(program, arguments);
}

}  // namespace tarvek
