/*
 * Writes each line as UTF-8 and flushes at once, so nothing lingers in stdout's buffer.
 */
#include "ausgabe.h"

#include <cstdio>

void ausgabe(const QString& zeile) {
    const QByteArray utf8 = zeile.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
