/*
 * Writes a list of held-back changes as one JSON object and reads it back. schreibe fills a
 * temporary file, syncs it, renames it over the target and then syncs the folder; lies takes a
 * file only when its marker and its entries have the expected shape. Both sides share the key
 * names and the marker text, so changing either makes existing files unreadable.
 */
#include "store/aenderungsdatei.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "core/json.h"

namespace {

// Far above the fourteen documents of any real store.
constexpr qint64 maxDateiGroesse = 64 * 1024 * 1024;

constexpr char kennung[] = "Kelvaro: zurückgelegte Änderungen";

bool schreibeGanz(int fd, const std::string& daten) {
    size_t geschrieben = 0;
    // write may take less than it is given: if 4096 of 10000 bytes go out, the next round starts
    // at offset 4096 with 5904 left. An interrupted call is repeated, and a result of 0 counts as
    // failure so that the loop ends.
    while (geschrieben < daten.size()) {
        const ssize_t n = ::write(fd, daten.data() + geschrieben, daten.size() - geschrieben);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        geschrieben += size_t(n);
    }
    return true;
}

// The rename itself survives a crash only once the folder is on disk.
void ordnerSichern(const QString& datei) {
    const int fd = ::open(QFile::encodeName(QFileInfo(datei).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

namespace aenderungsdatei {

QString pfad(const QString& speicherPfad) {
    return speicherPfad + QStringLiteral(".pending");
}

QString beiseitePfad(const QString& speicherPfad, const QDateTime& zeit) {
    const QString basis = speicherPfad + QStringLiteral(".unapplied-") +
                          zeit.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString ziel = basis;
    // The first clash within the same second gives the suffix -2, the next one -3.
    for (int i = 2; QFileInfo::exists(ziel); ++i) {
        ziel = basis + QLatin1Char('-') + QString::number(i);
    }
    return ziel;
}

bool schreibe(const QString& datei, const std::vector<ZurueckgelegteAenderung>& aenderungen) {
    Json liste = Json::array();
    for (const ZurueckgelegteAenderung& a : aenderungen) {
        Json e;
        e["sammlung"] = a.sammlung;
        e["basisBekannt"] = a.basisBekannt;
        // null means that there was no document; an empty string is a stored text of length zero.
        // lies keeps the two apart in the same way.
        e["basis"] = a.basis ? Json(*a.basis) : Json(nullptr);
        e["text"] = a.text;
        liste.push_back(std::move(e));
    }
    Json ganz;
    ganz["kelvaro"] = kennung;
    ganz["aenderungen"] = std::move(liste);
    // A text that is not UTF-8 is written with replacements: its base then
    // no longer matches, and the change is set aside instead of applied.
    const std::string daten = ganz.dump(-1, ' ', false, Json::error_handler_t::replace);

    const QByteArray ziel = QFile::encodeName(datei);
    const QByteArray zwischen = ziel + ".tmp";
    const int fd = ::open(zwischen.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // An old temporary file of other rights keeps them through O_TRUNC.
    bool ok = ::fchmod(fd, 0600) == 0 && schreibeGanz(fd, daten) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed step; its own
    // error also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(zwischen.constData(), ziel.constData()) != 0) {
        std::remove(zwischen.constData());
        return false;
    }
    ordnerSichern(datei);
    return true;
}

std::optional<std::vector<ZurueckgelegteAenderung>> lies(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxDateiGroesse) {
        return std::nullopt;
    }
    // The read is capped as well, so a file that grows after the size check cannot fill the
    // memory.
    const QByteArray daten = f.read(maxDateiGroesse + 1);
    const auto j = liesJson(std::string_view(daten.constData(), size_t(daten.size())),
                            size_t(maxDateiGroesse));
    // value() yields null for a missing key, so a foreign JSON object fails the comparison instead
    // of throwing.
    if (!j || !j->is_object() || j->value("kelvaro", Json()) != kennung ||
        !j->contains("aenderungen") || !(*j)["aenderungen"].is_array()) {
        return std::nullopt;
    }
    std::vector<ZurueckgelegteAenderung> aenderungen;
    for (const Json& e : (*j)["aenderungen"]) {
        if (!e.is_object() || !e.value("sammlung", Json()).is_string() ||
            !e.value("basisBekannt", Json()).is_boolean() || !e.contains("basis") ||
            !(e["basis"].is_string() || e["basis"].is_null()) ||
            !e.value("text", Json()).is_string()) {
            // One malformed entry rejects the whole file; a shortened list would hide that a
            // change is gone.
            return std::nullopt;
        }
        ZurueckgelegteAenderung a;
        a.sammlung = e["sammlung"].get<std::string>();
        a.basisBekannt = e["basisBekannt"].get<bool>();
        if (e["basis"].is_string()) {
            a.basis = e["basis"].get<std::string>();
        }
        a.text = e["text"].get<std::string>();
        aenderungen.push_back(std::move(a));
    }
    return aenderungen;
}

}  // namespace aenderungsdatei
