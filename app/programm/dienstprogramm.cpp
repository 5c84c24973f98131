#include "programm/dienstprogramm.h"

#include <unistd.h>
#include <climits>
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
        if (::access(pfad.c_str(), X_OK) == 0) {
            ::execv(pfad.c_str(), argv);
        }
    }
}
