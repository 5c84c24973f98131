#pragma once

#include <QString>

#include "server/mongohuelle.h"

// A client for the connection string, trusting what the user's system
// trusts. Where no CA file is named (neither in the string nor by the
// installation), the certificates come from the system's hashed CA folder:
// OpenSSL then reads only the issuer of the server's certificate, where the
// driver's default would read the whole system bundle for every connection.
// A client certificate, a CA file or SSL_CERT_FILE in the environment keep
// the driver's own handling. Null with `fehler` filled when the driver
// refuses the string.
mongo::Client neuerClient(const mongoc_uri_t* uri, bson_error_t* fehler);

// libmongoc 1.23 crashes on a replica set member address that it cannot
// parse (FerretDB playing a set names itself ""). Before the driver follows a
// set, each seed is asked on its own what it knows of the set, and the
// addresses it names are checked. Empty when the string names no set to
// follow (a single server or a direct connection) or every address is
// usable; else the reason. The seeds together get one open's wait to
// connect; a seed that does not answer is left to the open to report.
// Blocking; for a worker.
QString unbrauchbareSatzmitglieder(const mongoc_uri_t* uri);
