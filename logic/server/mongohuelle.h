#pragma once

#include <mongoc/mongoc.h>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

// Owning handles for the MongoDB C driver. Every handle frees its object with
// the driver's own destroy call, so no path out of an operation leaks one.
// None of them may be used by two threads at once; the server access hands
// each one from worker to worker, one step after the other.
namespace mongo {

template <class T, void (*freigabe)(T*)>
struct Freigabe {
    void operator()(T* p) const {
        if (p != nullptr) {
            freigabe(p);
        }
    }
};

using Uri = std::unique_ptr<mongoc_uri_t, Freigabe<mongoc_uri_t, mongoc_uri_destroy>>;
using Client = std::unique_ptr<mongoc_client_t, Freigabe<mongoc_client_t, mongoc_client_destroy>>;
using Datenbank =
    std::unique_ptr<mongoc_database_t, Freigabe<mongoc_database_t, mongoc_database_destroy>>;
using Collection =
    std::unique_ptr<mongoc_collection_t, Freigabe<mongoc_collection_t, mongoc_collection_destroy>>;
using Cursor = std::unique_ptr<mongoc_cursor_t, Freigabe<mongoc_cursor_t, mongoc_cursor_destroy>>;

// bson_t carries an alignment attribute that a template argument would drop,
// so its handle is a class of its own.
class Bson {
  public:
    Bson() = default;
    explicit Bson(bson_t* b) : b_(b) {}
    ~Bson() {
        if (b_ != nullptr) {
            bson_destroy(b_);
        }
    }
    Bson(Bson&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    Bson& operator=(Bson o) noexcept {
        std::swap(b_, o.b_);
        return *this;
    }
    bson_t* get() const { return b_; }
    explicit operator bool() const { return b_ != nullptr; }

  private:
    bson_t* b_ = nullptr;
};

// A reply document that the driver initialises itself, on every path.
class Antwort {
  public:
    Antwort() { bson_init(&wert_); }
    ~Antwort() { bson_destroy(&wert_); }
    Antwort(const Antwort&) = delete;
    Antwort& operator=(const Antwort&) = delete;

    // For the driver's out parameter: the old content is freed first.
    bson_t* ziel() {
        bson_destroy(&wert_);
        return &wert_;
    }
    const bson_t& wert() const { return wert_; }

  private:
    bson_t wert_;
};

Bson neuesBson();

// One client that the operations of a cycle or a screen action share, so that
// they log in once. Several of them may run at a time on different workers:
// each blocking step holds the lock for as long as it uses the client.
struct GeteilterClient {
    Client client;
    std::mutex sperre;
    // Set once the server stopped answering: the session's further steps
    // then skip it instead of waiting for it once more each.
    std::atomic<bool> unerreichbar = false;
};
using Geteilt = std::shared_ptr<GeteilterClient>;

// Shares the client; the last owner lets go of it on a worker, because
// closing may still talk to the server.
Geteilt teile(Client client);

// Starts the driver once per process and routes its own log output away:
// the driver's messages may quote a connection string.
void initialisiere();

// The threads that run the driver's blocking calls, apart from Qt's shared
// pool so that a slow server never holds up other background work.
QThreadPool& arbeiter();

// Runs a blocking step of the driver on a worker; the caller awaits the
// future. Callers keep the future in a variable of its own before awaiting
// it: g++ 12 destroys temporaries of a co_await expression twice.
template <class F, class... A>
auto aufArbeiter(F schritt, A... argumente) {
    return QtConcurrent::run(&arbeiter(), schritt, std::move(argumente)...);
}

}  // namespace mongo
