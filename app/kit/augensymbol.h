// The eye of the password field: open while the text is masked, crossed out
// while it is shown.
#pragma once

#include <QIcon>

QIcon augeSymbol(const QColor& farbe, bool durchgestrichen);
