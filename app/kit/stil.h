// The program's widget style: Fusion, whose look is the same on every
// desktop, with outlines that show on any palette. Fusion draws the frames of
// fields and the rings of check boxes and radio buttons a shade darker than
// the window colour; on a dark theme that shade vanishes into the dark field,
// and on a light one it stays faint. The selection's colour is darkened
// (or lightened) until the selected text reads on it.
#pragma once

#include <QProxyStyle>

class Stil : public QProxyStyle {
    Q_OBJECT
  public:
    Stil();

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};
