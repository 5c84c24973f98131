// One program per store, and how a second start reaches the one that runs.
//
// The program that holds the store's instance lock answers on a local socket
// in the user's runtime folder, named after the store. A second start that
// finds the lock taken asks it instead of writing the store itself: a second
// window has the first one shown, a window beside the service learns that the
// service runs, and the terminal set-up hands its login over. The socket is
// its owner's alone, and each side checks that the other runs as the same
// user before it says anything.
//
// Requests and answers are one JSON object on one line each:
//   {"anfrage": "zeigen", "aktivierung": TOKEN}   a window start; the window
//        shows itself and answers {"art": "fenster"}, the service {"art": "dienst"}
//   {"anfrage": "art"}                             {"art": "fenster" or "dienst"}
//   {"anfrage": "anmeldung", "daciaName": ..., "daciaPasswort": ..., "fin": ...,
//    "country": ...}                               the terminal set-up's login:
//        {"art": ..., "ergebnis": TEXT or null, "gespeichert": true or false}
//   anything else                                  {"art": ..., "fehler": "anfrage"}
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "core/json.h"

class Programmlauf;
class QLocalServer;
class QLocalSocket;
struct Zugangsdaten;

// What runs on the store; `unbekannt` for a second start that got no answer.
enum class Laufart { fenster, dienst, unbekannt };

// The socket of the program running on the store in the folder `dokumente`.
QString uebergabeAdresse(const QString& dokumente);

// The running program's side. Answers from oeffnen() to schliessen().
class Uebergabestelle : public QObject {
    Q_OBJECT
  public:
    // The caller holds the instance lock. `lauf` outlives this object.
    Uebergabestelle(QString dokumente, Laufart art, Programmlauf& lauf, QObject* parent = nullptr);
    ~Uebergabestelle() override;

    // Starts answering, right after the lock is taken. False, with a line on
    // standard error, when the socket cannot be made: the program then runs
    // on and a second start is told that it does not answer.
    bool oeffnen();
    // The run's records are loaded: a login handed over is tested from now
    // on (one that came earlier waits for it).
    void bereit() { bereit_ = true; }
    // Stops answering when the run ends; an answer still on its way is given.
    void schliessen();

    // The window shows itself; the text is the desktop's activation token
    // that the second start was given, if any.
    void setzeZeigen(std::function<void(const QString&)> zeigen) { zeigen_ = std::move(zeigen); }

  private:
    void neueVerbindung();
    void lies(QLocalSocket* verbindung);
    void beantworte(QLocalSocket* verbindung, const Json& anfrage);
    void anmelden(QPointer<QLocalSocket> verbindung, Zugangsdaten z);
    static QCoro::Task<> anmelden(QPointer<Uebergabestelle> selbst, QPointer<QLocalSocket> v,
                                  Zugangsdaten z);
    Json antwort() const;

    QString dokumente_;
    Laufart art_;
    Programmlauf& lauf_;
    QLocalServer* server_ = nullptr;
    std::function<void(const QString&)> zeigen_;
    int verbindungen_ = 0;
    bool bereit_ = false;
};

// The second start's side: sends `anfrage` to the program running on the
// store and waits for its answer. None when nobody answers within
// `verbinden` (the socket is not there, or not yet) or the answer does not
// come within `antworten`, or the other side is not this user. `aufgeben` is
// asked between attempts to connect: true ends the attempts (the other
// program has ended meanwhile and this one holds the lock). Blocks; needs no
// event loop.
std::optional<Json> frageLaufendes(const QString& dokumente, const Json& anfrage,
                                   std::chrono::milliseconds verbinden,
                                   std::chrono::milliseconds antworten,
                                   const std::function<bool()>& aufgeben = {});

// What the answer says runs; `unbekannt` without an answer or without a
// valid "art".
Laufart laufartAus(const std::optional<Json>& antwort);

// Takes the instance lock once the program holding it ends, trying for up to
// `hoechstens`. Blocks.
bool sperreAbwarten(const QString& dokumente, std::chrono::milliseconds hoechstens);
