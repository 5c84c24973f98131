// Turns the program's events into notifications: one text from the
// catalogue per kind, the event's own text below it. A kind switched off in
// this installation's settings stays silent; the same event delivered twice
// within a minute is told once.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/ereignis.h"

class AppLocalizations;
class Benachrichtiger;

// What the catalogue says of a state of the store (Ereignis::speicher...); the
// notification's title and the home screen's notice. Empty for other events.
QString speicherText(const AppLocalizations& sp, Ereignis ereignis);

class Benachrichtigungen : public QObject {
    Q_OBJECT
  public:
    // Listens to the event distributor from now on.
    explicit Benachrichtigungen(std::unique_ptr<Benachrichtiger> benachrichtiger,
                                QObject* parent = nullptr);
    ~Benachrichtigungen() override;

    void setzeBenachrichtiger(std::unique_ptr<Benachrichtiger> benachrichtiger);
    Benachrichtiger* benachrichtiger() const { return benachrichtiger_.get(); }

    // Title and text of an event's notification; none for events not told.
    static std::optional<std::pair<QString, QString>> texte(Ereignis ereignis, const QString& text);

    void beiEreignis(Ereignis ereignis, const QString& text);
    // A notice of the program itself, not switchable (the window went to the tray).
    void hinweis(const QString& titel, const QString& text);

  private:
    std::unique_ptr<Benachrichtiger> benachrichtiger_;
    // The last of each kind told, against the same delivery twice.
    std::map<Ereignis, std::pair<QString, QDateTime>> zuletzt_;
};
