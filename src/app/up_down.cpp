/*
 * Stacks two arrow buttons beside a line edit and turns clicks and key presses into steps of one.
 * Both routes end in step, which has setPosition clamp the new position and then writes it into
 * the edit. Text typed into the edit is not read here, so a step starts from the last position
 * set, whatever the edit shows.
 */
#include "app/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvek {

namespace {
QToolButton* arrow_button(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}
}  // namespace

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      minimum_(minimum),
      maximum_(maximum),
      position_(minimum),
      up_(arrow_button(Qt::UpArrow, this)),
      down_(arrow_button(Qt::DownArrow, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    const int height = buddy->sizeHint().height();
    // The arrows scale with the edit: a hint of 24 pixels gives a width of 18.
    up_->setFixedWidth(height * 3 / 4);
    down_->setFixedWidth(height * 3 / 4);
    setFixedHeight(height);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy->installEventFilter(this);
}

void UpDown::setPosition(int value) {
    position_ = std::clamp(value, minimum_, maximum_);
}

void UpDown::step(int steps) {
    // In a range of 1 to 10, a step up from 10 stays at 10.
    setPosition(position_ + steps);
    buddy_->setText(QString::number(position_));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Returning true keeps these two keys from the edit; other events go on to it.
            return true;
        }
    }
    return false;
}

}  // namespace tarvek
