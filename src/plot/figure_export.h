// Writing the figure to a file: PNG, SVG or PDF by the file's suffix.
#pragma once

#include <functional>
#include <string>

#include "plot/plot_input.h"

class QPainter;
class QWidget;

namespace tarvek {

class FigureWidget;

enum class FigureFormat { none, png, svg, pdf };

// The format named by the suffix of `path` (any case); none for others.
FigureFormat figure_format(const std::string& path);

// Renders the figure at its export size into `path`. Returns an empty string
// on success, else what went wrong.
std::string save_figure(FigureWidget& figure, const std::string& path);

// The same for any widget of the figure's size that `paint` draws.
std::string save_painted(QWidget& figure, const std::function<void(QPainter&)>& paint,
                         const std::string& path);

// Whether `path` is the summary of a power study or of a calibration
// (tarvek power), which has a figure of its own.
bool is_study_summary(const std::string& path);

// Writes the figure of the study summary at `path` to `output`; an empty
// string on success, else what went wrong.
std::string export_study_figure(const std::string& path, const std::string& output);

// Reads the results named by `arguments` and writes their figure to
// `arguments.output` without showing a window (with the offscreen platform,
// nothing appears on a screen). Returns an empty string on success, else the
// reading's or the writing's problem.
std::string export_results_figure(const PlotArguments& arguments);

}  // namespace tarvek
