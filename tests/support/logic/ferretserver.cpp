#include "ferretserver.h"

#include <sys/types.h>
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

#include "server/mongodb.h"
#include "warte.h"

namespace {

// Runs a tool to its end with its chatter discarded; its standard output comes back.
QByteArray fuehreAus(const QString& programm, const QStringList& argumente,
                     const QString& ordner = {}) {
    QProcess p;
    p.setWorkingDirectory(ordner);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(programm, argumente);
    if (!p.waitForFinished(15 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        throw std::runtime_error("failed: " + programm.toStdString() + ' ' +
                                 argumente.value(0).toStdString());
    }
    return p.readAllStandardOutput();
}

quint16 freierPort() {
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free loopback port");
    }
    return s.serverPort();
}

}  // namespace

FerretServer::FerretServer(QString replikatSatz) : replikatSatz_(std::move(replikatSatz)) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary directory");
    }
    programm_ = QString::fromUtf8(fuehreAus(QStringLiteral(KELVARO_QUELLE "/scripts/ferretdb"), {}))
                    .trimmed();
    zertifikate();
    port_ = freierPort();
    starte();
}

FerretServer::~FerretServer() {
    stoppe();
}

QString FerretServer::caDatei() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QString FerretServer::fremdeCaDatei() const {
    return dir_.filePath(QStringLiteral("fremd.pem"));
}

QString FerretServer::adminName() {
    return QStringLiteral("kvadmin");
}

QString FerretServer::adminPasswort() {
    return QStringLiteral("Kv-Admin-Geheim");
}

ConfigProxyServer FerretServer::konto(const QString& name, const QString& passwort) const {
    ConfigProxyServer k = ConfigProxyServer::create();
    k.dbAdresse = QStringLiteral("127.0.0.1");
    k.dbPort = port();
    k.dbUserName = name;
    k.dbPasswort = passwort;
    k.userCreateUserName = adminName();
    k.userCreateUserPasswort = adminPasswort();
    k.proxyBenutzen = true;
    return k;
}

ConfigProxyServer FerretServer::legeKontoAn(const QString& name, const QString& passwort) {
    MongoZugang zugang(MongoEinstellungen{caDatei()});
    MongoOeffnung o = warte(zugang.openDB(QStringLiteral("127.0.0.1"), port(), adminName(),
                                          adminPasswort(), QStringLiteral("admin")));
    if (!o.fehler.isEmpty()) {
        throw std::runtime_error("administrator: " + o.fehler.toStdString());
    }
    Json befehl = Json::object();
    befehl["createUser"] = name.toStdString();
    befehl["pwd"] = passwort.toStdString();
    befehl["roles"] = Json::array();
    const QString ergebnis = warte(o.verbindung->befehl(befehl, {passwort}));
    o.verbindung->close();
    if (ergebnis != QLatin1String("ok")) {
        throw std::runtime_error("createUser: " + ergebnis.toStdString());
    }
    return konto(name, passwort);
}

void FerretServer::zertifikate() {
    const QString o = dir_.path();
    const QString ssl = QStringLiteral("openssl");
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
    QFile ext(dir_.filePath(QStringLiteral("ext.cnf")));
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0) {
        throw std::runtime_error("cannot write the certificate extension");
    }
    ext.close();
    fuehreAus(
        ssl,
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
         QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
         QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
         QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext.cnf")},
        o);
}

void FerretServer::starte() {
    const QString d = dir_.path();
    QDir(d).mkpath(QStringLiteral("data"));
    QDir(d).mkpath(QStringLiteral("state"));
    prozess_.setWorkingDirectory(d);
    prozess_.setStandardOutputFile(dir_.filePath(QStringLiteral("ferretdb.log")),
                                   QIODevice::Append);
    prozess_.setStandardErrorFile(dir_.filePath(QStringLiteral("ferretdb.log")), QIODevice::Append);
    QStringList argumente{
        QStringLiteral("--handler=sqlite"),
        QStringLiteral("--sqlite-url=file:") + d + QStringLiteral("/data/"),
        QStringLiteral("--state-dir=") + d + QStringLiteral("/state"),
        QStringLiteral("--listen-addr="),
        QStringLiteral("--listen-tls=127.0.0.1:") + port(),
        QStringLiteral("--listen-tls-cert-file=") + d + QStringLiteral("/server.pem"),
        QStringLiteral("--listen-tls-key-file=") + d + QStringLiteral("/server.key"),
        QStringLiteral("--debug-addr="),
        QStringLiteral("--telemetry=disable"),
        QStringLiteral("--test-enable-new-auth"),
        QStringLiteral("--setup-database=admin"),
        QStringLiteral("--setup-username=") + adminName(),
        QStringLiteral("--setup-password=") + adminPasswort()};
    if (!replikatSatz_.isEmpty()) {
        argumente << QStringLiteral("--repl-set-name=") + replikatSatz_;
    }
    prozess_.start(programm_, argumente);
    if (!prozess_.waitForStarted(10000)) {
        throw std::runtime_error("FerretDB did not start");
    }
    // Accepting connections is the sign that set-up (the administrator) is done.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port_);
        if (s.waitForConnected(500)) {
            return;
        }
        if (prozess_.state() == QProcess::NotRunning) {
            break;
        }
        QThread::msleep(50);
    }
    throw std::runtime_error("FerretDB does not accept connections; see its log in " +
                             d.toStdString());
}

void FerretServer::friere(bool an) {
    if (prozess_.state() != QProcess::NotRunning) {
        ::kill(pid_t(prozess_.processId()), an ? SIGSTOP : SIGCONT);
    }
}

void FerretServer::stoppe() {
    if (prozess_.state() == QProcess::NotRunning) {
        return;
    }
    prozess_.terminate();
    if (!prozess_.waitForFinished(10000)) {
        prozess_.kill();
        prozess_.waitForFinished(5000);
    }
}
