/*
 * Switches the program's start at login on and off through one desktop entry in the user's
 * autostart folder. No state is kept in memory: `an` looks whether the file is there, and `setze`
 * writes or removes it, returning an empty string on success and otherwise a message with the
 * path.
 */
#include "shell/autostart.h"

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
    "Exec=kelvaro\n"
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

QString datei() {
    return konfigurationsordner() + QStringLiteral("/autostart/kelvaro-autostart.desktop");
}

bool an() {
    return QFileInfo(datei()).isFile();
}

QString setze(bool an) {
    const QString pfad = datei();
    if (!an) {
        QFile f(pfad);
        // A file already gone counts as switched off, so only a failed removal is an error.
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
    // The length leaves out the literal's closing NUL. QSaveFile puts the file in place only at
    // the commit, so a failed write leaves an earlier entry as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(kEintrag, sizeof(kEintrag) - 1) < 0 ||
        !f.commit()) {
        return f.errorString() + QStringLiteral(" (") + pfad + QLatin1Char(')');
    }
    return {};
}

}  // namespace autostart
