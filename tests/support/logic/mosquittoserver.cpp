/*
 * Runs a mosquitto broker as a child process and talks to it through mosquitto's own command line
 * clients. The constructor writes certificates, password file and configuration once; starte()
 * only launches the broker with them, so it can be repeated after stoppe(). sende() and behalten()
 * start a client for each call, while a Mitleser keeps one running and collects its output line by
 * line. They wait by running the event loop, so that code under test in this process can go on
 * meanwhile.
 */
#include "mosquittoserver.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <stdexcept>

#include "testwerkzeug.h"
#include "warte.h"

namespace {

QString peerPasswort() {
    return QStringLiteral("Kv-Mqtt-Geheim-2");
}

// One line of mosquitto_sub's "-F '%t %p'" output: topic, a space, the text.
std::pair<QString, QByteArray> zerlege(const QByteArray& zeile) {
    // Only the first space separates: "kv/a 1 2" becomes the topic "kv/a" and the text "1 2". A
    // topic must therefore contain no space itself.
    const qsizetype leer = zeile.indexOf(' ');
    if (leer < 0) {
        return {QString::fromUtf8(zeile), {}};
    }
    return {QString::fromUtf8(zeile.left(leer)), zeile.mid(leer + 1)};
}

}  // namespace

MosquittoServer::MosquittoServer() {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary directory");
    }
    const QString o = dir_.path();
    macheTestzertifikate(o);
    const QString passwortDatei = dir_.filePath(QStringLiteral("passwd"));
    // "-c" creates the file anew, so only this first call may carry it; on the second it would
    // wipe the account just written.
    fuehreAus(QStringLiteral("mosquitto_passwd"),
              {QStringLiteral("-b"), QStringLiteral("-c"), passwortDatei, benutzer(), passwort()});
    fuehreAus(QStringLiteral("mosquitto_passwd"),
              {QStringLiteral("-b"), passwortDatei, QStringLiteral("peer"), peerPasswort()});
    port_ = freierPort();
    // A mosquitto started as root switches to the account named under "user". Naming the current
    // one keeps the files in the temporary directory readable to it.
    const struct passwd* ich = ::getpwuid(::getuid());
    QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write mosquitto.conf");
    }
    // The first arg() call fills %1 to %3 together, %3 at each place it occurs; the second puts
    // the port into %4, the only marker left.
    const QString text =
        QStringLiteral(
            "user %1\nallow_anonymous false\npassword_file %2\npersistence false\n"
            "log_dest file %3/mosquitto.log\nlog_type all\n"
            "listener %4 127.0.0.1\ncafile %3/ca.pem\ncertfile %3/server.pem\n"
            "keyfile %3/server.key\n")
            .arg(QString::fromLocal8Bit(ich ? ich->pw_name : "root"), passwortDatei, o)
            .arg(port_);
    conf.write(text.toUtf8());
    conf.close();
    starte();
}

MosquittoServer::~MosquittoServer() {
    stoppe();
}

QString MosquittoServer::caDatei() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QString MosquittoServer::fremdeCaDatei() const {
    return dir_.filePath(QStringLiteral("fremd.pem"));
}

void MosquittoServer::starte() {
    prozess_.setStandardOutputFile(QProcess::nullDevice());
    prozess_.setStandardErrorFile(dir_.filePath(QStringLiteral("stderr.log")), QIODevice::Append);
    prozess_.start(QStringLiteral("mosquitto"),
                   {QStringLiteral("-c"), dir_.filePath(QStringLiteral("mosquitto.conf"))});
    // A broker that did not launch skips the wait for the port. Both cases end in the same
    // exception.
    if (!prozess_.waitForStarted(10000) || !nimmtVerbindungen(port_, 10000)) {
        throw std::runtime_error("mosquitto does not accept connections; see " +
                                 dir_.path().toStdString());
    }
}

void MosquittoServer::stoppe() {
    // With persistence off, retained messages are gone after this; a restarted broker begins
    // empty.
    beendeProzess(prozess_);
}

QStringList MosquittoServer::peer() const {
    return {QStringLiteral("-h"),   QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
            QString::number(port_), QStringLiteral("--cafile"),  caDatei(),
            QStringLiteral("-u"),   QStringLiteral("peer"),      QStringLiteral("-P"),
            peerPasswort()};
}

bool MosquittoServer::sende(const QString& topic, const QByteArray& text, bool behalten) {
    QProcess p;
    QStringList a = peer();
    // With QoS 1 mosquitto_pub waits for the broker's acknowledgement before it ends.
    a << QStringLiteral("-q") << QStringLiteral("1") << QStringLiteral("-t") << topic
      << QStringLiteral("-m") << QString::fromUtf8(text);
    if (behalten) {
        a << QStringLiteral("-r");
    }
    p.start(QStringLiteral("mosquitto_pub"), a);
    laufeBisDass([&p] { return p.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::map<QString, QByteArray> MosquittoServer::behalten(const QString& filter) {
    QProcess p;
    QStringList a = peer();
    // "-W 1" ends the client after one second, since it cannot know that no more retained messages
    // follow. Running into that limit is the normal end, so the exit code is not looked at.
    a << QStringLiteral("-t") << filter << QStringLiteral("--retained-only") << QStringLiteral("-W")
      << QStringLiteral("1") << QStringLiteral("-F") << QStringLiteral("%t %p");
    p.start(QStringLiteral("mosquitto_sub"), a);
    laufeBisDass([&p] { return p.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    std::map<QString, QByteArray> r;
    // One line is one message, so texts must not contain line breaks. The output's last line break
    // leaves an empty piece, which is skipped.
    for (const QByteArray& z : p.readAllStandardOutput().split('\n')) {
        if (!z.isEmpty()) {
            r.insert(zerlege(z));
        }
    }
    return r;
}

MosquittoServer::Mitleser::Mitleser(MosquittoServer& server, const QString& filter) {
    QStringList a = server.peer();
    a << QStringLiteral("-t") << filter << QStringLiteral("-F") << QStringLiteral("%t %p");
    // Connected before the start, so that no output goes unnoticed.
    QObject::connect(&p_, &QProcess::readyReadStandardOutput, [this] { lies(); });
    p_.start(QStringLiteral("mosquitto_sub"), a);
    p_.waitForStarted(5000);
    // Listening once its own probe comes back.
    const QString probe = filter.left(filter.indexOf(QLatin1Char('#'))) + QStringLiteral("probe");
    // A message sent before the subscription stands is lost, hence the repeats, up to 50 with 200
    // ms of listening each. The filter needs a '#': "kv/#" gives "kv/probe", but without one the
    // probe would fall outside the filter. Probes stay among the collected messages, so alle()
    // returns them too.
    for (int i = 0; i < 50 && auf(probe).empty(); ++i) {
        server.sende(probe, QByteArrayLiteral("x"));
        laufeBisDass([&] { return !auf(probe).empty(); }, std::chrono::milliseconds(200));
    }
}

MosquittoServer::Mitleser::~Mitleser() {
    p_.kill();
    // Waiting can still deliver output to lies(), which needs rest_ and nachrichten_; both are
    // destroyed before p_, so this must happen here.
    p_.waitForFinished(5000);
}

void MosquittoServer::Mitleser::lies() {
    // Output arrives in arbitrary pieces. From "kv/a on\nkv/b o" one message is taken, and "kv/b
    // o" waits in rest_ for its remainder.
    rest_ += p_.readAllStandardOutput();
    qsizetype ende = 0;
    while ((ende = rest_.indexOf('\n')) >= 0) {
        nachrichten_.push_back(zerlege(rest_.left(ende)));
        rest_.remove(0, ende + 1);
    }
}

QByteArray MosquittoServer::Mitleser::warteAuf(const QString& topic, const QByteArray& teil,
                                               int grenzeMs) {
    QByteArray gefunden;
    laufeBisDass(
        [&] {
            // The search covers everything since the start, so a message that came before the call
            // counts, and the oldest match wins. An empty `teil` matches any text.
            for (const auto& [t, text] : nachrichten_) {
                if (t == topic && text.contains(teil)) {
                    gefunden = text;
                    return true;
                }
            }
            return false;
        },
        std::chrono::milliseconds(grenzeMs));
    return gefunden;
}

std::vector<QByteArray> MosquittoServer::Mitleser::auf(const QString& topic) {
    std::vector<QByteArray> r;
    for (const auto& [t, text] : nachrichten_) {
        if (t == topic) {
            r.push_back(text);
        }
    }
    return r;
}

std::vector<std::pair<QString, QByteArray>> MosquittoServer::Mitleser::alle() {
    return nachrichten_;
}
