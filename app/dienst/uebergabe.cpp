#include "dienst/uebergabe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <qcoro/qcorotimer.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "core/async.h"
#include "core/ausgabe.h"
#include "cycle/programmlauf.h"
#include "dienst/anmeldung.h"
#include "store/instanzsperre.h"

namespace {

// Far above any request or answer; a longer line is no request of ours.
constexpr qsizetype maxZeile = 16 * 1024;
// More callers at once than any user makes; more are sent away.
constexpr int maxVerbindungen = 8;
// A caller that says nothing for this long is let go.
constexpr auto anfrageFrist = std::chrono::seconds(10);

// Whether the process at the other end of the socket runs as this user.
bool gleicherNutzer(qintptr fd) {
    struct ucred wer {};
    socklen_t laenge = sizeof wer;
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &wer, &laenge) == 0 &&
           laenge == sizeof wer && wer.uid == ::getuid();
}

QByteArray alsZeile(const Json& j) {
    return QByteArray::fromStdString(j.dump()) + '\n';
}

std::string textVon(const Json& j, const char* name) {
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An activation token as desktops make them: printable ASCII, short.
QString aktivierungVon(const Json& anfrage) {
    const std::string token = textVon(anfrage, "aktivierung");
    if (token.size() > 256) {
        return {};
    }
    for (const char c : token) {
        if (c <= 0x20 || c >= 0x7f) {
            return {};
        }
    }
    return QString::fromStdString(token);
}

// The line the socket holds, once it holds a whole one; none before. An
// overlong line counts as a broken connection.
std::optional<QByteArray> zeileVon(QLocalSocket& s, bool& kaputt) {
    if (!s.canReadLine()) {
        kaputt = s.bytesAvailable() > maxZeile;
        return std::nullopt;
    }
    QByteArray zeile = s.readLine(maxZeile + 1);
    kaputt = !zeile.endsWith('\n');
    return zeile;
}

std::optional<Json> jsonObjekt(const QByteArray& zeile) {
    auto j = liesJson(std::string_view(zeile.constData(), size_t(zeile.size())), maxZeile);
    if (!j || !j->is_object()) {
        return std::nullopt;
    }
    return j;
}

void sende(QLocalSocket& s, const Json& j) {
    s.write(alsZeile(j));
    // Written out first, then the line goes down.
    s.disconnectFromServer();
}

}  // namespace

QString uebergabeAdresse(const QString& dokumente) {
    const QFileInfo ordner(dokumente);
    const QString pfad = ordner.exists() ? ordner.canonicalFilePath() : ordner.absoluteFilePath();
    const QByteArray kennung =
        QCryptographicHash::hash(QFile::encodeName(pfad), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("kelvaro-") + QString::fromLatin1(kennung));
}

Uebergabestelle::Uebergabestelle(QString dokumente, Laufart art, Programmlauf& lauf,
                                 QObject* parent)
    : QObject(parent), dokumente_(std::move(dokumente)), art_(art), lauf_(lauf) {}

Uebergabestelle::~Uebergabestelle() {
    schliessen();
    // Before the counter they change goes.
    qDeleteAll(findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

bool Uebergabestelle::oeffnen() {
    if (server_ != nullptr) {
        return true;
    }
    const QString adresse = uebergabeAdresse(dokumente_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    bool ok = server->listen(adresse);
    if (!ok && server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by a program that could not remove it. This process
        // holds the lock, so nobody answers there any more.
        QLocalServer::removeServer(adresse);
        ok = server->listen(adresse);
    }
    if (!ok) {
        diagnose(QStringLiteral("kelvaro: a second start cannot reach this one (%1: %2)")
                     .arg(adresse, server->errorString()));
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &Uebergabestelle::neueVerbindung);
    return true;
}

void Uebergabestelle::schliessen() {
    if (server_ != nullptr) {
        // Also removes the socket file.
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

Json Uebergabestelle::antwort() const {
    return Json{{"art", art_ == Laufart::fenster ? "fenster" : "dienst"}};
}

void Uebergabestelle::neueVerbindung() {
    while (QLocalSocket* v = server_->nextPendingConnection()) {
        // Its own, so that an answer still on its way outlives the server.
        v->setParent(this);
        connect(v, &QLocalSocket::disconnected, v, &QObject::deleteLater);
        if (!gleicherNutzer(v->socketDescriptor()) || verbindungen_ >= maxVerbindungen) {
            v->abort();
            v->deleteLater();
            continue;
        }
        ++verbindungen_;
        connect(v, &QObject::destroyed, this, [this] { --verbindungen_; });
        QTimer::singleShot(anfrageFrist, v, [v] {
            if (!v->property("angefragt").toBool()) {
                v->abort();
            }
        });
        connect(v, &QLocalSocket::readyRead, this, [this, v] { lies(v); });
        lies(v);
    }
}

void Uebergabestelle::lies(QLocalSocket* v) {
    if (v->property("angefragt").toBool()) {
        // One request per connection; what follows it is not read.
        v->skip(v->bytesAvailable());
        return;
    }
    bool kaputt = false;
    const std::optional<QByteArray> zeile = zeileVon(*v, kaputt);
    if (kaputt) {
        v->abort();
        v->deleteLater();
        return;
    }
    if (!zeile) {
        return;
    }
    v->setProperty("angefragt", true);
    const std::optional<Json> anfrage = jsonObjekt(*zeile);
    beantworte(v, anfrage.value_or(Json::object()));
}

void Uebergabestelle::beantworte(QLocalSocket* v, const Json& anfrage) {
    const std::string was = textVon(anfrage, "anfrage");
    Json a = antwort();
    if (was == "zeigen") {
        if (art_ == Laufart::fenster && zeigen_) {
            diagnose(QStringLiteral("kelvaro: started again; showing the window"), Vorrang::info);
            zeigen_(aktivierungVon(anfrage));
        }
    } else if (was == "anmeldung") {
        if (std::optional<Zugangsdaten> z = Zugangsdaten::ausJson(anfrage)) {
            anmelden(v, std::move(*z));
            return;
        }
        a["fehler"] = "anmeldung";
    } else if (was != "art") {
        a["fehler"] = "anfrage";
    }
    sende(*v, a);
}

void Uebergabestelle::anmelden(QPointer<QLocalSocket> verbindung, Zugangsdaten z) {
    diagnose(QStringLiteral("kelvaro: login data handed over from a terminal; testing the login"),
             Vorrang::info);
    ohneWarten(anmelden(QPointer(this), std::move(verbindung), std::move(z)));
}

QCoro::Task<> Uebergabestelle::anmelden(QPointer<Uebergabestelle> selbst, QPointer<QLocalSocket> v,
                                        Zugangsdaten z) {
    // The test login needs the records (the contact mode, the log); the end
    // of the run waits for this task, so it does not wait past that.
    while (selbst && !selbst->bereit_ && !selbst->lauf_.endet()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    if (!selbst || !selbst->bereit_) {
        co_return;
    }
    Json a = selbst->antwort();
    QCoro::Task<Anmeldeausgang> anmeldung = anmeldenUndSpeichern(selbst->lauf_, std::move(z));
    const Anmeldeausgang ausgang = co_await std::move(anmeldung);
    a["ergebnis"] = ausgang.ergebnis ? Json(ausgang.ergebnis->toStdString()) : Json(nullptr);
    a["gespeichert"] = ausgang.gespeichert;
    diagnose(QStringLiteral("kelvaro: login from a terminal: %1, %2")
                 .arg(ausgang.ergebnis.value_or(QStringLiteral("no answer")),
                      ausgang.gespeichert ? QStringLiteral("saved") : QStringLiteral("not saved")),
             Vorrang::info);
    if (v) {
        sende(*v, a);
    }
}

std::optional<Json> frageLaufendes(const QString& dokumente, const Json& anfrage,
                                   std::chrono::milliseconds verbinden,
                                   std::chrono::milliseconds antworten,
                                   const std::function<bool()>& aufgeben) {
    const QString adresse = uebergabeAdresse(dokumente);
    QLocalSocket s;
    QElapsedTimer uhr;
    uhr.start();
    // The running program may be just starting: its socket comes once its
    // records are loaded.
    for (;;) {
        s.connectToServer(adresse);
        const qint64 rest = verbinden.count() - uhr.elapsed();
        if (s.waitForConnected(int(std::max<qint64>(rest, 1)))) {
            break;
        }
        s.abort();
        if (uhr.elapsed() >= verbinden.count() || (aufgeben && aufgeben())) {
            return std::nullopt;
        }
        QThread::msleep(100);
    }
    if (!gleicherNutzer(s.socketDescriptor())) {
        return std::nullopt;
    }
    QByteArray zeile = alsZeile(anfrage);
    s.write(zeile);
    // The request may carry a password: not left in memory longer than needed.
    zeile.fill('\0');
    s.flush();
    uhr.restart();
    for (;;) {
        bool kaputt = false;
        if (const std::optional<QByteArray> antwort = zeileVon(s, kaputt)) {
            return kaputt ? std::nullopt : jsonObjekt(*antwort);
        }
        const qint64 rest = antworten.count() - uhr.elapsed();
        if (kaputt || rest <= 0 || s.state() != QLocalSocket::ConnectedState) {
            return std::nullopt;
        }
        s.waitForReadyRead(int(rest));
    }
}

Laufart laufartAus(const std::optional<Json>& antwort) {
    const std::string art = antwort ? textVon(*antwort, "art") : std::string();
    if (art == "fenster") {
        return Laufart::fenster;
    }
    if (art == "dienst") {
        return Laufart::dienst;
    }
    return Laufart::unbekannt;
}

bool sperreAbwarten(const QString& dokumente, std::chrono::milliseconds hoechstens) {
    QElapsedTimer uhr;
    uhr.start();
    while (!sperreInstanz(dokumente)) {
        if (uhr.elapsed() >= hoechstens.count()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}
