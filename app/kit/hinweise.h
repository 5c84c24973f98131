// Tooltips of the icon buttons. The catalogue has no texts for them, so they
// come in German for a German interface and in English otherwise.
#pragma once

#include <QString>

class QWidget;

enum class Hinweis { Menue, Aktualisieren, Zurueck };

QString hinweis(const QWidget* context, Hinweis h);
