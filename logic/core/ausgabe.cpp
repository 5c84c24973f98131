#include "core/ausgabe.h"

#include <cstdio>

namespace {

void schreibe(std::FILE* ziel, const QString& zeile) {
    const QByteArray utf8 = zeile.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), ziel);
    std::fputc('\n', ziel);
    std::fflush(ziel);
}

}  // namespace

void ausgabe(const QString& zeile) {
    schreibe(stdout, zeile);
}

void diagnose(const QString& zeile) {
    schreibe(stderr, zeile);
}
