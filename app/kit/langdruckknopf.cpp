/*
 * Splits a press in two with a single-shot timer: held for 500 ms it counts as long while the
 * button is still down, let go earlier it counts as short.
 */
#include "kit/langdruckknopf.h"

#include <QContextMenuEvent>
#include <QTimer>

LangdruckKnopf::LangdruckKnopf(QWidget* parent) : QPushButton(parent), halten_(new QTimer(this)) {
    halten_->setSingleShot(true);
    halten_->setInterval(500);
    connect(halten_, &QTimer::timeout, this, [this] {
        langGedrueckt_ = true;
        emit lang();
    });
    connect(this, &QPushButton::pressed, this, [this] {
        // A long press let go outside the button brings no click to clear the flag, so each press
        // clears it.
        langGedrueckt_ = false;
        halten_->start();
    });
    connect(this, &QPushButton::released, halten_, &QTimer::stop);
    // A press that already counted as long is not also a tap.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!langGedrueckt_) {
            emit kurz();
        }
        langGedrueckt_ = false;
    });
}

void LangdruckKnopf::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    emit lang();
}
