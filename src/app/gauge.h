// The progress gauge: a horizontal bar from 0 to 100, filled in pure blue, with
// its percentage written across it (white over the filled part).
#pragma once

#include <QProgressBar>

namespace tarvek {

class Gauge : public QProgressBar {
    Q_OBJECT
  public:
    explicit Gauge(QWidget* parent = nullptr);

    // Sets the value and leaves the drawing to the next handling of the
    // window's events (setValue alone draws at once, a cost a run would pay
    // at every percent).
    void setPercent(int percent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvek
