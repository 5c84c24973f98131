/*
 * The restart wish is a process-wide flag, so it outlasts the event loop.
 */
#include "shell/neustart.h"

#include <QCoreApplication>
#include <QProcess>

namespace neustart {

namespace {
bool gewuenscht = false;
}  // namespace

void anfordern() {
    gewuenscht = true;
    QCoreApplication::quit();
}

bool angefordert() {
    return gewuenscht;
}

bool ausfuehren() {
    // Drops the program name, which startDetached takes separately.
    const QStringList argumente = QCoreApplication::arguments().mid(1);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), argumente);
}

}  // namespace neustart
