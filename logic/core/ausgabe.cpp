/*
 * Writes single lines to standard output and standard error in a form that a terminal or the
 * journal can take without acting on their content. Both ausgabe and diagnose go through schreibe,
 * which masks the text, adds a priority if the stream belongs to the journal, and flushes. Whether
 * it does is held in one shared state, which starts with everything off and is filled by
 * richteDienstausgabeEin. Until that call, lines carry no priority.
 */
#include "core/ausgabe.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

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
        // The backslash is a visible character, but it needs an escape of its own to keep the
        // output unambiguous.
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

struct Dienstausgabe {
    bool an = false;
    bool ausgabeImJournal = false;  // standard output
    bool fehlerImJournal = false;   // standard error
};

Dienstausgabe& dienstausgabe() {
    // Created at first use, so output written during static initialisation already finds a valid
    // state.
    static Dienstausgabe d;
    return d;
}

// JOURNAL_STREAM is inherited by every child, also one whose output the
// parent has sent elsewhere; only the stream's own device and inode tell.
bool imJournal(std::FILE* strom) {
    const char* wert = std::getenv("JOURNAL_STREAM");
    if (!wert) {
        return false;
    }
    unsigned long long geraet = 0;
    unsigned long long knoten = 0;
    // The variable holds device and inode as two decimal numbers with a colon between them;
    // anything else counts as no journal.
    if (std::sscanf(wert, "%llu:%llu", &geraet, &knoten) != 2) {
        return false;
    }
    struct stat st {};
    // If fstat fails, for example on a closed stream, the lines stay without a priority.
    return ::fstat(fileno(strom), &st) == 0 &&
           static_cast<unsigned long long>(st.st_dev) == geraet &&
           static_cast<unsigned long long>(st.st_ino) == knoten;
}

void schreibe(std::FILE* ziel, bool journal, Vorrang vorrang, const QString& zeile) {
    // Masking comes before the prefix and the line end are added, so a line break inside the text
    // cannot split the entry or begin a line with a priority of its own.
    QByteArray utf8 = steuerzeichenMaskiert(zeile).toUtf8();
    if (journal) {
        // Prepending runs from left to right, so the parts are given in reverse order: for info
        // the result starts with "<6>".
        utf8.prepend('>').prepend(QByteArray::number(static_cast<int>(vorrang))).prepend('<');
    }
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), ziel);
    std::fputc('\n', ziel);
    // Output to a pipe or the journal is usually buffered in blocks; flushing makes the line
    // appear now and keeps it if the program dies later.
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
        // A valid pair is judged as one character. Looked at singly, both halves would fall into
        // the surrogate category and be masked, which would garble an emoji, for instance. A half
        // without its partner keeps its own value and is masked.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            zeichen = QChar::surrogateToUcs4(c, text[i + 1]);
            laenge = 2;
        }
        if (zeichen == U'\\' || unsichtbar(zeichen)) {
            maskiere(ergebnis, zeichen);
        } else {
            ergebnis.append(text.constData() + i, laenge);
        }
        // The loop adds 1 itself, so just the second half of a pair is skipped here.
        i += laenge - 1;
    }
    return ergebnis;
}

void ausgabe(const QString& zeile, Vorrang vorrang) {
    schreibe(stdout, dienstausgabe().ausgabeImJournal, vorrang, zeile);
}

void diagnose(const QString& zeile, Vorrang vorrang) {
    schreibe(stderr, dienstausgabe().fehlerImJournal, vorrang, zeile);
}

void logeintragVermerken(const QString& text) {
    if (!dienstausgabe().an) {
        ausgabe(QStringLiteral("Logging Insert ") + text);
    }
}

void richteDienstausgabeEin() {
    Dienstausgabe& d = dienstausgabe();
    // This alone silences logeintragVermerken, even if neither stream turns out to belong to the
    // journal.
    d.an = true;
    // Both streams are checked before the handler is installed, so its first message already gets
    // the right prefix. They are checked separately because one of them may be redirected.
    d.ausgabeImJournal = imJournal(stdout);
    d.fehlerImJournal = imJournal(stderr);
    // Qt's own warnings (a failed socket, a plugin) reach the journal ranked
    // like the program's lines, in the text Qt would write itself.
    qInstallMessageHandler([](QtMsgType art, const QMessageLogContext& ort, const QString& text) {
        Vorrang v = Vorrang::warnung;
        switch (art) {
            case QtDebugMsg:
                v = Vorrang::debug;
                break;
            case QtInfoMsg:
                v = Vorrang::info;
                break;
            case QtWarningMsg:
                v = Vorrang::warnung;
                break;
            case QtCriticalMsg:
            // A fatal message is written and flushed here before Qt aborts the program, which it
            // does after the handler returns.
            case QtFatalMsg:
                v = Vorrang::fehler;
                break;
        }
        diagnose(qFormatLogMessage(art, ort, text), v);
    });
}

bool fehlerausgabeImJournal() {
    return dienstausgabe().fehlerImJournal;
}
