// Colours taken from the palette and made readable: a fixed colour that reads
// well on a light desktop is often unreadable on a dark one, so every accent
// is derived from the palette and pushed until its text reaches 4.5:1.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QCalendarWidget;

namespace farben {

// The smallest contrast between a text and its background (WCAG 2, level AA
// for normal text).
constexpr double kMindestkontrast = 4.5;
// The smallest contrast of a control's outline against what surrounds it
// (WCAG 2, non-text contrast).
constexpr double kMindestkontrastRand = 3.0;

// Relative luminance of a colour (WCAG 2), 0 for black to 1 for white.
double leuchtdichte(const QColor& farbe);
// Contrast ratio of two colours, 1 to 21; the order does not matter.
double kontrast(const QColor& a, const QColor& b);

// `schrift` itself when it reads on `grund`, otherwise `schrift` moved in
// lightness away from `grund` (towards black on light, white on dark) until
// it does; keeps its hue, so a red warning stays red.
QColor lesbar(const QColor& schrift, const QColor& grund, double mindestens = kMindestkontrast);

// An accent background for a selected chip or button and its text: the
// palette's highlight, darkened or lightened until the highlighted text reads
// on it.
struct Akzent {
    QColor grund;
    QColor schrift;
};
Akzent akzent(const QPalette& palette);

// The style sheet of a button that is one choice among several: the chosen
// one in the accent, the others in the palette's button colours, all drawn
// alike by every style (a style's own "checked" shading would change the
// accent's contrast).
QString wahlknopfStil(const QPalette& palette, bool gewaehlt);

// The calendar's weekend days in a red that reads on its field (Qt's own
// pure red reaches only 4:1 on white).
void lesbaresWochenende(QCalendarWidget* kalender);

// The colours a dark desktop theme hands to Qt (for the screenshots and the
// contrast test; the program itself takes the desktop's palette).
QPalette dunklePalette();

}  // namespace farben
