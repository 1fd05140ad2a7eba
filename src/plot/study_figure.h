// The figure of a study's summary: for a power study, one plot per term of
// the probability of detecting it against its effect size (a line for the
// inclusion threshold and for Bayes factors of 3 and 10) and one of the
// coverage of the 90% intervals; for a calibration, the histogram of the
// ranks of each parameter's true values against the count a calibrated
// sampler expects in each bin.
#pragma once

#include <QLabel>
#include <QSize>
#include <QWidget>
#include <string>

namespace tarvek {

class StudyFigure : public QWidget {
    Q_OBJECT
  public:
    explicit StudyFigure(QWidget* parent = nullptr);

    // Reads the summary at `path` and draws it; the reading's problem, or
    // an empty string.
    std::string show_table(const std::string& path);

    QSize export_size() const;
    void paint_figure(QPainter& painter);

  private:
    QLabel* title_;
    int plots_ = 0;
};

}  // namespace tarvek
