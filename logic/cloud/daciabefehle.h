#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>
#include <optional>

#include "cloud/cloudrunde.h"
#include "cloud/cloudtransport.h"
#include "core/befehlsgrund.h"
#include "records/batterystatus.h"
#include "records/cockpit.h"
#include "records/hvac_status.h"
#include "records/location.h"

// The client of the car maker's cloud: the identity service (login) and the
// vehicle API (status and commands). Made afresh for every operation; the
// session lives in the registry's DaciaAnmeldedaten. Nothing leaves the
// machine unless the contact mode is An.
//
// A session that the vehicle API refuses (401, 403) is renewed before the
// next request, at most once per run (cloud/cloudrunde.h); a refused query is
// then asked once more. Only a refusal that a fresh login did not end makes
// the battery query swap the login server. An answer whose values cannot be
// true is a failed query.
class DaciaBefehle {
  public:
    DaciaBefehle();

    const QString gigyaUrl;
    const QString gigyaUrl2;
    const QString gigyaApiKey;  // empty for a country without identity key
    const QString kamereonRootUrl;
    const QString kamereonApiKey;
    const QString cockpitUrl = QStringLiteral("cockpit");
    const QString locationUrl = QStringLiteral("location");
    const QMap<QString, QString> battery;
    const QMap<QString, QString> klima;
    const int tokenDelay = 12;

    // The three-step login: "ok", or which step failed.
    QCoro::Task<QString> anmeldung();
    // Logs in again when the token is too old for the renewal mode, or when the
    // session was refused; always true.
    QCoro::Task<bool> tokenalterTest();
    QCoro::Task<bool> tokenReset();

    Kopfzeilen header() const;
    QString befehlsUrl(const QString& version, const QString& path) const;

    template <class T>
    QCoro::Task<std::optional<T>> getDaten(QString version, QString path, T (*reader)(const Json&));
    QCoro::Task<std::optional<BatteryStatus>> holeBattery();
    QCoro::Task<std::optional<Cockpit>> holeCokpit();
    QCoro::Task<std::optional<Location>> holeLocation();
    QCoro::Task<std::optional<HvacStatus>> holeKlima();

    // Charge pause ("stop") or resume ("start"); the answer's body when
    // accepted, else why not. Every outcome also goes to the living
    // Befehlsmitschnitt objects; a transport failure escapes as an error.
    QCoro::Task<Befehlsergebnis> ladenStart(QString aktion);
    QCoro::Task<Befehlsergebnis> klimaStart();

    // Whether a login went through: an account and an identity token. Without
    // them a command could only be refused, so it is not sent.
    static bool hatSitzung();

    // The identity API key of a country, or empty.
    static QString identitaetsSchluessel(const QString& country);

  private:
    QCoro::Task<QString> anmeldungSenden();
    // Logs in for a refused session if this run still may; true when that login succeeded.
    QCoro::Task<bool> sitzungErneuern();

    // What the last request of this client showed.
    std::optional<cloud::Urteil> urteil_;
    bool unplausibel_ = false;
};

// A real in the log: at least one decimal (1.0, 0.5).
QString reellText(double wert);
