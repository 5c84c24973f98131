#include "core/ausgabe.h"

#include <cstdio>

namespace {

bool unsichtbar(char32_t zeichen) {
    switch (QChar::category(zeichen)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

void maskiere(QString& ziel, char32_t zeichen) {
    switch (zeichen) {
        case U'\\':
            ziel += QLatin1String("\\\\");
            return;
        case U'\n':
            ziel += QLatin1String("\\n");
            return;
        case U'\t':
            ziel += QLatin1String("\\t");
            return;
        case U'\r':
            ziel += QLatin1String("\\r");
            return;
        default:
            break;
    }
    if (zeichen < 0x100) {
        ziel += QStringLiteral("\\x%1").arg(uint(zeichen), 2, 16, QLatin1Char('0'));
    } else {
        ziel += QStringLiteral("\\u{%1}").arg(uint(zeichen), 4, 16, QLatin1Char('0'));
    }
}

void schreibe(std::FILE* ziel, const QString& zeile) {
    const QByteArray utf8 = steuerzeichenMaskiert(zeile).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), ziel);
    std::fputc('\n', ziel);
    std::fflush(ziel);
}

}  // namespace

QString steuerzeichenMaskiert(const QString& text) {
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t zeichen = c.unicode();
        qsizetype laenge = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            zeichen = QChar::surrogateToUcs4(c, text[i + 1]);
            laenge = 2;
        }
        if (zeichen == U'\\' || unsichtbar(zeichen)) {
            maskiere(ergebnis, zeichen);
        } else {
            ergebnis.append(text.constData() + i, laenge);
        }
        i += laenge - 1;
    }
    return ergebnis;
}

void ausgabe(const QString& zeile) {
    schreibe(stdout, zeile);
}

void diagnose(const QString& zeile) {
    schreibe(stderr, zeile);
}
