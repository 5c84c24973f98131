// Icons drawn by the program itself, so that they look the same on every desktop.
#pragma once

#include <QIcon>

class QWidget;

// Three dots on top of each other: the menu.
QIcon menuSymbol(const QWidget* context);
// A circular arrow: fetch the data again.
QIcon aktualisierenSymbol(const QColor& farbe);
