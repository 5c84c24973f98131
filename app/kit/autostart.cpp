#include "kit/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace autostart {

namespace {

// Hidden=false and the GNOME key undo the switched-off system entry.
constexpr char kEintrag[] =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Kelvaro\n"
    "Comment=Watches and controls the charging of a Dacia electric car\n"
    "Exec=%1\n"
    "Icon=kelvaro\n"
    "Terminal=false\n"
    "Hidden=false\n"
    "X-GNOME-Autostart-enabled=true\n";

// The XDG rule: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
QString konfigurationsordner() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

QString befehl(const QString& pfad) {
    if (pfad.isEmpty()) {
        return QStringLiteral("kelvaro");
    }
    bool schlicht = true;
    QString zitiert;
    for (const QChar c : pfad) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return QStringLiteral("kelvaro");  // no line break can go into the entry
        }
        schlicht = schlicht && (c.isLetterOrNumber() || QStringLiteral("/._+-").contains(c));
        if (QStringLiteral("\"`$\\").contains(c)) {
            zitiert += QLatin1Char('\\');
        }
        zitiert += c;
    }
    if (schlicht) {
        return pfad;
    }
    // The string rule is applied before the quoting rule, so each backslash
    // of the quoting is written twice; a literal percent sign is doubled.
    zitiert.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    zitiert.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + zitiert + QLatin1Char('"');
}

QString datei() {
    return konfigurationsordner() + QStringLiteral("/autostart/kelvaro-autostart.desktop");
}

bool an() {
    QFile f(datei());
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Desktops switch an entry off by these keys in the same file; a larger
    // file than any entry is not ours to read.
    const QByteArray inhalt = f.read(64 * 1024);
    for (const QByteArray& zeile : inhalt.split('\n')) {
        const QByteArray z = zeile.trimmed();
        if (z == "Hidden=true" || z == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

QString setze(bool an) {
    const QString pfad = datei();
    if (!an) {
        QFile f(pfad);
        if (!f.exists() || f.remove()) {
            return {};
        }
        return f.errorString() + QStringLiteral(" (") + pfad + QLatin1Char(')');
    }
    const QString ordner = QFileInfo(pfad).absolutePath();
    if (!QDir().mkpath(ordner)) {
        return QStringLiteral("cannot create ") + ordner;
    }
    QSaveFile f(pfad);
    const QByteArray eintrag =
        QString::fromUtf8(kEintrag).arg(befehl(QCoreApplication::applicationFilePath())).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(eintrag) < 0 || !f.commit()) {
        return f.errorString() + QStringLiteral(" (") + pfad + QLatin1Char(')');
    }
    return {};
}

}  // namespace autostart
