/*
 * Plain linear searches over recorded requests: within one entry for a header, form field or query
 * item, and across the journal by endpoint. Entries are kept in the order they were added, and the
 * queries for the latest entry and for the call sequence depend on that.
 */
#include "journal.h"

#include <QUrlQuery>
#include <algorithm>

namespace carsim {

QString JournalEntry::header(QByteArrayView name) const {
    for (const auto& [k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            return QString::fromUtf8(v);
        }
    }
    return {};
}

QString JournalEntry::field(const QString& name) const {
    for (const auto& [k, v] : form) {
        if (k == name) {
            return v;
        }
    }
    return {};
}

QString JournalEntry::queryItem(const QString& name) const {
    // Decodes on each call, as the stored query is still percent-encoded: a value sent as a%20b
    // comes back as "a b".
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

int Journal::count(Endpoint e) const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [e](const JournalEntry& j) { return j.endpoint == e; }));
}

std::vector<JournalEntry> Journal::of(Endpoint e) const {
    std::vector<JournalEntry> out;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
                 [e](const JournalEntry& j) { return j.endpoint == e; });
    return out;
}

// Searches from the back, so the newest entry wins. The pointer leads into entries_, and a later
// add() or clear() can invalidate it.
const JournalEntry* Journal::last(Endpoint e) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->endpoint == e) {
            return &*it;
        }
    }
    return nullptr;
}

std::vector<Endpoint> Journal::sequence() const {
    std::vector<Endpoint> out;
    out.reserve(entries_.size());
    for (const auto& j : entries_) {
        out.push_back(j.endpoint);
    }
    return out;
}

}  // namespace carsim
