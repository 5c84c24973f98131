// Settings of this installation alone, kept in the user's QSettings file
// (organisation and application "Kelvaro"). A paired installation shares the
// records of the store, never these: whether this desktop shows a
// notification is no business of the other machine.
#pragma once

#include <QString>
#include <optional>

#include "core/ereignis.h"

enum class LokalerSchluessel {
    meldungLadegrenze,
    meldungProgrammLadestart,
    meldungBefehlAufgegeben,
    meldungCloudUnerreichbar,
    meldungCloudErreichbar,
    meldungSpeicher,
    hintergrundHinweisGezeigt,
};

namespace lokaleEinstellungen {

// The name under which the key is stored.
QString name(LokalerSchluessel schluessel);
bool wert(LokalerSchluessel schluessel);
void setze(LokalerSchluessel schluessel, bool wert);

// The switch of a notification kind; none for events that are not told.
std::optional<LokalerSchluessel> schalter(Ereignis ereignis);

}  // namespace lokaleEinstellungen
