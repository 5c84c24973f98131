/*
 * Keeps yes-or-no settings through one table that gives a key its stored name and its default.
 * Reading, writing and name all look up the same row, so a key is read under the name it was
 * written with. The settings object is opened anew for each access, and nothing is cached between
 * calls. A separate mapping leads from an event to the key that switches its notification.
 */
#include "kit/lokaleeinstellungen.h"

#include <QSettings>
#include <array>

namespace {

// The name is what the user's file holds: after a rename the saved choice is no longer found and
// the default applies again.
struct Zeile {
    LokalerSchluessel schluessel;
    const char* name;
    bool standard;
};

// One row per key. Every notification is on until the user switches it off.
constexpr std::array<Zeile, 7> kSchluessel{{
    {LokalerSchluessel::meldungLadegrenze, "meldungen/ladegrenzeErreicht", true},
    {LokalerSchluessel::meldungProgrammLadestart, "meldungen/programmLadestart", true},
    {LokalerSchluessel::meldungBefehlAufgegeben, "meldungen/befehlAufgegeben", true},
    {LokalerSchluessel::meldungCloudUnerreichbar, "meldungen/cloudUnerreichbar", true},
    {LokalerSchluessel::meldungCloudErreichbar, "meldungen/cloudErreichbar", true},
    {LokalerSchluessel::meldungSpeicher, "meldungen/speicher", true},
    {LokalerSchluessel::hintergrundHinweisGezeigt, "fenster/hintergrundHinweisGezeigt", false},
}};

const Zeile& zeile(LokalerSchluessel schluessel) {
    for (const Zeile& z : kSchluessel) {
        if (z.schluessel == schluessel) {
            return z;
        }
    }
    return kSchluessel.front();  // unreachable: every key has its row
}

QSettings einstellungen() {
    return QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"));
}

}  // namespace

namespace lokaleEinstellungen {

QString name(LokalerSchluessel schluessel) {
    return QString::fromLatin1(zeile(schluessel).name);
}

bool wert(LokalerSchluessel schluessel) {
    const Zeile& z = zeile(schluessel);
    // Whatever else a hand-edited file holds there reads as the default.
    const QVariant v = einstellungen().value(QString::fromLatin1(z.name));
    // A value read back from an INI file arrives as text, one just set may still be a bool, so
    // both forms are accepted.
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool();
    }
    const QString text = v.toString();
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    // A key that was never stored ends here too: its invalid QVariant gives an empty text.
    return z.standard;
}

void setze(LokalerSchluessel schluessel, bool wert) {
    QSettings s = einstellungen();
    s.setValue(QString::fromLatin1(zeile(schluessel).name), wert);
    s.sync();
}

std::optional<LokalerSchluessel> schalter(Ereignis ereignis) {
    switch (ereignis) {
        case Ereignis::ladegrenzeErreicht:
            return LokalerSchluessel::meldungLadegrenze;
        case Ereignis::programmLadestart:
            return LokalerSchluessel::meldungProgrammLadestart;
        case Ereignis::befehlAufgegeben:
            return LokalerSchluessel::meldungBefehlAufgegeben;
        case Ereignis::cloudUnerreichbar:
            return LokalerSchluessel::meldungCloudUnerreichbar;
        case Ereignis::cloudErreichbar:
            return LokalerSchluessel::meldungCloudErreichbar;
        // The storage events share one switch, the recovery included, so a user turns them off
        // together.
        case Ereignis::speicherGesperrt:
        case Ereignis::speicherVoll:
        case Ereignis::speicherNurLesbar:
        case Ereignis::speicherFehler:
        case Ereignis::speicherWiederGut:
            return LokalerSchluessel::meldungSpeicher;
        // Listed by name instead of under a default label, so that the compiler can warn about an
        // event this switch does not handle.
        case Ereignis::neueFahrzeugdaten:
        case Ereignis::ladezustandBewertet:
            break;
    }
    return std::nullopt;
}

}  // namespace lokaleEinstellungen
