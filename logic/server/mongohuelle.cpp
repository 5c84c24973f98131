#include "server/mongohuelle.h"

#include <mutex>

#include "core/ausgabe.h"

namespace mongo {

namespace {

// The driver's messages can quote a connection string or a command with a
// password; only the level and the part of the driver that spoke get out, and
// only for errors (a server without "endSessions" warns at every close).
void leiseProtokoll(mongoc_log_level_t stufe, const char* bereich, const char*, void*) {
    if (stufe <= MONGOC_LOG_LEVEL_ERROR) {
        ausgabe(QStringLiteral("MongoDB-Treiber: %1 in %2")
                    .arg(QString::fromUtf8(mongoc_log_level_str(stufe)),
                         QString::fromUtf8(bereich != nullptr ? bereich : "")));
    }
}

}  // namespace

Bson neuesBson() {
    return Bson(bson_new());
}

Geteilt teile(Client client) {
    auto* g = new GeteilterClient;
    g->client = std::move(client);
    return Geteilt(g, [](GeteilterClient* ende) { arbeiter().start([ende] { delete ende; }); });
}

void initialisiere() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        mongoc_log_set_handler(leiseProtokoll, nullptr);
        mongoc_log_trace_disable();
        mongoc_init();
    });
}

QThreadPool& arbeiter() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        return p;
    }();
    return *pool;
}

}  // namespace mongo
