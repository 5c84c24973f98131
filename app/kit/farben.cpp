/*
 * Measures the contrast of two colours and shifts one of them until the pair is readable.
 * Luminance feeds the contrast ratio, and a stepwise search uses that ratio to find the nearest
 * colour that passes. lesbar() moves the text and keeps the background, akzent() moves the
 * background and keeps the text; the button style and the calendar's weekend colour build on these
 * two.
 */
#include "kit/farben.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace farben {

namespace {

double linear(double kanal) {
    return kanal <= 0.04045 ? kanal / 12.92 : std::pow((kanal + 0.055) / 1.055, 2.4);
}

// `farbe` moved in lightness in steps towards `ziel` (black or white) until
// it reaches the contrast with `gegen`; `ziel` itself if no step does.
QColor schiebe(const QColor& farbe, const QColor& gegen, const QColor& ziel, double mindestens) {
    // Each step covers 5 % of the way, and the first hit wins, so the colour changes as little as
    // the step size allows. Step 0 is left out because the callers have already tested the
    // unchanged colour.
    for (int schritt = 1; schritt <= 20; ++schritt) {
        const double t = schritt / 20.0;
        const QColor c = QColor::fromRgbF(
            static_cast<float>(farbe.redF() + (ziel.redF() - farbe.redF()) * t),
            static_cast<float>(farbe.greenF() + (ziel.greenF() - farbe.greenF()) * t),
            static_cast<float>(farbe.blueF() + (ziel.blueF() - farbe.blueF()) * t));
        if (kontrast(c, gegen) >= mindestens) {
            return c;
        }
    }
    return ziel;
}

}  // namespace

double leuchtdichte(const QColor& farbe) {
    const QColor c = farbe.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double kontrast(const QColor& a, const QColor& b) {
    const double la = leuchtdichte(a);
    const double lb = leuchtdichte(b);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21,
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor lesbar(const QColor& schrift, const QColor& grund, double mindestens) {
    if (kontrast(schrift, grund) >= mindestens) {
        return schrift;
    }
    // Against a dark background only lighter text can reach the contrast.
    const bool grundHell = leuchtdichte(grund) > 0.18;
    // Near a luminance of 0.18, black and white contrast about equally with the background, at
    // roughly 4.6:1. Picking the better side of that point means the default 4.5 can be reached
    // for any opaque background; for a higher `mindestens` the result may be plain black or white
    // that still falls short.
    return schiebe(schrift, grund, grundHell ? QColor(Qt::black) : QColor(Qt::white), mindestens);
}

Akzent akzent(const QPalette& palette) {
    const QColor schrift = palette.color(QPalette::HighlightedText);
    const QColor grund = palette.color(QPalette::Highlight);
    if (kontrast(schrift, grund) >= kMindestkontrast) {
        return {grund, schrift};
    }
    const bool schriftHell = leuchtdichte(schrift) > 0.18;
    // The direction depends on the text here, because the background is what moves: light text
    // darkens it, dark text lightens it.
    return {schiebe(grund, schrift, schriftHell ? QColor(Qt::black) : QColor(Qt::white),
                    kMindestkontrast),
            schrift};
}

QString wahlknopfStil(const QPalette& palette, bool gewaehlt) {
    // The accent is written into the sheet as fixed colour names, so a changed palette needs a new
    // call.
    const Akzent a = akzent(palette);
    return gewaehlt ? QStringLiteral(
                          "QPushButton { background: %1; color: %2;"
                          " border: 1px solid %1; border-radius: 4px; padding: 6px; }")
                          .arg(a.grund.name(), a.schrift.name())
                    : QStringLiteral(
                          "QPushButton { background: palette(button);"
                          " color: palette(button-text); border: 1px solid palette(mid);"
                          " border-radius: 4px; padding: 6px; }"
                          " QPushButton:focus { border: 2px solid %1; }")
                          .arg(a.grund.name());
}

void lesbaresWochenende(QCalendarWidget* kalender) {
    // On a white field pure red gives 4.0:1; 5 % towards black gives about 4.4 and 10 % about 4.8,
    // so the second step is taken.
    const QColor rot =
        lesbar(QColor(Qt::red), kalender->palette().color(QPalette::Base), kMindestkontrast);
    for (const Qt::DayOfWeek tag : {Qt::Saturday, Qt::Sunday}) {
        // Starts from the day's present format, so only the text colour changes.
        QTextCharFormat format = kalender->weekdayTextFormat(tag);
        format.setForeground(rot);
        kalender->setWeekdayTextFormat(tag, format);
    }
}

QPalette dunklePalette() {
    QPalette p;
    const QColor grund(0x2d, 0x2d, 0x30);
    const QColor feld(0x1f, 0x1f, 0x22);
    const QColor text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, grund);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, feld);
    p.setColor(QPalette::AlternateBase, grund);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, feld);
    p.setColor(QPalette::ToolTipText, text);
    // White on this blue gives only about 3.6:1, so akzent() darkens it: about 3.9, 4.3, then 4.7
    // at the third step, 15 % towards black.
    p.setColor(QPalette::Highlight, QColor(0x42, 0x8b, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x5a));
    p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x4c));
    p.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x66));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb0, 0xf0));
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // These must follow the calls without a group, which set the role for every group and would
    // overwrite the disabled greys.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

}  // namespace farben
