#include "cloud/cloudtransport.h"

#include <kelvaro_build.h>
#include <qcoro/qcoronetworkreply.h>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "cloud/cloudrunde.h"
#include "core/laufzeit.h"

namespace cloud {

namespace {

// One manager for the whole process; it lives as long as the event loop.
QNetworkAccessManager& netz() {
    static QNetworkAccessManager* n = new QNetworkAccessManager();
    return *n;
}

QUrl ziel(const QString& adresse) {
    const auto& gesetzt = laufzeit().cloudUmleitung;
    const QString basis = gesetzt ? *gesetzt : QString::fromUtf8(kelvaro::build::cloudRoute);
    if (basis.isEmpty()) {
        return QUrl(adresse);
    }
    const QUrl original(adresse);
    QString host = original.host();
    if (original.port() != -1) {
        host += QLatin1Char(':') + QString::number(original.port());
    }
    QUrl umgeleitet(basis + QLatin1Char('/') + host + original.path(QUrl::FullyEncoded));
    umgeleitet.setQuery(original.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return umgeleitet;
}

// Qt's network thread reads only this far ahead of us, and what we take from
// the reply counts against the cap: an answer's bytes are bounded wherever
// they wait, not only once they reach us.
constexpr qint64 lesepuffer = 64 * 1024;

QCoro::Task<CloudAntwort> sende(QByteArray methode, QString adresse, Kopfzeilen kopf,
                                QByteArray body) {
    const int zeitlimit = restzeitMs(laufzeit().cloudZeitlimitMs);
    if (zeitlimit <= 0) {
        throw TransportFehler("Cloud: die Frist dieses Durchlaufs ist abgelaufen");
    }
    QNetworkRequest anfrage(ziel(adresse));
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 takes in a stream's data whether or not we read it; HTTP/1.1
    // leaves it on the wire until we do.
    anfrage.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, wert] : kopf) {
        anfrage.setRawHeader(name, wert);
    }
    if (methode == "POST" && !anfrage.hasRawHeader("Content-Type")) {
        // What Qt sends anyway for a body without a type, minus its warning.
        anfrage.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> antwort(
        methode == "GET" ? netz().get(anfrage) : netz().post(anfrage, body), [](QNetworkReply* r) {
            r->disconnect();
            r->deleteLater();
        });
    antwort->setReadBufferSize(lesepuffer);
    QByteArray empfangen;
    bool zuGross = false;
    const auto abholen = [r = antwort.get(), &empfangen, &zuGross] {
        if (zuGross) {
            return;
        }
        const QByteArray stueck = r->readAll();
        if (empfangen.size() + stueck.size() > lesepuffer &&
            empfangen.capacity() < maxAntwortBytes + lesepuffer) {
            // A large answer takes its room once, not in doubling steps that
            // leave a trail of freed blocks behind in the heap.
            empfangen.reserve(maxAntwortBytes + lesepuffer);
        }
        empfangen += stueck;
        if (empfangen.size() > maxAntwortBytes) {
            zuGross = true;
            empfangen = QByteArray();
            // Ends the wait below at once; nothing here is touched afterwards.
            r->abort();
        }
    };
    QObject::connect(antwort.get(), &QNetworkReply::readyRead, antwort.get(), abholen);
    const bool fertig =
        co_await qCoro(antwort.get()).waitForFinished(std::chrono::milliseconds(zeitlimit));
    if (!fertig) {
        antwort->abort();
        throw TransportFehler("Cloud: keine vollständige Antwort in der Frist");
    }
    abholen();
    if (zuGross) {
        throw TransportFehler("Cloud: Antwort zu groß");
    }
    const QVariant status = antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto fehler = antwort->error();
    // Codes below 200 are failures of the connection itself; above are
    // answers of the server, which we judge by their status.
    if (!status.isValid() || (fehler != QNetworkReply::NoError && fehler < 200)) {
        throw TransportFehler("Cloud nicht erreichbar (Fehler " + std::to_string(int(fehler)) +
                              ")");
    }
    co_return CloudAntwort{status.toInt(), std::move(empfangen)};
}

}  // namespace

QCoro::Task<CloudAntwort> get(QString adresse, Kopfzeilen kopf) {
    return sende("GET", std::move(adresse), std::move(kopf), {});
}

QCoro::Task<CloudAntwort> post(QString adresse, Kopfzeilen kopf, QByteArray body) {
    return sende("POST", std::move(adresse), std::move(kopf), std::move(body));
}

void setzeUmleitung(const QString& basis) {
    laufzeit().cloudUmleitung = basis;
}
void setzeZeitlimit(int millisekunden) {
    laufzeit().cloudZeitlimitMs = millisekunden;
}

QByteArray formular(const QList<QPair<QString, QString>>& felder) {
    QByteArray text;
    for (const auto& [name, wert] : felder) {
        if (!text.isEmpty()) {
            text += '&';
        }
        text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(wert);
    }
    return text;
}

}  // namespace cloud
