/*
 * Shows either the figure or a message, and keeps it in step with the results files on disk. The
 * button, the shortcut and the timer all end in refresh(), which reads everything anew and picks
 * the page; the timer goes there only when files_state() differs from the state kept in seen_. The
 * constructor does the first reading itself, once the pages and the status line exist.
 */
#include "plot/plot_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "plot/figure_widget.h"

namespace tarvek {

PlotWindow::PlotWindow(PlotArguments arguments, QWidget* parent)
    : QWidget(parent),
      arguments_(std::move(arguments)),
      pages_(new QStackedWidget),
      message_(new QLabel),
      status_(new QLabel),
      figure_(new FigureWidget),
      timer_(new QTimer(this)) {
    // The arguments must hold at least one results file, since the first is used here unchecked.
    QString title = QString("Tarvek plot: %1").arg(QString::fromStdString(arguments_.results[0]));
    if (arguments_.results.size() > 1)
        title += QString(" and %1 more chains").arg(arguments_.results.size() - 1);
    setWindowTitle(title);
    auto* refresh_button = new QPushButton("Refresh (F5)");
    connect(refresh_button, &QPushButton::clicked, this, [this] { refresh(); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
            [this] { refresh(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(refresh_button);
    bar->addWidget(status_, 1);

    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = message_->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    message_->setFont(font);
    auto* scroll = new QScrollArea;
    scroll->setWidget(figure_);
    scroll->setWidgetResizable(true);
    // The order fixes the page numbers used later: 0 is the message, 1 the figure.
    pages_->addWidget(message_);
    pages_->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pages_, 1);
    resize(1300, 950);

    connect(timer_, &QTimer::timeout, this, [this] { refresh_if_changed(); });
    timer_->start(refresh_ms);
    refresh();
}

ResultsProblem PlotWindow::refresh() {
    // The state is noted before the reading: if a file grows while it is being read, the next tick
    // sees a difference and reads again. Noted afterwards, that growth would go unseen until the
    // next change.
    seen_ = files_state();
    const PlotInput input = load_plot_input(arguments_);
    const QString when = QDateTime::currentDateTime().toString("HH:mm:ss");
    if (input.read.problem != ResultsProblem::none) {
        show_message(QString::fromStdString(input.read.message));
        status_->setText(QString("Nothing to show (looked at %1); the file is looked at again "
                                 "every %2 s.")
                             .arg(when)
                             .arg(refresh_ms / 1000));
        return input.read.problem;
    }
    // Keeps message() empty for as long as the figure is shown.
    message_text_.clear();
    figure_->show_input(input);
    pages_->setCurrentIndex(1);
    status_->setText(QString("%1 rows read at %2; refreshed every %3 s while the file grows.")
                         .arg(input.summary.rows)
                         .arg(when)
                         .arg(refresh_ms / 1000));
    return ResultsProblem::none;
}

QString PlotWindow::files_state() const {
    QString state;
    for (const std::string& file : arguments_.results) {
        const QFileInfo info(QString::fromStdString(file));
        // A file that does not exist yet has a state too, so its appearance counts as a change.
        // One file present and one absent give a text such as "2048 1700000000000;none;".
        state +=
            info.exists()
                ? QString("%1 %2;").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                : QString("none;");
    }
    return state;
}

void PlotWindow::refresh_if_changed() {
    // Only sizes and times are compared, so a tick without a change costs no reading of the
    // contents.
    if (files_state() != seen_) refresh();
}

void PlotWindow::show_message(const QString& text) {
    message_text_ = text;
    message_->setText(text);
    pages_->setCurrentIndex(0);
}

}  // namespace tarvek
