#pragma once

#include <QString>
#include <QStringList>

// The connection string of an installation's account: user name and password
// percent-encoded, TLS on, authentication against "admin".
QString mongodbString(const QString& host, const QString& port, const QString& userName,
                      const QString& passwort, const QString& datenbank);

// Why host, port or database name cannot go into a connection string, or an
// empty text when they can. A text entered on a screen must not be able to
// add options of its own (such as switching TLS off).
QString ungueltigeVerbindungsdaten(const QString& host, const QString& port,
                                   const QString& datenbank);

// Why a full connection string cannot be used with the database, or an empty
// text when it can: it must be a "mongodb://" or "mongodb+srv://" string of
// sensible length without blanks or control characters.
QString ungueltigerVerbindungsString(const QString& text, const QString& datenbank);

// Why a name cannot be an installation's account, whose database bears its
// name, or an empty text when it can; checked before anything is sent.
QString ungueltigerKontoname(const QString& name);

// The short texts that a failed open shows for the four failures a user can
// act on; any other text comes back as it is.
QString abgebildeterFehler(const QString& text);

// A driver's failure text with every secret in it blanked out: the texts may
// quote the connection string, and the password can stand in it encoded.
QString ohneGeheimnisse(QString text, const QStringList& geheimnisse);
