// The tray icon, drawn at run time: an upright battery filled to the level
// (green, orange below half, red below a fifth) with a bolt while charging.
#pragma once

#include <QIcon>
#include <QPixmap>

QPixmap zeichneTraySymbol(int stand, bool laedt, int groesse);
// The icon in the sizes trays ask for.
QIcon traySymbol(int stand, bool laedt);
