/*
 * Keeps one libmosquitto client connected from the Qt event loop, without a thread of its own.
 * starte() leads through versuche() and verbindeMit() to a socket whose notifiers call lies() and
 * schreibe(), with pflege() ticking beside them; their results go to pruefe(). Failures end in
 * verloren(), which tears the client down and sets the timer for the next attempt while laeuft_
 * holds. libmosquitto's callbacks run inside those calls, so they only note state or queue
 * signals: destroying the client there would pull it from under the library.
 */
#include "heim/mqttverbindung.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/socket.h>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/ausgabe.h"

namespace {

// Keep-alive in seconds: a broker that vanishes without a word is noticed
// after about one and a half of these.
constexpr int kKeepalive = 30;
// An attempt that has no answer by then is given up and tried again.
constexpr std::chrono::seconds kVerbindungsfrist{15};

// The static local makes the library's set-up run once per process, however many connections are
// made.
void bibliothekBereit() {
    static const bool bereit = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)bereit;
}

using Art = MqttGrund::Art;

// For MOSQ_ERR_ERRNO the text comes from errno as it is now, so call this before anything else can
// change it.
QString fehlertext(int rc) {
    if (rc == MOSQ_ERR_ERRNO) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// The broker's refusal in its CONNACK: a wrong user or password is told
// apart from the rest (protocol version, client id, broker unavailable).
MqttGrund abweisung(int rc) {
    const QString worte = QString::fromUtf8(mosquitto_connack_string(rc));
    const bool zugang = rc == 4 || rc == 5 || rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD ||
                        rc == MQTT_RC_NOT_AUTHORIZED;
    return {zugang ? Art::zugangAbgelehnt : Art::abgewiesen, worte};
}

}  // namespace

MqttVerbindung::MqttVerbindung(QObject* parent) : QObject(parent) {
    bibliothekBereit();
    pflegeTakt_.setInterval(std::chrono::seconds(1));
    connect(&pflegeTakt_, &QTimer::timeout, this, &MqttVerbindung::pflege);
    // Single-shot, because verloren() sets a new pause for each failure.
    wiederholung_.setSingleShot(true);
    connect(&wiederholung_, &QTimer::timeout, this, &MqttVerbindung::versuche);
    frist_.setSingleShot(true);
    connect(&frist_, &QTimer::timeout, this, [this] { verloren({Art::keineAntwort, {}}); });
}

MqttVerbindung::~MqttVerbindung() {
    stoppe();
}

void MqttVerbindung::setzePausen(std::chrono::milliseconds erste,
                                 std::chrono::milliseconds hoechste) {
    erste_ = erste;
    // The cap is never below the first pause: with 5 s and 2 s given, it becomes 5 s.
    hoechste_ = std::max(erste, hoechste);
    naechste_ = erste_;
}

void MqttVerbindung::starte(Ziel ziel) {
    // Ends the old connection while ziel_ still describes it; listeners may get getrennt() before
    // the new attempt begins.
    stoppe();
    ziel_ = std::move(ziel);
    laeuft_ = true;
    naechste_ = erste_;
    // Forgotten so that a failure of the new target is reported even if it reads like the last
    // one.
    gemeldet_.clear();
    versuche();
}

void MqttVerbindung::stoppe() {
    // Cleared first, since versuche() and verloren() look at it before they go on or plan another
    // attempt.
    laeuft_ = false;
    wiederholung_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    // Only a DISCONNECT makes the broker drop the will; a socket that merely closes would have it
    // published.
    if (m_ && verbunden_) {
        // The goodbye goes out at once: the socket is closed right after.
        mosquitto_disconnect(m_);
        mosquitto_loop_write(m_, 1);
    }
    // Remembered because abbauen() clears verbunden_; getrennt() is sent only if the connection
    // had stood.
    const bool war = verbunden_;
    abbauen();
    if (war) {
        emit getrennt();
    }
}

// True means that libmosquitto took the message, not that the broker has it. Without a connection
// nothing is kept for later, so the caller sends again after verbunden(). At QoS 1 a message may
// arrive twice.
bool MqttVerbindung::sende(const QString& topic, const QByteArray& text, bool behalten) {
    if (!m_ || !verbunden_) {
        return false;
    }
    const QByteArray t = topic.toUtf8();
    const int rc = mosquitto_publish(m_, nullptr, t.constData(), int(text.size()), text.constData(),
                                     1, behalten);
    if (rc != MOSQ_ERR_SUCCESS) {
        return false;
    }
    schreibbereit();
    return true;
}

// Subscriptions do not outlive a connection, as each attempt uses a new client with a clean
// session: subscribe again after each verbunden().
bool MqttVerbindung::abonniere(const QString& muster) {
    if (!m_ || !verbunden_) {
        return false;
    }
    const QByteArray t = muster.toUtf8();
    const bool ok = mosquitto_subscribe(m_, nullptr, t.constData(), 1) == MOSQ_ERR_SUCCESS;
    schreibbereit();
    return ok;
}

// Ends the connection without a DISCONNECT. Nothing is torn down here: the read notifier fires,
// the failure runs through pruefe() to verloren(), and a new attempt follows.
void MqttVerbindung::trenneHart() {
    if (m_ && mosquitto_socket(m_) >= 0) {
        ::shutdown(mosquitto_socket(m_), SHUT_RDWR);
    }
}

void MqttVerbindung::versuche() {
    if (!laeuft_) {
        return;
    }
    // The noted error belongs to one attempt; left over, it would be given as the cause of the
    // next failure.
    tlsFehler_.clear();
    QHostAddress adresse;
    if (adresse.setAddress(ziel_.host)) {
        verbindeMit(ziel_.host);
        return;
    }
    // The name is looked up away from the loop first; an unknown one never
    // reaches libmosquitto's own (blocking) lookup.
    lookupId_ = QHostInfo::lookupHost(ziel_.host, this, [this](const QHostInfo& info) {
        // The lookup is over, so stoppe() must not abort this id any more.
        lookupId_ = -1;
        if (!laeuft_) {
            return;
        }
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            verloren({Art::hostUnbekannt, {}});
            return;
        }
        // The name is passed on, not the address found, because the broker's certificate is
        // checked against it.
        verbindeMit(ziel_.host);
    });
}

void MqttVerbindung::verbindeMit(const QString& adresse) {
    // Removes the client of an earlier attempt, so there is one at most.
    abbauen();
    abgewiesen_.reset();
    const QByteArray id = ziel_.clientId.toUtf8();
    // Without an id libmosquitto makes one up, which it allows only with a clean session. `this`
    // comes back as the `selbst` of the callbacks.
    m_ = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_) {
        verloren({Art::sonstiges, QStringLiteral("out of memory")});
        return;
    }
    mosquitto_connect_callback_set(m_, &MqttVerbindung::beiVerbindung);
    mosquitto_disconnect_callback_set(m_, &MqttVerbindung::beiTrennung);
    mosquitto_message_callback_set(m_, &MqttVerbindung::beiNachricht);
    mosquitto_log_callback_set(m_, &MqttVerbindung::beiLog);
    if (!ziel_.benutzer.isEmpty()) {
        mosquitto_username_pw_set(
            m_, ziel_.benutzer.toUtf8().constData(),
            ziel_.passwort.isEmpty() ? nullptr : ziel_.passwort.toUtf8().constData());
    }
    // The will travels in the CONNECT packet, so it must be set before connecting. It is retained:
    // later subscribers see it too.
    if (!ziel_.willTopic.isEmpty()) {
        mosquitto_will_set(m_, ziel_.willTopic.toUtf8().constData(), int(ziel_.willText.size()),
                           ziel_.willText.constData(), 1, true);
    }
    if (ziel_.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (ziel_.caDatei.isEmpty()) {
            rc = mosquitto_int_option(m_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            rc = mosquitto_tls_set(m_, ziel_.caDatei.toLocal8Bit().constData(), nullptr, nullptr,
                                   nullptr, nullptr);
        }
        // The broker's certificate and its name are always checked.
        if (rc == MOSQ_ERR_SUCCESS) {
            rc = mosquitto_tls_opts_set(m_, 1, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            verloren({Art::tlsEinrichtung, fehlertext(rc)});
            return;
        }
    }
    const int rc =
        mosquitto_connect_async(m_, adresse.toUtf8().constData(), ziel_.port, kKeepalive);
    // errno is read before any other call can overwrite it, and only when no error from the
    // library's log explains the failure better.
    if (rc == MOSQ_ERR_ERRNO && tlsFehler_.isEmpty()) {
        verlorenMitFehlernummer(errno);
        return;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        verloren(tlsFehler_.isEmpty() ? MqttGrund{Art::sonstiges, fehlertext(rc)}
                                      : MqttGrund{Art::tls, tlsFehler_});
        return;
    }
    const int sock = mosquitto_socket(m_);
    if (sock < 0) {
        verloren({Art::sonstiges, QStringLiteral("no socket")});
        return;
    }
    lesen_ = std::make_unique<QSocketNotifier>(sock, QSocketNotifier::Read);
    connect(lesen_.get(), &QSocketNotifier::activated, this, &MqttVerbindung::lies);
    schreiben_ = std::make_unique<QSocketNotifier>(sock, QSocketNotifier::Write);
    connect(schreiben_.get(), &QSocketNotifier::activated, this, &MqttVerbindung::schreibe);
    schreibbereit();
    pflegeTakt_.start();
    // Runs until beiVerbindung() reports success or abbauen() stops it; a broker that accepts the
    // socket but stays silent ends as keineAntwort.
    frist_.start(kVerbindungsfrist);
}

void MqttVerbindung::lies() {
    // When verbindungsfehler() returns true, verloren() has already destroyed the client, so m_
    // must not be used after it.
    if (m_ && !verbindungsfehler()) {
        pruefe(mosquitto_loop_read(m_, 1));
    }
}

void MqttVerbindung::schreibe() {
    if (m_ && !verbindungsfehler()) {
        pruefe(mosquitto_loop_write(m_, 1));
    }
}

bool MqttVerbindung::verbindungsfehler() {
    // A connect that failed (refused, unreachable) leaves the socket ready
    // with its error, or at its end once the TLS layer took the error; while
    // the handshake is pending libmosquitto would wait on it for ever.
    const int sock = mosquitto_socket(m_);
    int fehler = 0;
    socklen_t laenge = sizeof fehler;
    // Reading SO_ERROR also clears it, so the number is passed on at once. With nobody listening
    // on the port it is ECONNREFUSED, which becomes verweigert.
    if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &fehler, &laenge) == 0 && fehler != 0) {
        verlorenMitFehlernummer(fehler);
        return true;
    }
    char zeichen = 0;
    // MSG_PEEK leaves the byte for libmosquitto. 0 means that the other side closed; with nothing
    // to read yet recv gives -1 and the attempt goes on. Once connected, the library's own read
    // finds the end.
    if (!verbunden_ && ::recv(sock, &zeichen, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        verloren(tlsFehler_.isEmpty() ? MqttGrund{Art::verweigert, {}}
                                      : MqttGrund{Art::tls, tlsFehler_});
        return true;
    }
    return false;
}

// The keep-alive needs this tick: it sends the pings and notices missing answers, while a silent
// broker causes no socket event.
void MqttVerbindung::pflege() {
    if (m_) {
        pruefe(mosquitto_loop_misc(m_));
    }
}

// A socket is writable nearly all the time, so a write notifier left on would fire without pause.
// It is on only while libmosquitto has something to send, and is set again after each call that
// may change that.
void MqttVerbindung::schreibbereit() {
    if (m_ && schreiben_) {
        schreiben_->setEnabled(mosquitto_want_write(m_));
    }
}

void MqttVerbindung::pruefe(int rc) {
    if (!m_) {
        return;
    }
    // The library can return success and still have closed the socket, so both are checked.
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_) < 0) {
        // The most telling cause goes first: the broker's refusal, then the logged error, and only
        // then the bare return code, which after a refusal would just say that the connection is
        // gone.
        if (abgewiesen_) {
            verloren(*abgewiesen_);
        } else if (!tlsFehler_.isEmpty()) {
            verloren({Art::tls, tlsFehler_});
        } else if (rc == MOSQ_ERR_SUCCESS) {
            verloren({Art::getrennt, {}});
        } else if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN) {
            verloren({Art::getrennt, fehlertext(rc)});
        } else {
            verloren({Art::sonstiges, fehlertext(rc)});
        }
        return;
    }
    schreibbereit();
}

void MqttVerbindung::verlorenMitFehlernummer(int nummer) {
    const QString worte = QString::fromLocal8Bit(std::strerror(nummer));
    switch (nummer) {
        case ECONNREFUSED:
        case ECONNRESET:
            verloren({Art::verweigert, worte});
            return;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN:
        case ETIMEDOUT:
            verloren({Art::nichtErreichbar, worte});
            return;
        default:
            verloren({Art::sonstiges, worte});
    }
}

// The reason is stored before the signals, so listeners can already read it. They may also call
// stoppe(), which is why laeuft_ is checked after getrennt().
void MqttVerbindung::verloren(const MqttGrund& grund) {
    const bool war = verbunden_;
    abbauen();
    letzterGrund_ = grund;
    if (war) {
        emit getrennt();
    }
    if (!laeuft_) {
        return;
    }
    melde(grund);
    emit gescheitert();
    wiederholung_.start(naechste_);
    // The pause doubles up to the cap: with 1 s and 10 s set, the pauses are 1, 2, 4, 8, 10, 10 s.
    // A successful connection starts again at 1.
    naechste_ = std::min(naechste_ * 2, hoechste_);
}

// Can be called in any state, also twice. It sends no signal and leaves the retry timer alone;
// both are up to the callers.
void MqttVerbindung::abbauen() {
    pflegeTakt_.stop();
    frist_.stop();
    // The notifiers go before the socket they watch.
    lesen_.reset();
    schreiben_.reset();
    if (m_) {
        mosquitto_destroy(m_);
        m_ = nullptr;
    }
    verbunden_ = false;
}

void MqttVerbindung::melde(const MqttGrund& grund) {
    // A streak of the same failure says so once; the first of a new kind again.
    const QString text = grund.text();
    // Only the last text is kept: refused, refused, host not found, refused gives three warnings.
    if (text == gemeldet_) {
        return;
    }
    gemeldet_ = text;
    diagnose(QStringLiteral("MQTT: no connection to %1:%2: %3; trying again, at most every %4 s")
                 .arg(ziel_.host)
                 .arg(ziel_.port)
                 .arg(text)
                 .arg(hoechste_.count() / 1000.0),
             Vorrang::warnung);
}

void MqttVerbindung::beiVerbindung(mosquitto*, void* selbst, int rc) {
    auto* v = static_cast<MqttVerbindung*>(selbst);
    if (rc != 0) {
        // Refused: the reason says which (a wrong password says "not authorised").
        v->abgewiesen_ = abweisung(rc);
        return;
    }
    v->frist_.stop();
    v->verbunden_ = true;
    v->naechste_ = v->erste_;
    v->letzterGrund_.reset();
    diagnose(QStringLiteral("MQTT: connected to %1:%2").arg(v->ziel_.host).arg(v->ziel_.port),
             Vorrang::info);
    v->gemeldet_.clear();
    // Told from the loop, not from inside libmosquitto: a listener may stop us.
    QMetaObject::invokeMethod(
        v,
        [v] {
            // Checked again, because the connection may have gone between queueing and running.
            if (v->verbunden_) {
                emit v->verbunden();
            }
        },
        Qt::QueuedConnection);
}

void MqttVerbindung::beiTrennung(mosquitto*, void*, int) {
    // Seen by pruefe() once libmosquitto returns: the socket is gone.
}

void MqttVerbindung::beiNachricht(mosquitto*, void* selbst, const mosquitto_message* n) {
    auto* v = static_cast<MqttVerbindung*>(selbst);
    const QString topic = QString::fromUtf8(n->topic);
    // Copied, because libmosquitto frees the message when the callback returns and the signal goes
    // out later.
    const QByteArray text(static_cast<const char*>(n->payload), n->payloadlen);
    const bool behalten = n->retain;
    QMetaObject::invokeMethod(
        v, [v, topic, text, behalten] { emit v->nachricht(topic, text, behalten); },
        Qt::QueuedConnection);
}

void MqttVerbindung::beiLog(mosquitto*, void* selbst, int stufe, const char* text) {
    if (stufe & MOSQ_LOG_ERR) {
        auto* v = static_cast<MqttVerbindung*>(selbst);
        const QString t = QString::fromUtf8(text);
        // The first error is kept, as later ones tend to be consequences, but a line with "verify"
        // replaces it: the failed certificate check says more than a general handshake error.
        if (v->tlsFehler_.isEmpty() || t.contains(QLatin1String("verify"))) {
            v->tlsFehler_ = t;
        }
    }
}
