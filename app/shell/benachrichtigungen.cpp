/*
 * Turns events from the distributor into a title and a body and hands them to the current
 * notifier. `beiEreignis` first drops kinds that are switched off, then repeats, and only then
 * asks `texte` for the wording. `hinweis` is the common last step, and the program's own notices
 * enter there directly, past both filters.
 */
#include "shell/benachrichtigungen.h"

#include <cstdlib>

#include "core/clock.h"
#include "kit/lokaleeinstellungen.h"
#include "l10n/localization_extension.h"
#include "shell/benachrichtiger.h"
#include "shell/ereignisverteiler.h"

namespace {

// The control reports each event once; a second delivery of the same kind
// and text this close is the same event, not a new one.
constexpr qint64 kGleichesEreignisSekunden = 60;

QString mitVorsatz(const QString& vorsatz, const QString& text) {
    // Without a value the prefix goes too: "80 %" becomes "prefix: 80 %", but an empty text stays
    // empty instead of leaving a bare label.
    return text.isEmpty() ? QString() : vorsatz + text;
}

}  // namespace

QString speicherText(const AppLocalizations& sp, Ereignis ereignis) {
    switch (ereignis) {
        case Ereignis::speicherGesperrt:
            return sp.speicherGesperrtMeldung();
        case Ereignis::speicherVoll:
            return sp.speicherVollMeldung();
        case Ereignis::speicherNurLesbar:
            return sp.speicherNurLesbarMeldung();
        case Ereignis::speicherFehler:
            return sp.speicherFehlerMeldung();
        case Ereignis::speicherWiederGut:
            return sp.speicherWiederGutMeldung();
        default:
            break;
    }
    return {};
}

namespace {}  // namespace

Benachrichtigungen::Benachrichtigungen(std::unique_ptr<Benachrichtiger> benachrichtiger,
                                       QObject* parent)
    : QObject(parent), benachrichtiger_(std::move(benachrichtiger)) {
    // With `this` as the receiver Qt cuts the connection when this object is destroyed, although
    // the distributor lives on.
    connect(&Ereignisverteiler::instanz(), &Ereignisverteiler::gemeldet, this,
            &Benachrichtigungen::beiEreignis);
}

Benachrichtigungen::~Benachrichtigungen() = default;

void Benachrichtigungen::setzeBenachrichtiger(std::unique_ptr<Benachrichtiger> benachrichtiger) {
    benachrichtiger_ = std::move(benachrichtiger);
}

std::optional<std::pair<QString, QString>> Benachrichtigungen::texte(Ereignis ereignis,
                                                                     const QString& text) {
    const AppLocalizations& sp = LocalizationExtension::sp(nullptr);
    switch (ereignis) {
        case Ereignis::ladegrenzeErreicht:
            return std::pair{sp.ladegrenzeErreichtMeldung(),
                             mitVorsatz(sp.akkufuellstand() + QStringLiteral(": "), text)};
        case Ereignis::programmLadestart:
            return std::pair{sp.programmLadestartMeldung(),
                             mitVorsatz(sp.akkufuellstand() + QStringLiteral(": "), text)};
        case Ereignis::befehlAufgegeben:
            return std::pair{sp.befehlAufgegebenMeldung(), text};
        case Ereignis::cloudUnerreichbar:
            return std::pair{sp.cloudUnerreichbarMeldung(),
                             mitVorsatz(sp.letzterKontaktDS() + QLatin1Char(' '), text)};
        case Ereignis::cloudErreichbar:
            return std::pair{sp.cloudErreichbarMeldung(), text};
        case Ereignis::speicherGesperrt:
        case Ereignis::speicherVoll:
        case Ereignis::speicherNurLesbar:
        case Ereignis::speicherFehler:
        case Ereignis::speicherWiederGut:
            return std::pair{speicherText(sp, ereignis), text};
        // These two bring new data to show, not a message, so they end without a text.
        case Ereignis::neueFahrzeugdaten:
        case Ereignis::ladezustandBewertet:
            break;
    }
    return std::nullopt;
}

void Benachrichtigungen::beiEreignis(Ereignis ereignis, const QString& text) {
    const auto schalter = lokaleEinstellungen::schalter(ereignis);
    // A kind without a switch is dropped as well, so a new event needs one here besides its text
    // in `texte`.
    if (!schalter || !lokaleEinstellungen::wert(*schalter)) {
        return;
    }
    const QDateTime jetztZeit = jetzt();
    const auto vorher = zuletzt_.find(ereignis);
    // Both the kind and the text must match. The difference is taken without its sign, so a clock
    // set back by a few seconds does not let a repeat through.
    if (vorher != zuletzt_.end() && vorher->second.first == text &&
        std::llabs(vorher->second.second.secsTo(jetztZeit)) < kGleichesEreignisSekunden) {
        return;
    }
    // Set only for events that pass, so a dropped repeat does not extend the minute: with the same
    // text at 0, 40 and 80 seconds, the second is dropped and the third is told. Another text
    // replaces the entry, so A, B, A in quick succession are all told.
    zuletzt_[ereignis] = {text, jetztZeit};
    if (const auto t = texte(ereignis, text)) {
        hinweis(t->first, t->second);
    }
}

void Benachrichtigungen::hinweis(const QString& titel, const QString& text) {
    // Without a notifier, or with one that cannot show anything now, the message is lost; nothing
    // is queued.
    if (benachrichtiger_ && benachrichtiger_->kannZeigen()) {
        benachrichtiger_->zeige(titel, text);
    }
}
