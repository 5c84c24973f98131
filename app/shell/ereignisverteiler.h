// The window's side of the program's events: the control hands each event to
// one receiver; this object passes it on as a signal, so that the tray, the
// notifications and the home screen can all listen.
#pragma once

#include <QObject>
#include <QString>

#include "core/ereignis.h"

class Ereignisverteiler : public QObject {
    Q_OBJECT
  public:
    // The one instance, made on first use.
    static Ereignisverteiler& instanz();

    // Makes this object the receiver of the program's events; `abmelden`
    // takes it away again.
    void anmelden();
    void abmelden();

  signals:
    void gemeldet(Ereignis ereignis, const QString& text);

  private:
    Ereignisverteiler() = default;
};
