/*
 * Helpers for tests that need real external programs: run one to its end, find a port, make
 * certificates, wait for a server and end it. They block the calling thread and do not run the
 * test's event loop. Failures of the first three are thrown as std::runtime_error, whereas
 * nimmtVerbindungen() reports a timeout by its result.
 */
#include "testwerkzeug.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

QByteArray fuehreAus(const QString& programm, const QStringList& argumente, const QString& ordner) {
    QProcess p;
    p.setWorkingDirectory(ordner);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programm, argumente);
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // ends up here as well.
    if (!p.waitForFinished(15 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        // Only the first argument is named, as later ones may be passwords; value(0) is empty for
        // an empty list.
        throw std::runtime_error("failed: " + programm.toStdString() + ' ' +
                                 argumente.value(0).toStdString());
    }
    return p.readAllStandardOutput();
}

quint16 freierPort() {
    QTcpServer s;
    // Port 0 lets the system choose. The listener closes on return, which frees the port for the
    // server to bind.
    if (!s.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free loopback port");
    }
    return s.serverPort();
}

void macheTestzertifikate(const QString& o) {
    const QString ssl = QStringLiteral("openssl");
    // "-nodes" leaves the key unencrypted, so that openssl does not ask for a passphrase. File
    // names are relative and rely on `o` as working directory.
    auto ca = [&](const QString& name, const QString& cn) {
        fuehreAus(ssl,
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   name + QStringLiteral(".key"), QStringLiteral("-out"),
                   name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=") + cn},
                  o);
    };
    ca(QStringLiteral("ca"), QStringLiteral("Kelvaro Test CA"));
    ca(QStringLiteral("fremd"), QStringLiteral("Kelvaro Fremde CA"));
    fuehreAus(ssl,
              {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
               QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("server.key"),
               QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
               QStringLiteral("/CN=localhost")},
              o);
    QFile ext(QDir(o).filePath(QStringLiteral("ext.cnf")));
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0) {
        throw std::runtime_error("cannot write the certificate extension");
    }
    // Closing flushes the text to disk before openssl reads it.
    ext.close();
    // Signed by "ca" alone, so a client that trusts only "fremd" must reject the server.
    fuehreAus(
        ssl,
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
         QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
         QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
         QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")},
        o);
}

bool nimmtVerbindungen(quint16 port, int grenzeMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < grenzeMs) {
        // Each try takes a new socket. The limit is checked between tries only, so the last may
        // overrun it by about half a second.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(500)) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void beendeProzess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) {
        return;
    }
    // terminate() lets a server shut down in order; kill() follows after ten seconds, for one that
    // hangs or is frozen.
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}
