#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <exception>
#include <string>

#include "records/configproxyserver.h"

// A FerretDB server for one test suite: SQLite backend, SCRAM accounts, TLS
// only, on a free loopback port, with a certificate from a throw-away CA made
// for it. Only a client that is handed caDatei() trusts it. Its own log goes
// to a file in its temporary directory, never to the test's output.
class FerretServer {
  public:
    // Builds (once, cached) and starts the server; throws std::runtime_error
    // with the reason when it cannot. With a replica set name it answers as
    // the primary of that set.
    explicit FerretServer(QString replikatSatz = {});
    ~FerretServer();
    FerretServer(const FerretServer&) = delete;
    FerretServer& operator=(const FerretServer&) = delete;

    // Stops it and starts it again on the same port with the same data.
    void stoppe();
    void starte();
    // Freezes the process (SIGSTOP) or lets it go on (SIGCONT): the port
    // still takes connections, nothing answers.
    void friere(bool an);

    QString port() const { return QString::number(port_); }
    QString caDatei() const;
    // A CA that did not sign the server's certificate.
    QString fremdeCaDatei() const;
    // A full connection string that trusts caDatei(): for a program run as
    // a process, which takes no CA of the test's.
    QString verbindungsString() const;

    static QString adminName();
    static QString adminPasswort();

    // The server settings of an installation account, server use on.
    ConfigProxyServer konto(const QString& name, const QString& passwort) const;
    // Makes that account with the administrator, without roles (FerretDB
    // takes none); throws std::runtime_error when the server refuses.
    ConfigProxyServer legeKontoAn(const QString& name, const QString& passwort);

  private:
    void zertifikate();

    QTemporaryDir dir_;
    QString programm_;
    QProcess prozess_;
    quint16 port_ = 0;
    QString replikatSatz_;
};

// One FerretDB server for a whole test suite, for a fixture to derive from
// beside its own base: started before the suite's first test, ended after
// its last. A start that failed leaves the server null and says why, so that
// each test can fail with the reason.
struct FerretJeSuite {
    static inline FerretServer* ferret = nullptr;
    static inline std::string startFehler;

    static void starteFerret() {
        try {
            ferret = new FerretServer;
        } catch (const std::exception& e) {
            startFehler = e.what();
        }
    }
    static void beendeFerret() {
        delete ferret;
        ferret = nullptr;
    }
};
