/*
 * Builds a connection string from separate parts and guards both ends of its use. The checks hand
 * back an empty text when nothing is wrong, otherwise the message for the first rule that failed.
 * mongodbString checks nothing itself, so parts entered by a user have to pass
 * ungueltigeVerbindungsdaten first. Failure texts coming back from the driver are shortened by
 * abgebildeterFehler or stripped of passwords by ohneGeheimnisse.
 */
#include "server/mongotext.h"

#include <QRegularExpression>
#include <QUrl>

QString mongodbString(const QString& host, const QString& port, const QString& userName,
                      const QString& passwort, const QString& datenbank) {
    // Encoding keeps a "@", ":" or "/" in the name or password from ending its part of the string:
    // "p@ss" goes in as "p%40ss". Host, port and database are joined unencoded.
    return QStringLiteral("mongodb://") + QString::fromLatin1(QUrl::toPercentEncoding(userName)) +
           QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(passwort)) +
           QLatin1Char('@') + host + QLatin1Char(':') + port + QLatin1Char('/') + datenbank +
           QStringLiteral("?tls=true") + QStringLiteral("&authSource=admin");
}

namespace {

// MongoDB's own rule for database names, plus the characters that would end
// the path of the connection string.
bool gueltigerDatenbankname(const QString& name) {
    static const QRegularExpression verboten(QStringLiteral(R"([/\\. "$*<>:|?#%&=\x00])"));
    // The limit counts UTF-8 bytes, not characters: a name of 32 "ä" has 64 bytes and is too long.
    return !name.isEmpty() && name.toUtf8().size() <= 63 && !verboten.match(name).hasMatch();
}

}  // namespace

QString ungueltigeVerbindungsdaten(const QString& host, const QString& port,
                                   const QString& datenbank) {
    // One leading letter or digit plus up to 252 more characters allows 253 in all. An IPv6
    // address needs its square brackets, since its colons would otherwise run into the one before
    // the port.
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9.-]{0,252})$)"));
    static const QRegularExpression ipv6(QStringLiteral(R"(^\[[0-9A-Fa-f:.]{2,45}\]$)"));
    if (!name.match(host).hasMatch() && !ipv6.match(host).hasMatch()) {
        return QStringLiteral("Invalid server address");
    }
    bool zahl = false;
    const int p = port.toInt(&zahl);
    static const QRegularExpression ziffern(QStringLiteral("^[0-9]{1,5}$"));
    // toInt alone would also take "+80", which the digit pattern turns away; "70000" has five
    // digits and fails on the range.
    if (!ziffern.match(port).hasMatch() || !zahl || p < 1 || p > 65535) {
        return QStringLiteral("Invalid port");
    }
    if (!gueltigerDatenbankname(datenbank)) {
        return QStringLiteral("Invalid database name");
    }
    return {};
}

QString ungueltigerVerbindungsString(const QString& text, const QString& datenbank) {
    static const QRegularExpression form(QStringLiteral(R"(^mongodb(\+srv)?://[!-~]{1,4000}$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Blanks around the text are ignored for this check only; the caller's text stays untrimmed.
    if (!form.match(text.trimmed()).hasMatch()) {
        return QStringLiteral("Invalid connection string");
    }
    if (!gueltigerDatenbankname(datenbank)) {
        return QStringLiteral("Invalid database name");
    }
    return {};
}

QString ungueltigerKontoname(const QString& name) {
    // The account's database bears its name: these three are the server's
    // own, and deleting the account would drop one of them.
    for (const char* eigen : {"admin", "local", "config"}) {
        // Case is ignored, so "Admin" is refused too. An empty name passes this loop and fails in
        // the check below.
        if (name.compare(QLatin1String(eigen), Qt::CaseInsensitive) == 0) {
            return QStringLiteral(
                "Invalid user name: admin, local and config belong to the server");
        }
    }
    if (!gueltigerDatenbankname(name)) {
        return QStringLiteral("Invalid database name");
    }
    return {};
}

QString abgebildeterFehler(const QString& text) {
    struct Abbildung {
        QStringList merkmale;
        const char* anzeige;
    };
    // The system's own wording (from the connect itself) and the driver's.
    static const Abbildung tabelle[] = {
        {{QStringLiteral("No route to host"), QStringLiteral("Host is unreachable")},
         "Proxy error: No Route to Host"},
        {{QStringLiteral("Connection timed out"), QStringLiteral("connection timeout"),
          QStringLiteral("socket timeout"), QStringLiteral("Timed out")},
         "Proxy error: Time Out"},
        {{QStringLiteral("Failed host lookup"), QStringLiteral("Failed to resolve")},
         "Proxy error: Failed host lookup"},
        {{QStringLiteral("Connection refused")}, "Proxy error: Connection refused"},
    };
    for (const Abbildung& a : tabelle) {
        for (const QString& m : a.merkmale) {
            // The first matching row wins, wherever the phrase stands in the text and in whatever
            // case.
            if (text.contains(m, Qt::CaseInsensitive)) {
                return QString::fromLatin1(a.anzeige);
            }
        }
    }
    return text;
}

QString ohneGeheimnisse(QString text, const QStringList& geheimnisse) {
    for (const QString& g : geheimnisse) {
        if (g.isEmpty()) {
            continue;
        }
        // The plain form goes first, then the encoded one, because a quoted connection string
        // holds "p%40ss" where the user typed "p@ss".
        text.replace(g, QStringLiteral("***"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(g)), QStringLiteral("***"));
    }
    // Whatever still looks like a connection string goes as a whole.
    static const QRegularExpression uri(QStringLiteral(R"(mongodb(\+srv)?://\S*)"));
    text.replace(uri, QStringLiteral("***"));
    return text;
}
