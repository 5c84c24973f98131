#include "kit/urloeffner.h"

#include <QDesktopServices>

namespace urlOeffner {

namespace {

Oeffner& ersatz() {
    static Oeffner o;
    return o;
}

}  // namespace

bool oeffnen(const QUrl& adresse) {
    if (const Oeffner& o = ersatz()) {
        return o(adresse);
    }
    return QDesktopServices::openUrl(adresse);
}

void setzen(Oeffner oeffner) {
    ersatz() = std::move(oeffner);
}

}  // namespace urlOeffner
