// The text catalogue of the user interface: one abstract catalogue with an
// accessor per key and one concrete catalogue per language, all compiled in.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <string>

class QWidget;

// Every key of the catalogue, exactly once, in alphabetical order. The list
// drives the accessors of AppLocalizations and the table type that each
// language fills in, so a key that a language lacks does not compile.
//   TEXT(key)  a plain text
//   ZAHL(key)  a text around one whole number
//   WORT(key)  a text around one text value
//   FORUM(key) a plain text completed by the forum address of the build
// `delete` is a C++ keyword; its accessor is `delete_`.
#define KELVARO_L10N_SCHLUESSEL(TEXT, ZAHL, WORT, FORUM)    \
    TEXT(abbrechen)                                         \
    TEXT(abbruch)                                           \
    TEXT(abfragezyklusInMinuten)                            \
    TEXT(abschaltung100PDurchApp)                           \
    TEXT(akkufuellstand)                                    \
    WORT(akkuwertGeschaetzt)                                \
    TEXT(allesOk)                                           \
    TEXT(an)                                                \
    TEXT(angeschlossen)                                     \
    TEXT(anmeldeProbleme)                                   \
    TEXT(anzahlDerLogeintraege)                             \
    TEXT(aus)                                               \
    TEXT(beenden80Am)                                       \
    TEXT(beendenAm)                                         \
    TEXT(befehl)                                            \
    TEXT(beginnenAm)                                        \
    TEXT(beschriftungAendern)                               \
    ZAHL(bis)                                               \
    ZAHL(bitte0KlzahlKleingeben)                            \
    TEXT(bitteAlsKommentarBeiPayPalEinfuegen)               \
    TEXT(bitteAnzahlDerDeltaMinutenAngeben)                 \
    TEXT(bitteAppBeendenUndNeuStarten)                      \
    TEXT(bitteDenVerbrauchAngeben)                          \
    TEXT(bitteEinenBenutzernamenEingeben)                   \
    TEXT(bitteEineZahlGr0Eingeben)                          \
    TEXT(bitteEinPasswortEingeben)                          \
    TEXT(bitteVINEingeben)                                  \
    TEXT(cappuccino)                                        \
    TEXT(cappuccinoUnterstuetzung)                          \
    TEXT(clipboard)                                         \
    TEXT(daciaAnmeldedaten)                                 \
    TEXT(daciaAnmeldung)                                    \
    TEXT(damitIchWeiss)                                     \
    TEXT(dankeFuerDenCappuccino)                            \
    TEXT(daten)                                             \
    TEXT(delete_)                                           \
    TEXT(deltaMinutenBeimLaden)                             \
    TEXT(derButtonKopiertDieInformation)                    \
    TEXT(durchschnittsverbrauchInKW)                        \
    TEXT(einrichten)                                        \
    TEXT(euernUsernamen)                                    \
    TEXT(externeLadesteuerungErlauben)                      \
    TEXT(fehler)                                            \
    FORUM(gerneAuchVomValmekor)                             \
    TEXT(gigya1AnmeldeFehler)                               \
    TEXT(gigya2AnmeldungFehlerGigya1Anmeldungok)            \
    TEXT(immerKlimastartVorDemLaden)                        \
    TEXT(inZwischenablage)                                  \
    TEXT(ja)                                                \
    TEXT(kamereonAnmeldungFehlerGigya1UndGigya2AnmeldungOk) \
    TEXT(kannNichtBestimmtWerden)                           \
    TEXT(keinProgramm)                                      \
    TEXT(kilometerstand)                                    \
    TEXT(klimaanlage)                                       \
    TEXT(klimaanlageHeizung)                                \
    TEXT(klimaanlageProgrammieren)                          \
    TEXT(klimaDatumZeit)                                    \
    TEXT(klimastartAufgenommen)                             \
    ZAHL(klimastartGesendet)                                \
    ZAHL(km)                                                \
    TEXT(konfiguration)                                     \
    TEXT(konfigurationProxyserver)                          \
    WORT(ladebefehlGesendet)                                \
    TEXT(ladebegrenzung)                                    \
    TEXT(ladeDatumUhrzeitAnzeigen)                          \
    TEXT(ladegrenzeImmerAktiv)                              \
    TEXT(ladekonfiguration)                                 \
    TEXT(ladenBeginntUm)                                    \
    TEXT(ladenProgrammieren)                                \
    TEXT(ladenstartenImmerAktiv)                            \
    TEXT(ladenStartenWurdeGesendet)                         \
    WORT(ladenStopGesendet)                                 \
    TEXT(ladenStoppenWurdeGesendet)                         \
    TEXT(ladeprogramm)                                      \
    TEXT(ladestatus)                                        \
    TEXT(land)                                              \
    TEXT(letzteAbfrageDS)                                   \
    TEXT(letzteAbfrageProxy)                                \
    TEXT(letzteAenderung)                                   \
    TEXT(letzterKontaktDS)                                  \
    TEXT(log)                                               \
    TEXT(loginName)                                         \
    TEXT(loglevelAusfuehrlich)                              \
    TEXT(nein)                                              \
    TEXT(nichtAngeschlossen)                                \
    TEXT(ok)                                                \
    TEXT(passwort)                                          \
    TEXT(programmAusOhneNeuinitInMinuten)                   \
    TEXT(reichweite)                                        \
    TEXT(sofortLaden)                                       \
    TEXT(sofortLadenButtonGedrueckt)                        \
    TEXT(sofortStarten)                                     \
    TEXT(speichern)                                         \
    TEXT(sprache)                                           \
    TEXT(stecker)                                           \
    TEXT(stop)                                              \
    TEXT(stopButtonGedrueckt)                               \
    WORT(stunden)                                           \
    TEXT(testAnmeldung)                                     \
    WORT(uhr)                                               \
    TEXT(unbekannt)                                         \
    TEXT(vollIn)                                            \
    TEXT(vordergrundButton)                                 \
    TEXT(wiederholung)                                      \
    TEXT(wirdGeladen)                                       \
    TEXT(wirdNichtGeladen)                                  \
    TEXT(woherDerappuccinoKommt)                            \
    TEXT(zeilen)                                            \
    ZAHL(zeilenAnzahl)                                      \
    TEXT(zeilenFehler)                                      \
    TEXT(zeitDatenabrufNachBefehlInSekunden)                \
    TEXT(zeitRefreshScreenInSekunden)

// Texts beyond the base catalogue: the desktop integration (tray,
// notifications, autostart), the car's position, the trend chart, what
// became of a command and the set-up from a terminal. Kept as
// a list of their own, also in alphabetical order, so that the base catalogue
// keeps its fixed set of keys (counted in app_localizations.cpp and by the
// catalogue test); every language still has to name each of these.
#define KELVARO_L10N_ZUSATZ(TEXT, ZAHL, WORT) \
    TEXT(adresseNichtGeoeffnet)               \
    TEXT(anmeldedatenGespeichert)             \
    TEXT(anmeldedatenNichtGespeichert)        \
    TEXT(anmeldungOhneAntwort)                \
    TEXT(aufKarteZeigen)                      \
    WORT(autostartFehler)                     \
    TEXT(beenden)                             \
    ZAHL(befehlAbgelehnt)                     \
    TEXT(befehlAufgegebenMeldung)             \
    TEXT(befehlFehlgeschlagen)                \
    TEXT(befehlLaeuftNoch)                    \
    TEXT(benachrichtigungen)                  \
    TEXT(cloudErreichbarMeldung)              \
    TEXT(cloudUnerreichbarMeldung)            \
    TEXT(datenNichtErhalten)                  \
    WORT(dienstLaeuftSchon)                   \
    WORT(durchschnittWert)                    \
    TEXT(fensterZeigen)                       \
    TEXT(jetztAktualisieren)                  \
    TEXT(keineAnmeldungHinweis)               \
    TEXT(keineAntwortCloud)                   \
    TEXT(keineVerbrauchsdaten)                \
    TEXT(kontaktAusHinweis)                   \
    TEXT(kontaktIstAus)                       \
    TEXT(kontaktPausiert)                     \
    TEXT(kwhGeladen)                          \
    TEXT(ladedatum)                           \
    TEXT(ladegrenzeErreichtMeldung)           \
    TEXT(ladenStoppen)                        \
    TEXT(laedtBereits)                        \
    TEXT(laedtNicht)                          \
    WORT(laeuft)                              \
    TEXT(laeuftImHintergrund)                 \
    TEXT(laeuftOhneAntwort)                   \
    WORT(landUngueltig)                       \
    TEXT(mitDemDesktopStarten)                \
    TEXT(mqttAn)                              \
    TEXT(mqttBenutzer)                        \
    TEXT(mqttBroker)                          \
    TEXT(mqttCaDatei)                         \
    WORT(mqttGrundAbgewiesen)                 \
    TEXT(mqttGrundGetrennt)                   \
    TEXT(mqttGrundHostUnbekannt)              \
    TEXT(mqttGrundKeinHost)                   \
    TEXT(mqttGrundKeineAntwort)               \
    WORT(mqttGrundKeineCaDatei)               \
    TEXT(mqttGrundNichtErreichbar)            \
    WORT(mqttGrundNichtGeschrieben)           \
    TEXT(mqttGrundPortUngueltig)              \
    TEXT(mqttGrundPraefixUngueltig)           \
    WORT(mqttGrundSchalterwert)               \
    WORT(mqttGrundTls)                        \
    WORT(mqttGrundTlsEinrichtung)             \
    WORT(mqttGrundUnbekannterSchluessel)      \
    TEXT(mqttGrundVerweigert)                 \
    TEXT(mqttGrundZugangAbgelehnt)            \
    TEXT(mqttHaErkennung)                     \
    TEXT(mqttLageAus)                         \
    TEXT(mqttLageVerbindet)                   \
    TEXT(mqttLageVerbunden)                   \
    TEXT(mqttPort)                            \
    TEXT(mqttPraefix)                         \
    TEXT(mqttTitel)                           \
    TEXT(mqttTls)                             \
    TEXT(naechsterZyklusHandelt)              \
    TEXT(nichtAngemeldet)                     \
    TEXT(nochKeineLadung)                     \
    TEXT(position)                            \
    TEXT(positionVom)                         \
    TEXT(programmLadestartMeldung)            \
    TEXT(speicherFehlerMeldung)               \
    TEXT(speicherGesperrtMeldung)             \
    TEXT(speicherMeldungen)                   \
    TEXT(speicherNurLesbarMeldung)            \
    TEXT(speicherVollMeldung)                 \
    TEXT(speicherWiederGutMeldung)            \
    TEXT(speicherort)                         \
    TEXT(ueberKelvaro)                        \
    TEXT(verbindungsString)                   \
    TEXT(verbindungsStringHinweis)            \
    TEXT(verbrauchPro100km)                   \
    TEXT(vinUngueltig)                        \
    TEXT(wartenAbgebrochen)                   \
    TEXT(wartetAufAnmeldung)                  \
    WORT(wartetAufBefehl)                     \
    TEXT(wartetAufFahrzeugdaten)              \
    TEXT(zumKontaktschalter)

namespace kelvaro::l10n {

// A fixed text of one language (UTF-8). Built only from literals at compile
// time; an empty text is rejected there.
struct Text {
    consteval Text(const char* s) : text(s) {  // NOLINT: implicit on purpose
        if (s == nullptr || s[0] == '\0') {
            throw "a catalogue text must not be empty";
        }
    }
    const char* text;
};

// A text around one value: vorher + value + nachher, nothing added between.
struct Muster {
    consteval Muster(const char* v, const char* n) : vorher(v), nachher(n) {
        if (v == nullptr || n == nullptr) {
            throw "a catalogue pattern needs both pieces";
        }
    }
    const char* vorher;
    const char* nachher;
};

// The texts of one language. Neither Text nor Muster has a default, so every
// language must name every key, in the order of the key list.
struct Katalog {
#define KELVARO_L10N_FELD_TEXT(k) Text k;
#define KELVARO_L10N_FELD_MUSTER(k) Muster k;
    KELVARO_L10N_SCHLUESSEL(KELVARO_L10N_FELD_TEXT, KELVARO_L10N_FELD_MUSTER,
                            KELVARO_L10N_FELD_MUSTER, KELVARO_L10N_FELD_TEXT)
    KELVARO_L10N_ZUSATZ(KELVARO_L10N_FELD_TEXT, KELVARO_L10N_FELD_MUSTER, KELVARO_L10N_FELD_MUSTER)
#undef KELVARO_L10N_FELD_TEXT
#undef KELVARO_L10N_FELD_MUSTER
};

// Replaces a deprecated ISO 639 language subtag by its preferred value from the
// IANA language subtag registry ("mo" -> "ro"); other codes come back as given.
QString ersetzeVeralteteSprache(const QString& sprachCode);

// The catalogue languages in the order in which a request is matched.
const QStringList& unterstuetzteSprachen();

// The catalogue language for a requested code (Config.sprache): a deprecated
// code is replaced first ("mo" gives "ro"), a country part is ignored, and
// anything unsupported or empty gives English. The window and the terminal
// set-up speak the same language.
QString spracheAufloesen(const QString& angefragt);

}  // namespace kelvaro::l10n

// Raised when a catalogue is asked for a language it does not have. The shell
// falls back to English before asking, so this marks a programming error.
class UnsupportedLocaleError : public std::logic_error {
  public:
    explicit UnsupportedLocaleError(const std::string& meldung) : std::logic_error(meldung) {}
};

class AppLocalizations;

// What the shell installs to obtain the catalogue of a language.
class AppLocalizationsDelegate {
  public:
    // True exactly when the language code, after the replacement of a
    // deprecated code, is one of the six catalogue languages.
    bool isSupported(const QString& languageCode) const;
    bool isSupported(const QLocale& locale) const;
    // The catalogue, at once; raises UnsupportedLocaleError like the lookup.
    std::unique_ptr<AppLocalizations> load(const QString& languageCode,
                                           const QString& countryCode = {}) const;
    std::unique_ptr<AppLocalizations> load(const QLocale& locale) const;
    // The catalogues never change while the program runs.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};

class AppLocalizations {
  public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // The language code of this catalogue, e.g. "de".
    QString localeName() const { return localeName_; }

#define KELVARO_L10N_DECL_TEXT(k) QString k() const;
#define KELVARO_L10N_DECL_ZAHL(k) QString k(int n) const;
#define KELVARO_L10N_DECL_WORT(k) QString k(const QString& t) const;
    KELVARO_L10N_SCHLUESSEL(KELVARO_L10N_DECL_TEXT, KELVARO_L10N_DECL_ZAHL, KELVARO_L10N_DECL_WORT,
                            KELVARO_L10N_DECL_TEXT)
    KELVARO_L10N_ZUSATZ(KELVARO_L10N_DECL_TEXT, KELVARO_L10N_DECL_ZAHL, KELVARO_L10N_DECL_WORT)
#undef KELVARO_L10N_DECL_TEXT
#undef KELVARO_L10N_DECL_ZAHL
#undef KELVARO_L10N_DECL_WORT

    static const AppLocalizationsDelegate delegate;

    // Makes the catalogue the one of this run; the shell calls it once per
    // start, since the language changes only with a restart. Passing nullptr
    // removes the installed catalogue.
    static const AppLocalizations* installiere(std::unique_ptr<AppLocalizations> katalog);

    // The installed catalogue for the screen being built. Every screen shares
    // the one catalogue of the run; none installed is a programming error and
    // raises std::logic_error.
    static const AppLocalizations& of(const QWidget* context);

  protected:
    AppLocalizations(QString localeName, const kelvaro::l10n::Katalog& katalog);

  private:
    QString localeName_;
    const kelvaro::l10n::Katalog& katalog_;
};

// The catalogue of a language code; the country code is ignored. A deprecated
// code is replaced first ("mo" gives Romanian). Any other language raises
// UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& languageCode,
                                                         const QString& countryCode = {});
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);
