// The plotting program's window: the figure of a results file, refreshed on
// request (the button or F5) and every few seconds when a file has changed,
// or a message saying why there is nothing to show yet.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "plot/plot_input.h"

class QLabel;
class QStackedWidget;
class QTimer;

namespace tarvek {

class FigureWidget;

class PlotWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PlotWindow(PlotArguments arguments, QWidget* parent = nullptr);

    // Reads the file again and redraws. Returns the reading's problem (none
    // when the figure shows rows).
    ResultsProblem refresh();

    FigureWidget& figure() { return *figure_; }
    const QString& message() const { return message_text_; }

    static constexpr int refresh_ms = 3000;  // how often a change is looked for

  private:
    // The size and time of every results file, to see whether one changed.
    QString files_state() const;
    void refresh_if_changed();
    void show_message(const QString& text);

    PlotArguments arguments_;
    QStackedWidget* pages_;
    QLabel* message_;
    QLabel* status_;
    FigureWidget* figure_;
    QTimer* timer_;
    QString message_text_;
    QString seen_;  // files_state() when last read
};

}  // namespace tarvek
