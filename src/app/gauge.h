// The progress gauge: a horizontal bar from 0 to 100, filled in pure blue, with
// its percentage written across it (white over the filled part).
#pragma once

#include <QProgressBar>

namespace tarvek {

class Gauge : public QProgressBar {
    Q_OBJECT
  public:
    explicit Gauge(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvek
