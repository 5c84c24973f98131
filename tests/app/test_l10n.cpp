/*
 * Checks the text catalogue AppLocalizations and its six language versions: whether each key
 * yields a text with its value in it, whether texts match the expected wording, and whether a
 * language code leads to the right class. Texts are read through small functions that take a
 * catalogue by reference, so one key list can run against the whole set of languages. German and
 * English are also compared with a tab-separated table whose path comes from the build. The widget
 * tests at the end share one installed catalogue across the process, so their fixture creates a
 * QApplication first and uninstalls the catalogue after each test.
 */
#include <gtest/gtest.h>

#include <kelvaro_build.h>

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <array>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app_localizations.h"
#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "app_localizations_es.h"
#include "app_localizations_fr.h"
#include "app_localizations_pl.h"
#include "app_localizations_ro.h"

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Lesen = std::function<QString(const AppLocalizations&)>;

// Catalogue languages in the order of the expectation columns below.
const std::array<const char*, 6> kSprachen{"de", "en", "es", "fr", "pl", "ro"};

// The result keeps the order of kSprachen, and FixedRowsInAllSixLanguages relies on that when it
// pairs catalogue i with column i. The vector owns the catalogues, so a reference into it is valid
// no longer than the vector itself.
std::vector<std::unique_ptr<AppLocalizations>> alleKataloge() {
    std::vector<std::unique_ptr<AppLocalizations>> kataloge;
    for (const char* code : kSprachen) {
        kataloge.push_back(lookupAppLocalizations(QString::fromLatin1(code)));
    }
    return kataloge;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Both values serve as argument and as expected content, so neither may occur in a catalogue text
// by itself: the count of exactly one would then be off. They must also differ from each other,
// because the table test tells a number key from a word key by comparing with kZahl.
const int kZahl = 4711;
// The guillemets lie outside ASCII, so an accessor that mangles such characters in its argument is
// noticed too.
const QString kWort = QStringLiteral("«wert»");

// A key as the tests handle it: the accessor's name as written in C++, a function that calls it
// with a fixed argument, and the value to look for.
struct Schluessel {
    const char* name;
    Lesen lesen;
    QString wert;  // what a parametrised text must contain; empty for plain texts
};

// Every key of the catalogue, read with a recognisable value where it takes one.
std::vector<Schluessel> alleSchluessel() {
    std::vector<Schluessel> liste;
// These three macros are handed to the catalogue's key list, which applies one of them to each
// key. #k turns the accessor's name into text and a.k() calls it, so a listed key whose accessor
// is missing or takes another kind of argument does not compile.
#define TEXT(k) liste.push_back({#k, [](const AppLocalizations& a) { return a.k(); }, {}});
#define ZAHL(k)      \
    liste.push_back( \
        {#k, [](const AppLocalizations& a) { return a.k(kZahl); }, QString::number(kZahl)});
#define WORT(k) liste.push_back({#k, [](const AppLocalizations& a) { return a.k(kWort); }, kWort});
    // The fourth kind of key is read with TEXT as well: its accessor takes no argument, so its
    // wert stays empty.
    KELVARO_L10N_SCHLUESSEL(TEXT, ZAHL, WORT, TEXT)
#undef TEXT
#undef ZAHL
#undef WORT
    return liste;
}

// Reads 112 keys in 6 languages, 672 texts in all. Because failures inside the loops are not
// fatal, one run reports the whole set of bad texts, each under a trace such as "pl.stecker".
TEST(Catalogue, EveryLanguageHasEveryKeyWithItsValue) {
    const auto schluessel = alleSchluessel();
    // The fixed number makes an added or dropped key show up. Whoever changes the key list on
    // purpose adapts it here and in the table test below.
    ASSERT_EQ(schluessel.size(), 112u);
    for (const auto& katalog : alleKataloge()) {
        for (const auto& s : schluessel) {
            SCOPED_TRACE(utf8(katalog->localeName()) + "." + s.name);
            const QString text = s.lesen(*katalog);
            EXPECT_FALSE(text.isEmpty());
            // Qt puts the replacement character where bytes could not be decoded, so finding one
            // means that a text was read in the wrong encoding.
            EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
            if (!s.wert.isEmpty()) {
                // A text that loses its value counts 0 and one that repeats it counts 2; both
                // fail.
                EXPECT_EQ(text.count(s.wert), 1) << utf8(text);
            }
        }
    }
}

// One row of the catalogue table: the parameter kind ("-", "n" or "t") and the
// German and English texts with "{n}", "{t}" or "{forum}" where the value goes.
struct Tabellenzeile {
    QString art, de, en;
};

// Problems are recorded with ADD_FAILURE because the ASSERT macros cannot be used in a function
// that returns a value. An unreadable file therefore gives an empty map, and the caller's size
// check ends the test.
std::map<QString, Tabellenzeile> katalogTabelle() {
    std::map<QString, Tabellenzeile> tabelle;
    QFile datei(QStringLiteral(KELVARO_KATALOG_TABELLE));
    if (!datei.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << KELVARO_KATALOG_TABELLE;
        return tabelle;
    }
    // The file is opened without text mode and has to use plain line feeds: a carriage return
    // would stay at the end of the English text and spoil its comparison. The line feed at the end
    // of the file leaves an empty last piece, which is skipped.
    for (const QByteArray& roh : datei.readAll().split('\n')) {
        if (roh.isEmpty()) {
            continue;
        }
        // A row is key, kind, German, English, so it holds exactly three tabs. Nothing is trimmed,
        // since blanks at the end of a text belong to it.
        const QStringList felder = QString::fromUtf8(roh).split(u'\t');
        if (felder.size() != 4) {
            ADD_FAILURE() << "malformed row: " << roh.toStdString();
            continue;
        }
        // For a repeated key emplace keeps the first row and returns false, which is reported as a
        // failure.
        EXPECT_TRUE(
            tabelle.emplace(felder[0], Tabellenzeile{felder[1], felder[2], felder[3]}).second)
            << "twice: " << utf8(felder[0]);
    }
    return tabelle;
}

// The text a table entry stands for with the test's values filled in.
QString erwartet(QString vorlage) {
    // The template comes by value because replace changes it in place. For example "Bis {n}%"
    // becomes "Bis 4711%". The values put in for {n} and {t} contain no placeholder themselves, so
    // a later step does not touch them.
    return vorlage.replace(QLatin1String("{n}"), QString::number(kZahl))
        .replace(QLatin1String("{t}"), kWort)
        .replace(QLatin1String("{forum}"), QString::fromUtf8(kelvaro::build::forumUrl));
}

// Compares in both directions: a key without a row fails inside the loop, and a row without a key
// leaves gefunden below the size of the table.
TEST(Catalogue, GermanAndEnglishMatchTheTableLetterForLetter) {
    const auto tabelle = katalogTabelle();
    ASSERT_EQ(tabelle.size(), 112u);
    AppLocalizationsDe de;
    AppLocalizationsEn en;
    std::size_t gefunden = 0;
    for (const auto& s : alleSchluessel()) {
        // `delete` is a C++ keyword; its accessor carries a trailing underscore.
        QString name = QString::fromLatin1(s.name);
        // So "delete_" is looked up as "delete".
        if (name.endsWith(u'_')) {
            name.chop(1);
        }
        SCOPED_TRACE(utf8(name));
        const auto zeile = tabelle.find(name);
        if (zeile == tabelle.end()) {
            ADD_FAILURE() << "key not in the table";
            continue;
        }
        ++gefunden;
        // The kind is worked out from the value: empty gives "-", "4711" gives "n", anything else
        // "t". The text with the forum address counts as "-", because its accessor takes no
        // argument.
        const QString art = s.wert.isEmpty()                   ? QStringLiteral("-")
                            : s.wert == QString::number(kZahl) ? QStringLiteral("n")
                                                               : QStringLiteral("t");
        EXPECT_EQ(art, zeile->second.art);
        EXPECT_EQ(s.lesen(de), erwartet(zeile->second.de));
        EXPECT_EQ(s.lesen(en), erwartet(zeile->second.en));
    }
    EXPECT_EQ(gefunden, tabelle.size()) << "the table has keys the catalogue lacks";
}

// The name is just a label for failure messages; the argument it mentions is fixed inside lesen.
struct Zeile {
    const char* name;
    Lesen lesen;
    std::array<const char*, 6> erwartet;  // de, en, es, fr, pl, ro
};

// Covers the four languages that the table does not have. The blanks that end some of the "land"
// texts and the one before the French colon are part of the expectation, so an editor must not
// strip them.
TEST(Catalogue, FixedRowsInAllSixLanguages) {
    const std::vector<Zeile> zeilen{
        {"bis(80)",
         [](const AppLocalizations& a) { return a.bis(80); },
         {"Bis 80%", "Up to 80%", "Hasta 80%", "Jusqu'à 80%", "Do 80%", "Până la 80%"}},
        {"uhr(07:05)",
         [](const AppLocalizations& a) { return a.uhr(QStringLiteral("07:05")); },
         {"07:05 Uhr", "07:05 o'clock", "07:05 horas", "07:05 heures", "07:05 godzina", "07:05"}},
        {"stunden(2:30)",
         [](const AppLocalizations& a) { return a.stunden(QStringLiteral("2:30")); },
         {"2:30 Stunden", "2:30 Hours", "2:30 horas", "2:30 heures", "2:30 godzin", "2:30 ore"}},
        {"stecker",
         [](const AppLocalizations& a) { return a.stecker(); },
         {"Stecker:", "Plug:", "Conector:", "Branchement :", "Wtyczka:", "Conector:"}},
        {"land",
         [](const AppLocalizations& a) { return a.land(); },
         {"Land            ", "Country", "País            ", "Pays            ", "Kraj",
          "Țară            "}},
        {"reichweite",
         [](const AppLocalizations& a) { return a.reichweite(); },
         {"Reichweite", "Range", "Autonomía", "Autonomie", "Zasięg", "Autonomie"}},
        {"einrichten",
         [](const AppLocalizations& a) { return a.einrichten(); },
         {"Einrichten", "Setup", "Configurar", "Configurer", "Konfiguracja", "Setează"}},
        {"cappuccino",
         [](const AppLocalizations& a) { return a.cappuccino(); },
         {"Cappuccino", "Cappuccino", "Cappuccino", "Cappuccino", "Cappuccino", "Cappuccino"}},
        {"ok",
         [](const AppLocalizations& a) { return a.ok(); },
         {"ok", "ok", "ok", "ok", "ok", "ok"}},
        {"km(12345)",
         [](const AppLocalizations& a) { return a.km(12345); },
         {"12345 km", "12345 km", "12345 km", "12345 km", "12345 km", "12345 km"}},
    };
    const auto kataloge = alleKataloge();
    for (const auto& zeile : zeilen) {
        // One index selects the catalogue, its code and the expected column, so kSprachen and the
        // columns have to change together.
        for (std::size_t i = 0; i < kataloge.size(); ++i) {
            SCOPED_TRACE(std::string(kSprachen[i]) + "." + zeile.name);
            EXPECT_EQ(zeile.lesen(*kataloge[i]), QString::fromUtf8(zeile.erwartet[i]));
        }
    }
}

// The expected texts repeat the catalogue's spelling as it stands, down to the two blanks after
// "Anmelde-Fehler,". A text tidied up in the catalogue fails here until this expectation is
// changed too.
TEST(Catalogue, SingleTextsKeepEveryBlankAndLetter) {
    AppLocalizationsDe de;
    AppLocalizationsEn en;
    AppLocalizationsRo ro;
    EXPECT_EQ(de.kamereonAnmeldungFehlerGigya1UndGigya2AnmeldungOk(),
              QStringLiteral("kamereon Anmelde-Fehler,  gigya1 und gigya2 Anmeldung ok"));
    EXPECT_EQ(de.bitte0KlzahlKleingeben(100), QStringLiteral("Bitte 0 < Zhal > 100 eingeben"));
    EXPECT_EQ(en.bitte0KlzahlKleingeben(100),
              QStringLiteral("Please enter a number between 0 and 100"));
    EXPECT_EQ(de.zeilenAnzahl(500), QStringLiteral("Zeilenanzahl <=500"));
    EXPECT_EQ(en.zeilenAnzahl(500), QStringLiteral("Number of Lines <=500"));
    EXPECT_EQ(ro.zeilenAnzahl(500), QString::fromUtf8("Număr de linii <=500"));
    EXPECT_EQ(de.akkuwertGeschaetzt(QStringLiteral("ja")),
              QString::fromUtf8("Akkuwert geschätzt. Klimastart: ja"));
    EXPECT_EQ(de.delete_(), QStringLiteral("Delete"));
    EXPECT_EQ(ro.delete_(), QString::fromUtf8("Șterge"));
    // The address is taken from the build settings, so a build with another address still passes.
    EXPECT_EQ(de.gerneAuchVomValmekor(),
              QStringLiteral("Gerne auch vom ") + QString::fromUtf8(kelvaro::build::forumUrl));
    EXPECT_EQ(en.gerneAuchVomValmekor(),
              QStringLiteral("Also from ") + QString::fromUtf8(kelvaro::build::forumUrl));
    // The value goes in as plain decimal digits, whatever its sign.
    EXPECT_EQ(de.klimastartGesendet(-3), QStringLiteral("Klimastart gesendet -3"));
}

TEST(Catalogue, ForumAddressEndsTheTextInEveryLanguage) {
    const QString forum = QString::fromUtf8(kelvaro::build::forumUrl);
    // With an empty address the check below would accept a text that merely ends in a blank.
    ASSERT_FALSE(forum.isEmpty());
    for (const auto& katalog : alleKataloge()) {
        const QString text = katalog->gerneAuchVomValmekor();
        // Asks for a blank before the address and nothing after it, not even a full stop.
        EXPECT_TRUE(text.endsWith(u' ' + forum)) << utf8(text);
    }
}

// std::type_info cannot be copied, so the case holds a reference. That is sound because the object
// a typeid expression refers to lives until the program ends.
struct Anfrage {
    const char* sprache;
    const char* land;
    const char* erwartet;
    const std::type_info& typ;
};

// The country has no influence: "fr" with "CH" gives the plain French catalogue. For "mo" the
// catalogue names itself "ro", not the code that was asked for.
TEST(Lookup, PicksTheCatalogueByLanguageOnly) {
    const std::vector<Anfrage> faelle{
        {"de", "", "de", typeid(AppLocalizationsDe)},
        {"de", "AT", "de", typeid(AppLocalizationsDe)},
        {"en", "US", "en", typeid(AppLocalizationsEn)},
        {"es", "", "es", typeid(AppLocalizationsEs)},
        {"fr", "CH", "fr", typeid(AppLocalizationsFr)},
        {"pl", "", "pl", typeid(AppLocalizationsPl)},
        {"ro", "", "ro", typeid(AppLocalizationsRo)},
        {"mo", "", "ro", typeid(AppLocalizationsRo)},  // deprecated code for Romanian
        {"mo", "MD", "ro", typeid(AppLocalizationsRo)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.sprache) + "_" + f.land);
        const auto katalog =
            lookupAppLocalizations(QString::fromLatin1(f.sprache), QString::fromLatin1(f.land));
        ASSERT_NE(katalog, nullptr);
        EXPECT_EQ(katalog->localeName(), QLatin1String(f.erwartet));
        // typeid on the dereferenced pointer yields the class of the object itself rather than the
        // base class the pointer is declared with.
        EXPECT_EQ(typeid(*katalog), f.typ);
    }
    const auto oesterreich = lookupAppLocalizations(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(typeid(*oesterreich), typeid(AppLocalizationsDe));
}

// The message quotes the locale as it was asked for: "it" with "IT" becomes "it_IT", an empty
// country adds no underscore, and "iw" is not shown as its replacement "he".
TEST(Lookup, OtherLanguagesRaiseTheUnsupportedLocaleError) {
    const std::vector<std::array<const char*, 3>> faelle{
        {"it", "", "\"it\""},
        {"it", "IT", "\"it_IT\""},
        {"iw", "", "\"iw\""},  // replaced by "he", which is no catalogue language either
        {"", "", "\"\""},
    };
    const std::string anfang = "AppLocalizations.delegate failed to load unsupported locale ";
    for (const auto& [sprache, land, zitat] : faelle) {
        try {
            lookupAppLocalizations(QString::fromLatin1(sprache), QString::fromLatin1(land));
            ADD_FAILURE() << "no error for " << sprache;
        } catch (const UnsupportedLocaleError& e) {
            const std::string meldung = e.what();
            // A search backwards from position 0 can match at the very start or not at all, so
            // this tests for a prefix without scanning the rest of the message.
            EXPECT_EQ(meldung.rfind(anfang + zitat + ". ", 0), 0u) << meldung;
            EXPECT_NE(meldung.find("generated for the languages de, en, es, fr, pl and ro"),
                      std::string::npos)
                << meldung;
        }
    }
    EXPECT_THROW(lookupAppLocalizations(QLocale(QLocale::Italian)), UnsupportedLocaleError);
}

// Codes outside the replacement list, here "de", "sh" and the empty one, come back unchanged.
TEST(Lookup, DeprecatedLanguageSubtagsAreReplaced) {
    const std::vector<std::array<const char*, 2>> faelle{
        {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"},
        {"mo", "ro"}, {"de", "de"}, {"sh", "sh"}, {"", ""},
    };
    for (const auto& [alt, neu] : faelle) {
        EXPECT_EQ(kelvaro::l10n::ersetzeVeralteteSprache(QString::fromLatin1(alt)),
                  QLatin1String(neu))
            << alt;
    }
}

// Deprecated codes are judged by their replacement: "mo" counts as Romanian, while "iw" and "in"
// lead to languages without a catalogue. "deu" is refused, so the code has to match in full and
// not just at its start.
TEST(Delegate, SupportsExactlyTheSixLanguages) {
    const auto& d = AppLocalizations::delegate;
    for (const char* code : {"de", "en", "es", "fr", "pl", "ro", "mo"}) {
        EXPECT_TRUE(d.isSupported(QString::fromLatin1(code))) << code;
    }
    for (const char* code : {"it", "he", "iw", "id", "in", "nl", "", "deu"}) {
        EXPECT_FALSE(d.isSupported(QString::fromLatin1(code))) << code;
    }
    EXPECT_TRUE(d.isSupported(QLocale(QLocale::Polish, QLocale::Poland)));
    EXPECT_FALSE(d.isSupported(QLocale(QLocale::Italian)));

    EXPECT_EQ(typeid(*d.load(QStringLiteral("fr"))), typeid(AppLocalizationsFr));
    EXPECT_EQ(typeid(*d.load(QStringLiteral("mo"))), typeid(AppLocalizationsRo));
    EXPECT_THROW(d.load(QStringLiteral("it")), UnsupportedLocaleError);
    EXPECT_FALSE(d.shouldReload(AppLocalizationsDelegate{}));
}

class Installed : public ::testing::Test {
  protected:
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // before that; a value given from outside is kept. QApplication keeps using argc and argv,
    // hence they are static like the application itself and outlive it.
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "test_l10n";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
    // Without this a catalogue left by one test would make NoCatalogueInstalledIsAProgrammingError
    // depend on the order of the tests.
    void TearDown() override { AppLocalizations::installiere(nullptr); }
};

// Compares addresses, not texts, so handing out an equal copy would fail. The child widget gets
// the same catalogue as its window.
TEST_F(Installed, EveryScreenGetsTheCatalogueOfTheRun) {
    QWidget fenster;
    QWidget kind(&fenster);
    const AppLocalizations* deutsch =
        AppLocalizations::installiere(lookupAppLocalizations(QStringLiteral("de")));
    EXPECT_EQ(&AppLocalizations::of(&fenster), deutsch);
    EXPECT_EQ(&AppLocalizations::of(&kind), deutsch);
    EXPECT_EQ(AppLocalizations::of(&kind).vordergrundButton(),
              QStringLiteral("Vordergrund Button"));

    // A second installation replaces the first, and widgets that already exist get the new
    // catalogue at their next call of of().
    const AppLocalizations* englisch =
        AppLocalizations::installiere(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(&AppLocalizations::of(&kind), englisch);
    EXPECT_EQ(AppLocalizations::of(&kind).vordergrundButton(), QStringLiteral("Foreground Button"));
}

TEST_F(Installed, NoCatalogueInstalledIsAProgrammingError) {
    QWidget fenster;
    // A missing catalogue raises an error instead of falling back to some language.
    EXPECT_THROW(AppLocalizations::of(&fenster), std::logic_error);
}

// Prints a few long texts side by side, for a reader checking the spelling.
TEST(Catalogue, PrintsASampleTable) {
    const std::vector<std::pair<const char*, Lesen>> auswahl{
        {"abfragezyklusInMinuten",
         [](const AppLocalizations& a) { return a.abfragezyklusInMinuten(); }},
        {"bitteDenVerbrauchAngeben",
         [](const AppLocalizations& a) { return a.bitteDenVerbrauchAngeben(); }},
        {"immerKlimastartVorDemLaden",
         [](const AppLocalizations& a) { return a.immerKlimastartVorDemLaden(); }},
        {"ladenStopGesendet(t)",
         [](const AppLocalizations& a) { return a.ladenStopGesendet(QStringLiteral("17:05")); }},
        {"zeitDatenabrufNachBefehlInSekunden",
         [](const AppLocalizations& a) { return a.zeitDatenabrufNachBefehlInSekunden(); }},
    };
    const auto kataloge = alleKataloge();
    for (const auto& [name, lesen] : auswahl) {
        std::cout << name << '\n';
        for (const auto& katalog : kataloge) {
            const QString text = lesen(*katalog);
            // The printed table is for the eye; this is the one condition that can fail here.
            EXPECT_FALSE(text.isEmpty());
            std::cout << "  " << utf8(katalog->localeName()) << "  " << utf8(text) << '\n';
        }
    }
}

}  // namespace
