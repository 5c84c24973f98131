/*
 * Supplies the translated texts and picks the catalogue for a language. The accessors are
 * generated by macros from one key list, and a table of factories creates the class for a language
 * code. Lookup by code or QLocale ends in findeSprache, which accepts deprecated codes and
 * otherwise matches exactly. A created catalogue becomes the program's own through installiere,
 * which has to happen before of() is called.
 */
#include "app_localizations.h"

#include <kelvaro_build.h>

#include <array>
#include <utility>

#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "app_localizations_es.h"
#include "app_localizations_fr.h"
#include "app_localizations_pl.h"
#include "app_localizations_ro.h"

namespace {

using kelvaro::l10n::Muster;

// These two turn the key list into a sum: each key expands to +1 or to nothing, depending on which
// of the four macro slots it sits in.
#define KELVARO_L10N_EINS(k) +1
#define KELVARO_L10N_NULL(k)
// Counts the first and the fourth slot, the texts that take no argument; kMitWert counts the
// second and third, which take a number or a word.
constexpr int kTexte = 0 KELVARO_L10N_SCHLUESSEL(KELVARO_L10N_EINS, KELVARO_L10N_NULL,
                                                 KELVARO_L10N_NULL, KELVARO_L10N_EINS);
constexpr int kMitWert = 0 KELVARO_L10N_SCHLUESSEL(KELVARO_L10N_NULL, KELVARO_L10N_EINS,
                                                   KELVARO_L10N_EINS, KELVARO_L10N_NULL);
#undef KELVARO_L10N_EINS
#undef KELVARO_L10N_NULL
// A key added to or dropped from the list stops the build until the numbers here are adjusted.
// Keys in KELVARO_L10N_ZUSATZ are not part of these sums.
static_assert(kTexte == 102 && kMitWert == 10, "the catalogue has 102 texts and 10 with a value");

// The value stands between the two halves of the pattern, so each language can place it where its
// sentence needs it. It is inserted as it is, without any escaping.
QString fuelle(const Muster& muster, const QString& wert) {
    return QString::fromUtf8(muster.vorher) + wert + QString::fromUtf8(muster.nachher);
}

// The deprecated two-letter language subtags of the IANA registry with their
// preferred values. No deprecated three-letter subtag maps to a catalogue
// language, so those would never change the outcome here.
constexpr std::array<std::pair<const char*, const char*>, 5> kVeralteteSprachen{{
    {"in", "id"},  // Indonesian
    {"iw", "he"},  // Hebrew
    {"ji", "yi"},  // Yiddish
    {"jw", "jv"},  // Javanese
    {"mo", "ro"},  // Moldavian, now Romanian
}};

// Gives each catalogue class a plain function of the same type, so that the table below can hold
// them as constants and create a catalogue only when asked.
template <class Katalog>
std::unique_ptr<AppLocalizations> erzeuge() {
    return std::make_unique<Katalog>();
}

struct Sprache {
    const char* code;
    std::unique_ptr<AppLocalizations> (*erzeuge)();
};

// The catalogue languages in the order in which a code is tested.
constexpr std::array<Sprache, 6> kSprachen{{
    {"de", &erzeuge<AppLocalizationsDe>},
    {"en", &erzeuge<AppLocalizationsEn>},
    {"es", &erzeuge<AppLocalizationsEs>},
    {"fr", &erzeuge<AppLocalizationsFr>},
    {"pl", &erzeuge<AppLocalizationsPl>},
    {"ro", &erzeuge<AppLocalizationsRo>},
}};

// Expects a bare language code: "RO" and "mo" both find Romanian, but "de_AT" finds nothing
// because the region is not cut off here. The pointer leads into the constant table and stays
// valid.
const Sprache* findeSprache(const QString& languageCode) {
    const QString code = kelvaro::l10n::ersetzeVeralteteSprache(languageCode.toLower());
    for (const Sprache& sprache : kSprachen) {
        if (code == QLatin1String(sprache.code)) {
            return &sprache;
        }
    }
    return nullptr;
}

QString beschreibung(const QString& languageCode, const QString& countryCode) {
    return countryCode.isEmpty() ? languageCode : languageCode + u'_' + countryCode;
}

// Holds the one installed catalogue. It is empty until installiere is called, and of() checks for
// that.
std::unique_ptr<AppLocalizations>& installierterKatalog() {
    static std::unique_ptr<AppLocalizations> katalog;
    return katalog;
}

}  // namespace

namespace kelvaro::l10n {

// The comparison is case-sensitive, so callers lower the code first: "mo" becomes "ro", while "MO"
// comes back unchanged, as does any code not in the table.
QString ersetzeVeralteteSprache(const QString& sprachCode) {
    for (const auto& [alt, neu] : kVeralteteSprachen) {
        if (sprachCode == QLatin1String(alt)) {
            return QString::fromLatin1(neu);
        }
    }
    return sprachCode;
}

const QStringList& unterstuetzteSprachen() {
    static const QStringList sprachen{QStringLiteral("pl"), QStringLiteral("en"),
                                      QStringLiteral("de"), QStringLiteral("fr"),
                                      QStringLiteral("es"), QStringLiteral("ro")};
    return sprachen;
}

// Takes a whole locale name and always ends with a listed language, unlike lookupAppLocalizations,
// which throws. "mo-MD" is cut to "mo", replaced by "ro" and found; an empty or unlisted name
// gives "en".
QString spracheAufloesen(const QString& angefragt) {
    const QString sprache = angefragt.section(QLatin1Char('_'), 0, 0)
                                .section(QLatin1Char('-'), 0, 0)
                                .trimmed()
                                .toLower();
    const QString ersetzt = ersetzeVeralteteSprache(sprache);
    for (const QString& code : unterstuetzteSprachen()) {
        // Both sides are normalized, so a list entry spelled with a deprecated code would match
        // too; the listed spelling is what is returned.
        if (ersetzeVeralteteSprache(code) == ersetzt) {
            return code;
        }
    }
    return QStringLiteral("en");
}

}  // namespace kelvaro::l10n

AppLocalizations::AppLocalizations(QString localeName, const kelvaro::l10n::Katalog& katalog)
    : localeName_(std::move(localeName)), katalog_(katalog) {}

AppLocalizations::~AppLocalizations() = default;

// The following macros write one accessor for each kind of key: plain text, text around a number,
// text around a word, and text with the forum address at its end. Their order in the call below
// must match the slots of the key list.
#define KELVARO_L10N_DEF_TEXT(k)                   \
    QString AppLocalizations::k() const {          \
        return QString::fromUtf8(katalog_.k.text); \
    }
// QString::number ignores the locale, so 1000 appears as "1000" in every language, without a group
// separator.
#define KELVARO_L10N_DEF_ZAHL(k)                       \
    QString AppLocalizations::k(int n) const {         \
        return fuelle(katalog_.k, QString::number(n)); \
    }
#define KELVARO_L10N_DEF_WORT(k)                          \
    QString AppLocalizations::k(const QString& t) const { \
        return fuelle(katalog_.k, t);                     \
    }
// The address comes from the build settings and is appended last, so the catalogue text has to end
// where an address can follow.
#define KELVARO_L10N_DEF_FORUM(k)                                                                \
    QString AppLocalizations::k() const {                                                        \
        return QString::fromUtf8(katalog_.k.text) + QString::fromUtf8(kelvaro::build::forumUrl); \
    }
KELVARO_L10N_SCHLUESSEL(KELVARO_L10N_DEF_TEXT, KELVARO_L10N_DEF_ZAHL, KELVARO_L10N_DEF_WORT,
                        KELVARO_L10N_DEF_FORUM)
KELVARO_L10N_ZUSATZ(KELVARO_L10N_DEF_TEXT, KELVARO_L10N_DEF_ZAHL, KELVARO_L10N_DEF_WORT)
#undef KELVARO_L10N_DEF_TEXT
#undef KELVARO_L10N_DEF_ZAHL
#undef KELVARO_L10N_DEF_WORT
#undef KELVARO_L10N_DEF_FORUM

const AppLocalizationsDelegate AppLocalizations::delegate{};

// Takes ownership and destroys the catalogue installed before, so references obtained earlier from
// of() must not be used afterwards. Passing null leaves none installed.
const AppLocalizations* AppLocalizations::installiere(std::unique_ptr<AppLocalizations> katalog) {
    installierterKatalog() = std::move(katalog);
    return installierterKatalog().get();
}

// The widget plays no part: the whole program shares one catalogue. The exception makes a call
// before the installation fail at once instead of dereferencing null.
const AppLocalizations& AppLocalizations::of(const QWidget* /*context*/) {
    const auto& katalog = installierterKatalog();
    if (!katalog) {
        throw std::logic_error("AppLocalizations::of: no catalogue installed");
    }
    return *katalog;
}

// The country never influences the choice; it only completes the name in the error, such as
// "xx_YY". Callers that cannot rule out an unsupported language should ask isSupported first or
// catch UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& languageCode,
                                                         const QString& countryCode) {
    if (const Sprache* sprache = findeSprache(languageCode)) {
        return sprache->erzeuge();
    }
    const QString meldung =
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
        beschreibung(languageCode, countryCode) +
        QStringLiteral(
            "\". The catalogue was generated for the languages de, en, es, fr, pl and ro only.");
    throw UnsupportedLocaleError(meldung.toStdString());
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    // Reduces the locale to codes, so a German locale for Austria arrives as "de" and "AT" and
    // gets the German catalogue.
    return lookupAppLocalizations(QLocale::languageToCode(locale.language()),
                                  QLocale::territoryToCode(locale.territory()));
}

// Uses the same search as the lookup, so a language reported as supported here is also found by
// load().
bool AppLocalizationsDelegate::isSupported(const QString& languageCode) const {
    return findeSprache(languageCode) != nullptr;
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
    return isSupported(QLocale::languageToCode(locale.language()));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QString& languageCode,
                                                                 const QString& countryCode) const {
    return lookupAppLocalizations(languageCode, countryCode);
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale& locale) const {
    return lookupAppLocalizations(locale);
}

// Catalogues are fixed at build time, so exchanging the delegate gives no reason to load again.
bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate& /*old*/) const {
    return false;
}
