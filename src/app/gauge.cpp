/*
 * Paints a progress bar by hand: frame, background, blue part, then the text twice, the second
 * time clipped to the blue part so that a digit crossed by its edge changes colour there.
 */
#include "app/gauge.h"

#include <QPainter>

namespace tarvek {

Gauge::Gauge(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setFormat("%p%");
}

void Gauge::setPercent(int percent) {
    setUpdatesEnabled(false);
    setValue(percent);
    setUpdatesEnabled(true);  // schedules the drawing
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.fillRect(inside, palette().color(QPalette::Base));

    // At least 1, so an empty range cannot divide by zero.
    const int span = std::max(1, maximum() - minimum());
    // An inside 200 pixels wide at 25 percent gives 200 * 25 / 100 = 50.
    const int filled = inside.width() * (value() - minimum()) / span;
    // A reset bar has a value below its minimum, hence the floor at 0.
    const QRect bar(inside.left(), inside.top(), std::max(0, filled), inside.height());
    painter.fillRect(bar, QColor(0, 0, 255));

    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(inside, Qt::AlignCenter, text());
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text());
}

}  // namespace tarvek
