// Starting the plotting program, tarvek-plot, on a main results file.
#pragma once

#include <QString>
#include <QStringList>

namespace tarvek {

// The plotting program's arguments: "--", so that nothing after it is taken
// for an option, the main results file (outdir + out_file + ".fst"), or with
// several chains each chain's (outdir + out_file + "_chain<k>.fst"), the
// factor file as typed, then "1" when the interaction box is checked and
// enabled, else "0" when there are two factors, else nothing.
QStringList plot_arguments(const QString& outdir, const QString& out_file, const QString& factors,
                           bool interaction, int nb_factors, int chains = 1);

// Where tarvek-plot is: beside the program (or in the build tree's plot
// folder beside it), then in the absolute folders of `path_list` (the PATH).
// Never the current folder: empty, "." and relative PATH entries are skipped.
// Empty when it is nowhere.
QString find_plot_program(const QString& program_dir, const QString& path_list);

// Starts tarvek-plot with `arguments`, without a shell and without waiting.
// A program that is not found or does not start is silently ignored.
void launch_plot(const QStringList& arguments);

}  // namespace tarvek
