/*
 * Arranges items in centred lines and wraps them when the width runs out. One routine, ordne(),
 * does the line breaking both for measuring and for placing, so the height reported for a width
 * matches the arrangement made at that width. The layout owns its items and frees them when
 * destroyed.
 */
#include "kit/flusslayout.h"

#include <QWidget>
#include <algorithm>

FlussLayout::FlussLayout(QWidget* parent, int abstand) : QLayout(parent), abstand_(abstand) {
    setContentsMargins(0, 0, 0, 0);
}

FlussLayout::~FlussLayout() {
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget to its parent.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlussLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlussLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlussLayout::heightForWidth(int breite) const {
    // A dry run: nothing is placed, and the height of 0 has no effect because lines break on width
    // alone.
    return ordne(QRect(0, 0, breite, 0), false);
}

QSize FlussLayout::minimumSize() const {
    QSize groesse;
    // The largest single item is enough, as the others can wrap below it.
    for (const QLayoutItem* item : items_) {
        groesse = groesse.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return groesse + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlussLayout::sizeHint() const {
    int breite = 0;
    int hoehe = 0;
    // The preferred size is everything on one line.
    for (const QLayoutItem* item : items_) {
        breite += item->sizeHint().width() + (breite > 0 ? abstand_ : 0);
        hoehe = std::max(hoehe, item->sizeHint().height());
    }
    return {breite, hoehe};
}

void FlussLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    ordne(rect, true);
}

// Fills line after line; each line is centred in the width.
int FlussLayout::ordne(const QRect& rect, bool setzen) const {
    const QRect bereich = rect.marginsRemoved(contentsMargins());
    int y = bereich.y();
    int i = 0;
    while (i < items_.size()) {
        int breite = 0;
        int hoehe = 0;
        int ende = i;
        while (ende < items_.size()) {
            const QSize s = items_[ende]->sizeHint();
            const int neu = breite + (ende > i ? abstand_ : 0) + s.width();
            // The first item of a line is accepted however wide it is; otherwise `ende` would stay
            // at `i` and the outer loop would never finish.
            if (ende > i && neu > bereich.width()) {
                break;
            }
            breite = neu;
            hoehe = std::max(hoehe, s.height());
            ++ende;
        }
        if (setzen) {
            // Three items 60 wide with a gap of 8 in a width of 150: two fill 128 and start at x =
            // 11 and 79, the third would need 196 and goes alone to x = 45 on the next line.
            int x = bereich.x() + std::max(0, (bereich.width() - breite) / 2);
            for (int k = i; k < ende; ++k) {
                const QSize s = items_[k]->sizeHint();
                items_[k]->setGeometry(
                    QRect(QPoint(x, y), QSize(std::min(s.width(), bereich.width()), hoehe)));
                x += s.width() + abstand_;
            }
        }
        y += hoehe + abstand_;
        i = ende;
    }
    return y - bereich.y() - (items_.isEmpty() ? 0 : abstand_) + contentsMargins().top() +
           contentsMargins().bottom();
}
