#include "programm/dienstprogramm.h"

#include <mongoc/mongoc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* name = "kelvaro-dienst";

}  // namespace

void wechsleZumDienstprogramm(char* argv[]) {
    // The own file, not argv[0]: that may be a bare name found on the PATH.
    char selbst[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", selbst, sizeof selbst - 1);
    if (n <= 0) {
        return;
    }
    std::string ordner(selbst, size_t(n));
    ordner.erase(ordner.rfind('/') + 1);
    for (const std::string& pfad : {ordner + name, ordner + KELVARO_DIENST_RELATIV + "/" + name}) {
        if (::access(pfad.c_str(), X_OK) != 0) {
            continue;
        }
        // The driver set itself up when this program was loaded, with its
        // counters in /dev/shm/mongoc-<pid>. execv keeps the pid and skips the
        // driver's own clean-up at the end, so the lean program would find that
        // file taken and warn, and the file would outlive both. Cleaned up
        // here, the driver removes it and the lean program starts afresh.
        mongoc_cleanup();
        ::execv(pfad.c_str(), argv);
        // The driver cannot be set up again in this process, so running the
        // mode here instead is no longer safe.
        std::fprintf(stderr, "kelvaro: %s cannot be started: %s\n", pfad.c_str(),
                     std::strerror(errno));
        ::_exit(127);
    }
}
