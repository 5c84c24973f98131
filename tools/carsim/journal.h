#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

#include "faults.h"

namespace carsim {

// One request as it came in and how it was answered. Held in memory only: it
// carries passwords, keys and tokens and is never printed.
struct JournalEntry {
    QDateTime time;  // program clock
    QString method;  // "GET", "POST"
    QString host;    // first path segment: the original host of the request
    QString path;    // the rest, with leading "/"
    QString query;   // as sent, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<QPair<QString, QString>> form;  // decoded form fields of an identity call
    QByteArray body;
    Endpoint endpoint = Endpoint::Other;
    int call = 0;          // number of this call of its endpoint, from 1
    int status = 0;        // HTTP status answered (or due, for a late answer); 0 when dropped
    int delayMs = 0;       // real delay before the answer
    bool dropped = false;  // cut after the head or hung up

    QString header(QByteArrayView name) const;  // case-insensitive; empty when absent
    QString field(const QString& name) const;   // form field; empty when absent
    QString queryItem(const QString& name) const;
};

class Journal {
  public:
    void add(JournalEntry e) { entries_.push_back(std::move(e)); }
    void clear() { entries_.clear(); }

    const std::vector<JournalEntry>& all() const { return entries_; }
    int count(Endpoint e) const;
    std::vector<JournalEntry> of(Endpoint e) const;
    const JournalEntry* last(Endpoint e) const;  // null when none
    // The endpoints in the order they were called, e.g. to assert a login sequence.
    std::vector<Endpoint> sequence() const;

  private:
    std::vector<JournalEntry> entries_;
};

}  // namespace carsim
