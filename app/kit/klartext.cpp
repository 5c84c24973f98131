#include "kit/klartext.h"

#include <algorithm>

namespace klartext {

QString gekuerzt(const QString& text, qsizetype zeichen) {
    if (text.size() <= zeichen) {
        return text;
    }
    qsizetype ende = std::max<qsizetype>(zeichen - 1, 0);
    if (ende > 0 && text[ende - 1].isHighSurrogate()) {
        --ende;  // never half a character
    }
    return text.left(ende) + QChar(0x2026);
}

QString umbrechbar(const QString& text) {
    constexpr int kWortlaenge = 40;
    QString ergebnis;
    ergebnis.reserve(text.size() + text.size() / kWortlaenge);
    int lauf = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            lauf = 0;
        } else if (lauf >= kWortlaenge && !c.isLowSurrogate()) {
            ergebnis.append(QChar(0x200b));
            lauf = 0;
        }
        ergebnis.append(c);
        if (!c.isSpace()) {
            ++lauf;
        }
    }
    return ergebnis;
}

QString tooltip(const QString& text) {
    // A carriage return breaks the line there as a line feed does; both together, once.
    const QString zeilen = gekuerzt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The paragraph makes Qt take it for rich text, so the entities show as
    // the characters they stand for.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + zeilen.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString benachrichtigung(const QString& text, bool alsMarkup) {
    QString body = gekuerzt(text);
    body.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return alsMarkup ? body.toHtmlEscaped() : body;
}

}  // namespace klartext
