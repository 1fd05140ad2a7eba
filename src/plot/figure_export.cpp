/*
 * Writes a figure widget to an image, vector or page file chosen by the path's suffix. Both export
 * functions follow one path: check the suffix, load the data, resize the widget, show it and
 * process events so the layout settles, then paint through save_painted. Problems travel back as
 * text, and an empty string means success.
 */
#include "plot/figure_export.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "plot/figure_widget.h"
#include "plot/study_figure.h"
#include "power/study_tables.h"

namespace tarvek {

namespace {

// Takes the text after the last dot, in lower case: "Out.PDF" gives "pdf". A dot in a directory
// name does not count, so "runs.v2/figure" gives an empty string.
std::string lower_suffix(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
    std::string suffix = path.substr(dot + 1);
    // tolower is undefined for negative char values, hence the unsigned char parameter.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix;
}

// Paints the figure onto a device of its size; false when painting could
// not start (the file could not be created).
bool paint_onto(const std::function<void(QPainter&)>& paint, QPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    paint(painter);
    // Ended here and not by the destructor, so that its result is returned too.
    return painter.end();
}

}  // namespace

FigureFormat figure_format(const std::string& path) {
    const std::string suffix = lower_suffix(path);
    if (suffix == "png") return FigureFormat::png;
    if (suffix == "svg") return FigureFormat::svg;
    if (suffix == "pdf") return FigureFormat::pdf;
    return FigureFormat::none;
}

std::string save_figure(FigureWidget& figure, const std::string& path) {
    return save_painted(
        figure, [&figure](QPainter& painter) { figure.paint_figure(painter); }, path);
}

std::string save_painted(QWidget& figure, const std::function<void(QPainter&)>& paint,
                         const std::string& path) {
    const QString file = QString::fromStdString(path);
    // The widget's present size, not export_size(): callers resize the widget first.
    const QSize size = figure.size();
    const std::string failed = path + " could not be written";
    switch (figure_format(path)) {
        case FigureFormat::png: {
            QImage image(size, QImage::Format_ARGB32);
            // A new QImage holds uninitialised pixels.
            image.fill(Qt::white);
            // The image is saved only after painting has succeeded.
            if (!paint_onto(paint, image) || !image.save(file, "PNG")) return failed;
            return {};
        }
        case FigureFormat::svg: {
            QSvgGenerator svg;
            svg.setFileName(file);
            svg.setSize(size);
            // A view box equal to the size keeps one painter unit at one pixel.
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle("Tarvek results");
            return paint_onto(paint, svg) ? std::string() : failed;
        }
        case FigureFormat::pdf: {
            QPdfWriter pdf(file);
            // At 72 dots per inch one pixel of the figure is one point of the page.
            pdf.setResolution(72);
            pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
            // Without margins the painter's origin is the page's corner and the figure fills the
            // page.
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle("Tarvek results");
            return paint_onto(paint, pdf) ? std::string() : failed;
        }
        case FigureFormat::none:
            break;
    }
    return path + ": the figure is written as .png, .svg or .pdf";
}

std::string export_results_figure(const PlotArguments& arguments) {
    // Tested before the results are read, so a wrong suffix fails at once.
    if (figure_format(arguments.output) == FigureFormat::none) {
        return arguments.output + ": the figure is written as .png, .svg or .pdf";
    }
    const PlotInput input = load_plot_input(arguments);
    if (input.read.problem != ResultsProblem::none) return input.read.message;
    FigureWidget figure;
    figure.show_input(input);
    // export_size() counts the plots that show_input created, so it has to come after it.
    figure.resize(figure.export_size());
    // Laying out the charts needs the widget shown; under the offscreen
    // platform that draws nothing on any screen.
    figure.show();
    QCoreApplication::processEvents();
    return save_figure(figure, arguments.output);
}

}  // namespace tarvek

namespace tarvek {

bool is_study_summary(const std::string& path) {
    return study_table_kind(path) != StudyTable::none;
}

std::string export_study_figure(const std::string& path, const std::string& output) {
    // The same order as for results: suffix, data, size, layout, painting.
    if (figure_format(output) == FigureFormat::none)
        return output + ": the figure is written as .png, .svg or .pdf";
    StudyFigure figure;
    const std::string problem = figure.show_table(path);
    if (!problem.empty()) return problem;
    figure.resize(figure.export_size());
    figure.show();
    // Delivers the pending layout events; paint_figure would otherwise work from stale positions.
    QCoreApplication::processEvents();
    return save_painted(
        figure, [&figure](QPainter& painter) { figure.paint_figure(painter); }, output);
}

}  // namespace tarvek
