// An up-down control tied to a line edit: two arrow buttons (and the Up and
// Down keys in the edit) that step a position within a range and write it
// into the edit. The edit's owner keeps the position in step with the text.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarvek {

class UpDown : public QWidget {
    Q_OBJECT
  public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int position() const { return position_; }
    // Sets the position, held within the range; the edit's text is not touched.
    void setPosition(int value);
    // Moves the position by `steps` and writes it into the edit.
    void step(int steps);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* buddy_;
    int minimum_;
    int maximum_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace tarvek
