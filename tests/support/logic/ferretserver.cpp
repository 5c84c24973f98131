/*
 * Runs a FerretDB child process whose data, certificates and log live in a temporary directory.
 * The constructor finds the binary, makes the certificates and picks a port before it calls
 * starte(), which needs all three. Directory and port outlive stoppe(), so a later starte() serves
 * the same data at the same address. konto() only fills in settings; legeKontoAn() first creates
 * the account on the server, logged in as the administrator that the start arguments set up.
 */
#include "ferretserver.h"

#include <sys/types.h>
#include <csignal>

#include <QDir>
#include <stdexcept>

#include "server/mongodb.h"
#include "testwerkzeug.h"
#include "warte.h"

FerretServer::FerretServer(QString replikatSatz) : replikatSatz_(std::move(replikatSatz)) {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary directory");
    }
    // The script prints the path of the binary; trimmed() takes off the line break, which would
    // otherwise become part of the program name. A script that fails makes fuehreAus() throw.
    programm_ = QString::fromUtf8(fuehreAus(QStringLiteral(KELVARO_QUELLE "/scripts/ferretdb"), {}))
                    .trimmed();
    zertifikate();
    port_ = freierPort();
    starte();
}

FerretServer::~FerretServer() {
    // Stopped here, before the members go, so that the process has ended when dir_ removes its
    // files.
    stoppe();
}

QString FerretServer::caDatei() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QString FerretServer::fremdeCaDatei() const {
    return dir_.filePath(QStringLiteral("fremd.pem"));
}

QString FerretServer::verbindungsString() const {
    return QStringLiteral("mongodb://127.0.0.1:%1/?tlsCAFile=%2").arg(port(), caDatei());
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
    // The error is looked at before o.verbindung is used for the first time.
    if (!o.fehler.isEmpty()) {
        throw std::runtime_error("administrator: " + o.fehler.toStdString());
    }
    Json befehl = Json::object();
    befehl["createUser"] = name.toStdString();
    befehl["pwd"] = passwort.toStdString();
    befehl["roles"] = Json::array();
    const QString ergebnis = warte(o.verbindung->befehl(befehl, {passwort}));
    // Closed before the result is judged, so that a refused createUser leaves no connection open
    // either.
    o.verbindung->close();
    if (ergebnis != QLatin1String("ok")) {
        throw std::runtime_error("createUser: " + ergebnis.toStdString());
    }
    return konto(name, passwort);
}

void FerretServer::zertifikate() {
    macheTestzertifikate(dir_.path());
}

void FerretServer::starte() {
    const QString d = dir_.path();
    // mkpath() also succeeds when the directory is there already, so a restart keeps the data.
    QDir(d).mkpath(QStringLiteral("data"));
    QDir(d).mkpath(QStringLiteral("state"));
    prozess_.setWorkingDirectory(d);
    // Both streams share one file: appending keeps them from overwriting each other, and a restart
    // from wiping the earlier log.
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
    if (nimmtVerbindungen(port_, 30000)) {
        return;
    }
    // When this leaves the constructor, ~FerretServer() does not run; the destructor of prozess_
    // then ends the process.
    throw std::runtime_error("FerretDB does not accept connections; see its log in " +
                             d.toStdString());
}

void FerretServer::friere(bool an) {
    // Without a running process processId() is 0, and kill() with 0 would signal the test's own
    // process group.
    if (prozess_.state() != QProcess::NotRunning) {
        ::kill(pid_t(prozess_.processId()), an ? SIGSTOP : SIGCONT);
    }
}

void FerretServer::stoppe() {
    // A frozen process does not act on the polite request to end, so stopping one lasts until
    // beendeProzess() resorts to kill().
    beendeProzess(prozess_);
}
