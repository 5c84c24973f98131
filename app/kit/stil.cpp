/*
 * Wraps Fusion in a proxy style that changes colours and leaves the drawing itself to the base
 * style. polish() adjusts the highlight when a palette is prepared; the two draw functions hand
 * Fusion a copy of the style option with another window colour for a few outlined elements.
 * Whatever matches none of these cases goes through with the caller's own option.
 */
#include "kit/stil.h"

#include <QStyleFactory>
#include <QStyleOption>

#include "kit/farben.h"

namespace {

// A copy of the option whose window colour makes Fusion's outline (the
// window colour darkened by 140 %) reach the outline contrast on the field.
template <class Option>
Option mitRand(const Option& option) {
    Option kopie(option);
    const QColor grund = kopie.palette.color(QPalette::Base);
    const QColor rand = farben::lesbar(kopie.palette.color(QPalette::Window).darker(140), grund,
                                       farben::kMindestkontrastRand);
    // Undoes in advance the darkening Fusion applies: a brightness of 100 becomes 140 here, and
    // Fusion divides it by 1.4 back to 100. Passing rand itself would give an outline darker than
    // the one worked out above.
    kopie.palette.setColor(QPalette::Window, rand.lighter(140));
    return kopie;
}

}  // namespace

Stil::Stil() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void Stil::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    // The disabled group is left as the base style set it.
    for (const auto gruppe : {QPalette::Active, QPalette::Inactive}) {
        QPalette nur = palette;
        // Colour lookups that name no group resolve to the current one, so each pass works out its
        // accent from that group's own colours.
        nur.setCurrentColorGroup(gruppe);
        palette.setColor(gruppe, QPalette::Highlight, farben::akzent(nur).grund);
    }
}

void Stil::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
        // The cast gives null for an option of another type; the element is then drawn unchanged
        // at the end.
        if (const auto* knopf = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton kopie = mitRand(*knopf);
            QProxyStyle::drawPrimitive(element, &kopie, painter, widget);
            return;
        }
    }
    if (element == PE_FrameLineEdit) {
        if (const auto* rahmen = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            const QStyleOptionFrame kopie = mitRand(*rahmen);
            QProxyStyle::drawPrimitive(element, &kopie, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void Stil::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                              QPainter* painter, const QWidget* widget) const {
    if (control == CC_SpinBox) {
        if (const auto* feld = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QStyleOptionSpinBox kopie = mitRand(*feld);
            QProxyStyle::drawComplexControl(control, &kopie, painter, widget);
            return;
        }
    }
    if (control == CC_ComboBox) {
        // Only an editable combo box gets the changed outline; the others keep the option as it
        // came.
        if (const auto* liste = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            liste != nullptr && liste->editable) {
            const QStyleOptionComboBox kopie = mitRand(*liste);
            QProxyStyle::drawComplexControl(control, &kopie, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
