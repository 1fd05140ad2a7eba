// Writing the figure to a file: PNG, SVG or PDF by the file's suffix.
#pragma once

#include <string>

#include "plot/plot_input.h"

namespace tarvek {

class FigureWidget;

enum class FigureFormat { none, png, svg, pdf };

// The format named by the suffix of `path` (any case); none for others.
FigureFormat figure_format(const std::string& path);

// Renders the figure at its export size into `path`. Returns an empty string
// on success, else what went wrong.
std::string save_figure(FigureWidget& figure, const std::string& path);

// Reads the results named by `arguments` and writes their figure to
// `arguments.output` without showing a window (with the offscreen platform,
// nothing appears on a screen). Returns an empty string on success, else the
// reading's or the writing's problem.
std::string export_results_figure(const PlotArguments& arguments);

}  // namespace tarvek
