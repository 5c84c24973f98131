// The charge limit card, the programme selector, the charge programme, date
// and climate screens: their working copies, what leaving saves, and each
// programme kind carried out by the cycle against the simulated car.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>

#include "cards/card_ladebegrenzung.h"
#include "cards/card_ladenprogrammieren.h"
#include "cards/customradiobuttonwithedit.h"
#include "cycle/sequenzen.h"
#include "fenstermitauto.h"
#include "kit/langdruckknopf.h"
#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "kit/zahldialog.h"
#include "screens/form_daciaanmeldedaten.h"
#include "screens/form_datetimeset.h"
#include "screens/form_klimaanlage.h"
#include "screens/form_ladeprogramm.h"
#include "store/dbservice.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Prints whole seconds, so two times that differ only in milliseconds look alike in a failure
// message.
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODate).toStdString();
}

namespace {

// The right click (or menu key) that counts as a long press on the desktop.
void langDruecken(QWidget* knopf) {
    // Carries the same point twice, in the widget's coordinates and on the screen, and goes
    // straight to the widget without a mouse press.
    QContextMenuEvent ereignis(QContextMenuEvent::Mouse, QPoint(4, 4),
                               knopf->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(knopf, &ereignis);
    QCoreApplication::processEvents();
}

// Replaces the field's text as a user does: select all, type.
void tippe(QLineEdit* feld, const QString& text) {
    feld->selectAll();
    // Needed for an empty text: no key would follow to replace the selection, and the old value
    // would remain.
    QTest::keyClick(feld, Qt::Key_Backspace);
    QTest::keyClicks(feld, text);
}

// Fills `ziel` when the screen closes: empty means still open, an invalid QVariant means closed
// without a result. The connection holds a reference, so `ziel` must be alive whenever the screen
// closes.
template <class B>
std::optional<QVariant>& ergebnisVon(B* bildschirm, std::optional<QVariant>& ziel) {
    QObject::connect(bildschirm, &Bildschirm::geschlossen,
                     [&ziel](const QVariant& v) { ziel = v; });
    return ziel;
}

class Programm : public OberflaechenTest {
  protected:
    // Gives chip i the value 50 + 10 * i, so chip 3 holds 80. The limit is independent of the
    // chips, and a value such as 75 matches none of them.
    static Config presets(int limit) {
        Config c = Config::create();
        int wert = 50;
        for (int* b : {&c.ladebegrenzungB1, &c.ladebegrenzungB2, &c.ladebegrenzungB3,
                       &c.ladebegrenzungB4, &c.ladebegrenzungB5, &c.ladebegrenzungB6}) {
            *b = wert;
            wert += 10;
        }
        c.ladebegrenzung = limit;
        return c;
    }
    static ZahlDialog* zahlDialog(const QString& name) { return offenerDialog<ZahlDialog>(name); }
    // Tells only that a record exists, so it proves "nothing was written" as long as the test
    // itself did not store that record earlier.
    static bool gespeichert(const Sammlung& s) { return DBservice::leseText(s).has_value(); }
};

TEST_F(Programm, ChipWaehltDasLimitErstMitDerNeuenKopie) {
    auto config = std::make_shared<const Config>(presets(80));
    std::vector<Config> gemeldet;
    // The card hands out a changed copy and keeps showing the old one until setzeConfig brings a
    // new configuration.
    CardLadebegrenzung karte(config, [&gemeldet](Config c) { gemeldet.push_back(c); });
    karte.show();
    // Presets run 50, 60, 70, 80, so a limit of 80 is index 3.
    EXPECT_EQ(karte.ausgewaehlt(), 3);
    EXPECT_EQ(karte.chip(5)->text(), "100");

    QTest::mouseClick(karte.chip(5), Qt::LeftButton);
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_EQ(gemeldet[0].ladebegrenzung, 100);
    EXPECT_EQ(config->ladebegrenzung, 80) << "the given copy stays untouched";
    EXPECT_EQ(karte.ausgewaehlt(), 3) << "nothing changes before the screen hands it in";

    karte.setzeConfig(std::make_shared<const Config>(gemeldet[0]));
    EXPECT_EQ(karte.ausgewaehlt(), 5);
    // The widget property has to move along with the index, from the old chip to the new one.
    EXPECT_TRUE(karte.chip(5)->property("ausgewaehlt").toBool());
    EXPECT_FALSE(karte.chip(3)->property("ausgewaehlt").toBool());

    karte.setzeConfig(std::make_shared<const Config>(presets(75)));
    EXPECT_EQ(karte.ausgewaehlt(), -1) << "no preset holds 75";
}

// The preset editor, opened by a right click on a chip; presets 50..100, limit 80.
TEST_F(Programm, PresetEditor) {
    // Ways to end the dialog; OK and Enter must have the same effect.
    enum class Weg { Ok, Enter, Abbrechen };
    struct Fall {
        const char* name;
        int chip;
        const char* eingabe;
        Weg weg;
        // Without a value the callback must not be called at all.
        std::optional<std::pair<int, int>> erwartet;  // preset value and limit handed back
    };
    // Chip 3 holds 80, which is the limit, so changing it to 85 moves both. Chip 0 holds 50, so 55
    // leaves the limit at 80. In "6x5" the letter is dropped while typing and 65 remains.
    const Fall faelle[] = {
        {"selected preset moves the limit", 3, "85", Weg::Ok, std::pair{85, 85}},
        {"other preset keeps the limit", 0, "55", Weg::Enter, std::pair{55, 80}},
        {"cancel", 3, "85", Weg::Abbrechen, std::nullopt},
        {"empty field", 3, "", Weg::Ok, std::nullopt},
        {"letters are filtered out", 1, "6x5", Weg::Ok, std::pair{65, 80}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto config = std::make_shared<const Config>(presets(80));
        std::vector<Config> gemeldet;
        CardLadebegrenzung karte(config, [&gemeldet](Config c) { gemeldet.push_back(c); });
        karte.show();
        langDruecken(karte.chip(f.chip));
        ZahlDialog* d = zahlDialog(QStringLiteral("presetDialog"));
        ASSERT_NE(d, nullptr);
        // The editor starts from the number the chip shows.
        EXPECT_EQ(d->feld()->text(), karte.chip(f.chip)->text());
        EXPECT_EQ(d->feld()->maxLength(), 3);
        EXPECT_EQ(d->okKnopf()->text(), "ok");
        EXPECT_EQ(d->abbrechenKnopf()->text(), "Cancel");
        tippe(d->feld(), QString::fromLatin1(f.eingabe));
        switch (f.weg) {
            case Weg::Ok:
                QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
                break;
            case Weg::Enter:
                QTest::keyClick(d->feld(), Qt::Key_Return);
                break;
            case Weg::Abbrechen:
                QTest::mouseClick(d->abbrechenKnopf(), Qt::LeftButton);
        }
        // The dialog's answer is handled after the click returns, so the callback can be judged
        // only after this wait.
        hintergrundAbwarten();
        EXPECT_EQ(zahlDialog(QStringLiteral("presetDialog")), nullptr);
        if (!f.erwartet) {
            EXPECT_TRUE(gemeldet.empty());
            continue;
        }
        ASSERT_EQ(gemeldet.size(), 1u);
        // Puts the six separate fields in chip order, so the case's chip number can pick the one
        // that was edited.
        const std::array<int, 6> b{gemeldet[0].ladebegrenzungB1, gemeldet[0].ladebegrenzungB2,
                                   gemeldet[0].ladebegrenzungB3, gemeldet[0].ladebegrenzungB4,
                                   gemeldet[0].ladebegrenzungB5, gemeldet[0].ladebegrenzungB6};
        EXPECT_EQ(b[static_cast<size_t>(f.chip)], f.erwartet->first);
        EXPECT_EQ(gemeldet[0].ladebegrenzung, f.erwartet->second);
    }
}

TEST_F(Programm, PresetEditorLehntMehrAlsHundertAbUndBehaeltDenLetztenWert) {
    // With the limit at 75 no chip is selected, so editing one must leave the limit alone.
    auto config = std::make_shared<const Config>(presets(75));
    std::vector<Config> gemeldet;
    CardLadebegrenzung karte(config, [&gemeldet](Config c) { gemeldet.push_back(c); });
    karte.show();
    langDruecken(karte.chip(2));
    ZahlDialog* d = zahlDialog(QStringLiteral("presetDialog"));
    ASSERT_NE(d, nullptr);
    // Three digits fit the field's length, so 150 can be typed and is refused only on confirming.
    tippe(d->feld(), QStringLiteral("150"));
    QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    // The pointer comparison shows it is the same dialog, not a new one opened in its place.
    ASSERT_EQ(zahlDialog(QStringLiteral("presetDialog")), d) << "stays open";
    EXPECT_EQ(d->feld()->text(), "70") << "the last readable value";
    EXPECT_FALSE(d->feld()->toolTip().isEmpty()) << "and the field says why";
    // The dialog must remain usable after a refusal; the second confirmation delivers the single
    // report.
    tippe(d->feld(), QStringLiteral("72"));
    QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_EQ(gemeldet[0].ladebegrenzungB3, 72);
    EXPECT_EQ(gemeldet[0].ladebegrenzung, 75) << "no preset held the limit";
}

// A refused value keeps the dialog open whichever key confirms it, and the
// card hears nothing until a readable value is confirmed the same way.
TEST_F(Programm, PresetEditorBleibtBeiUngueltigemWertOffen) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so both need a
    // case.
    enum class Weg { Ok, Enter, ZiffernblockEnter };
    struct Fall {
        const char* eingabe;
        Weg weg;
    };
    const Fall faelle[] = {{"101", Weg::Enter},
                           {"101", Weg::Ok},
                           {"101", Weg::ZiffernblockEnter},
                           {"999", Weg::Enter},
                           {"150", Weg::ZiffernblockEnter}};
    // Used for the refused and for the accepted value, so both go through the same key or button.
    const auto bestaetige = [](ZahlDialog* d, Weg weg) {
        switch (weg) {
            case Weg::Ok:
                QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
                break;
            case Weg::Enter:
                QTest::keyClick(d->feld(), Qt::Key_Return);
                break;
            case Weg::ZiffernblockEnter:
                QTest::keyClick(d->feld(), Qt::Key_Enter, Qt::KeypadModifier);
        }
        hintergrundAbwarten();
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.eingabe << " by " << static_cast<int>(f.weg));
        auto config = std::make_shared<const Config>(presets(75));
        std::vector<Config> gemeldet;
        CardLadebegrenzung karte(config, [&gemeldet](Config c) { gemeldet.push_back(c); });
        karte.show();
        langDruecken(karte.chip(2));
        ZahlDialog* d = zahlDialog(QStringLiteral("presetDialog"));
        ASSERT_NE(d, nullptr);
        // Taken before anything is typed, as the reference for the error mark and for its removal.
        const QColor normal = d->feld()->palette().color(QPalette::Text);
        tippe(d->feld(), QString::fromLatin1(f.eingabe));
        bestaetige(d, f.weg);
        ASSERT_EQ(zahlDialog(QStringLiteral("presetDialog")), d) << "stays open";
        EXPECT_EQ(d->feld()->text(), "70") << "the last readable value";
        EXPECT_NE(d->feld()->palette().color(QPalette::Text), normal) << "marked";
        EXPECT_TRUE(gemeldet.empty());
        // The card itself must not show the refused number either.
        EXPECT_EQ(karte.chip(2)->text(), "70");

        tippe(d->feld(), QStringLiteral("72"));
        // Checked before confirming again, so it is the typing and not the accepted value that
        // removes the mark.
        EXPECT_EQ(d->feld()->palette().color(QPalette::Text), normal) << "typing clears the mark";
        bestaetige(d, f.weg);
        EXPECT_EQ(zahlDialog(QStringLiteral("presetDialog")), nullptr);
        ASSERT_EQ(gemeldet.size(), 1u);
        EXPECT_EQ(gemeldet[0].ladebegrenzungB3, 72);
    }
}

TEST_F(Programm, ProgrammwahlAendertNurDieArbeitskopie) {
    // Selector and test share these objects, so a choice made in the widget is visible here at
    // once; the store is a separate matter.
    auto lkk = std::make_shared<LadeKlimaKonfig>(LadeKlimaKonfig::create());
    auto config = std::make_shared<Config>(Config::create());
    std::vector<int> gemeldet;
    CustomRadioButtonWithEdit auswahl(lkk, config, [&gemeldet](int p) { gemeldet.push_back(p); });
    auswahl.resize(480, 120);
    auswahl.show();
    QStringList texte;
    for (int i = 0; i < 4; ++i) {
        texte.append(auswahl.knopf(i)->text());
    }
    // The 80 in the last label is the configured percentage, not fixed text.
    EXPECT_EQ(texte, (QStringList{"Kein Programm", "Laden ab", "Beenden am", "Beenden80 am"}));
    EXPECT_TRUE(auswahl.knopf(0)->isChecked());
    EXPECT_EQ(auswahl.knopf(3)->toolTip(), "Lang drücken zum Bearbeiten");
    // Only the fourth button can be edited by a long press, so only that one carries the hint.
    EXPECT_TRUE(auswahl.knopf(1)->toolTip().isEmpty());

    QTest::mouseClick(auswahl.knopf(1), Qt::LeftButton);
    EXPECT_EQ(lkk->ladeProgrammArt, LadeProgrammArt::Beginnen_am);
    EXPECT_TRUE(auswahl.knopf(1)->isChecked());
    EXPECT_FALSE(auswahl.knopf(0)->isChecked());
    // The click changed the shared working copy, yet no record was written.
    EXPECT_FALSE(gespeichert(sammlungen::LadeKlimaKonfigDB));

    // A long press on the other three opens nothing.
    langDruecken(auswahl.knopf(2));
    EXPECT_EQ(zahlDialog(QStringLiteral("prozentDialog")), nullptr);
    // The callback is for a new percentage; choosing a programme with a click does not trigger it.
    EXPECT_TRUE(gemeldet.empty());
}

TEST_F(Programm, ProzentDialog) {
    struct Fall {
        const char* eingabe;
        std::optional<int> erwartet;  // empty: stays open
    };
    // Both ends of the range, 0 and 100, are valid; 101 is the first value too high, and letters
    // leave the field as empty as no input does.
    const Fall faelle[] = {{"101", std::nullopt}, {"abc", std::nullopt},
                           {"", std::nullopt},    {"0", 0},
                           {"100", 100},          {"65", 65}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.eingabe);
        auto lkk = std::make_shared<LadeKlimaKonfig>(LadeKlimaKonfig::create());
        auto config = std::make_shared<Config>(Config::create());
        std::vector<int> gemeldet;
        CustomRadioButtonWithEdit auswahl(lkk, config,
                                          [&gemeldet](int p) { gemeldet.push_back(p); });
        auswahl.show();
        langDruecken(auswahl.knopf(3));
        ZahlDialog* d = zahlDialog(QStringLiteral("prozentDialog"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->feld()->text(), "80");
        EXPECT_EQ(d->okKnopf()->text(), "OK");
        tippe(d->feld(), QString::fromLatin1(f.eingabe));
        QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
        hintergrundAbwarten();
        if (!f.erwartet) {
            // A refusal puts 80 back into the field and leaves configuration and callback
            // untouched.
            ASSERT_EQ(zahlDialog(QStringLiteral("prozentDialog")), d);
            EXPECT_EQ(d->feld()->text(), "80");
            EXPECT_TRUE(gemeldet.empty());
            EXPECT_EQ(config->beendenXAm, 80);
            // Cancelling after a refusal must not report the restored 80 as if it had been chosen.
            QTest::mouseClick(d->abbrechenKnopf(), Qt::LeftButton);
            hintergrundAbwarten();
            EXPECT_TRUE(gemeldet.empty());
            continue;
        }
        EXPECT_EQ(zahlDialog(QStringLiteral("prozentDialog")), nullptr);
        EXPECT_EQ(gemeldet, std::vector<int>{*f.erwartet});
        // The selector writes the number into the shared configuration as well as reporting it.
        EXPECT_EQ(config->beendenXAm, *f.erwartet);
        // The button's label is rebuilt from the new number: 65 gives "Beenden65 am".
        EXPECT_EQ(auswahl.knopf(3)->text(), QStringLiteral("Beenden%1 am").arg(*f.erwartet));
    }
}

TEST_F(Programm, LadeprogrammOhneAenderungSchreibtNichts) {
    FormLadeprogramm form;
    std::optional<QVariant> ergebnis;
    ergebnisVon(&form, ergebnis);
    form.show();
    // The cycle changes the records while the screen is open.
    globals::ladeKlimaKonfig->charging = true;
    QTest::mouseClick(form.findChild<Titelleiste*>()->zurueckKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    ASSERT_TRUE(ergebnis.has_value());
    // False means nothing was stored. The registry differs from what the screen loaded, but only
    // the user's own edits count as changes.
    EXPECT_FALSE(ergebnis->toBool());
    EXPECT_FALSE(gespeichert(sammlungen::ConfigDB));
    EXPECT_FALSE(gespeichert(sammlungen::LadeKlimaKonfigDB));
    EXPECT_TRUE(globals::ladeKlimaKonfig->charging);
}

TEST_F(Programm, LadeprogrammSpeichertBeimVerlassenGenauDieGeaendertenFelder) {
    // Set before the form is built, so that the screen opens with a time that the later choice
    // really changes.
    globals::ladeKlimaKonfig->ladenDatumZeit = QDateTime(QDate(2026, 3, 11), QTime(7, 0));
    FormLadeprogramm form;
    std::optional<QVariant> ergebnis;
    ergebnisVon(&form, ergebnis);
    form.resize(480, 900);
    form.show();
    // A copy of the values, not a pointer, so that it can show whether the clicks below reach the
    // registry.
    const Config vorher = *globals::config;

    QTest::mouseClick(form.ladebegrenzung()->chip(1), Qt::LeftButton);  // 85
    // The click goes card, callback, local copy and back to the card, so copy and selected chip
    // must agree.
    EXPECT_EQ(form.localConfig().ladebegrenzung, 85);
    EXPECT_EQ(form.ladebegrenzung()->ausgewaehlt(), 1);
    QTest::mouseClick(form.programmAuswahl()->knopf(2), Qt::LeftButton);
    form.schalter(3)->click();  // external control
    form.schalter(0)->click();  // always start charging: off
    QTest::mouseClick(form.wiederholungKnopf(), Qt::LeftButton);
    const QDateTime neu(QDate(2026, 3, 12), QTime(6, 30));
    form.datumZeit()->setDateTime(neu);
    // Nothing reaches the registry before leaving.
    EXPECT_EQ(*globals::config, vorher);
    // The chosen programme is held back in the same way as the configuration.
    EXPECT_EQ(globals::ladeKlimaKonfig->ladeProgrammArt, LadeProgrammArt::Kein_Programm);

    // Meanwhile the cycle writes fields the screen does not edit.
    globals::ladeKlimaKonfig->charging = true;
    globals::config->zyklus = 7;
    // Leaving does the saving, and the result arrives through the closed signal, so both waits
    // come before the checks.
    warte(form.verlassen());
    hintergrundAbwarten();
    ASSERT_TRUE(ergebnis.has_value());
    EXPECT_TRUE(ergebnis->toBool());

    const auto c = DBservice::lies<Config>(sammlungen::ConfigDB);
    EXPECT_EQ(c.ladebegrenzung, 85);
    EXPECT_FALSE(c.ladestartImmerAktiv);
    // Would be lost if the screen wrote its whole copy back; it has to put just the edited fields
    // onto the current record.
    EXPECT_EQ(c.zyklus, 7);
    const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    EXPECT_EQ(k.ladeProgrammArt, LadeProgrammArt::Beenden_am);
    EXPECT_EQ(k.ladenDatumZeit, neu);
    EXPECT_TRUE(k.wiederholungLadeprogramm);
    EXPECT_TRUE(k.externErlaubt);
    // Same rule for the second record: the cycle's value survives next to five edited fields'
    // worth of user input.
    EXPECT_TRUE(k.charging);
    // Store and registry must agree afterwards, or the cycle would go on with old settings.
    EXPECT_EQ(*globals::config, c);
}

// Kind and time are one choice. A programme set elsewhere while the screen
// is open ("start at", now) is replaced whole when the user changed either,
// and kept whole when the user changed neither.
TEST_F(Programm, LadeprogrammUebernimmtArtUndZeitAlsEinheit) {
    // The time on the screen when it opens; the external request uses start() instead, so the
    // three sources of a time can be told apart.
    const QDateTime gezeigt(QDate(2026, 3, 11), QTime(7, 0));
    const QDateTime gewaehlt(QDate(2026, 3, 12), QTime(6, 30));
    struct Fall {
        const char* name;
        bool artWaehlen;  // "Beenden am"
        bool zeitWaehlen;
        LadeProgrammArt art;
        QDateTime zeit;
    };
    // In "time only" the stored kind is Kein_Programm although the registry says Beginnen_am by
    // then: touching the time takes the kind from the screen too. In "neither" the external pair
    // survives unchanged.
    const Fall faelle[] = {
        {"kind only", true, false, LadeProgrammArt::Beenden_am, gezeigt},
        {"time only", false, true, LadeProgrammArt::Kein_Programm, gewaehlt},
        {"both", true, true, LadeProgrammArt::Beenden_am, gewaehlt},
        {"neither", false, false, LadeProgrammArt::Beginnen_am, start()},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The registry lives on from case to case, so the starting values are set again before
        // each form is built.
        globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Kein_Programm;
        globals::ladeKlimaKonfig->ladenDatumZeit = gezeigt;
        globals::ladeKlimaKonfig->externErlaubt = false;
        FormLadeprogramm form;
        form.show();
        // An external request: start charging now.
        globals::ladeKlimaKonfig->ladeProgrammArt = LadeProgrammArt::Beginnen_am;
        globals::ladeKlimaKonfig->ladenDatumZeit = start();
        if (f.artWaehlen) {
            QTest::mouseClick(form.programmAuswahl()->knopf(2), Qt::LeftButton);
        }
        if (f.zeitWaehlen) {
            form.datumZeit()->setDateTime(gewaehlt);
        }
        form.schalter(3)->click();  // external control: so leaving always writes
        warte(form.verlassen());
        hintergrundAbwarten();
        const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
        EXPECT_EQ(k.ladeProgrammArt, f.art);
        EXPECT_EQ(k.ladenDatumZeit, f.zeit);
        // Stored in the "neither" case too, which shows that the record was written and the
        // external programme was kept on purpose.
        EXPECT_TRUE(k.externErlaubt);
    }
}

TEST_F(Programm, DatumAusschaltenVerbirgtDenPickerUndBehaeltDieZeit) {
    const QDateTime zeit(QDate(2026, 3, 11), QTime(7, 0));
    globals::ladeKlimaKonfig->ladenDatumZeit = zeit;
    FormLadeprogramm form;
    form.show();
    EXPECT_TRUE(form.datumZeit()->isVisible());
    EXPECT_EQ(form.datumZeit()->dateTime(), zeit);
    EXPECT_EQ(form.datumZeit()->displayFormat(), "dd.MM.yyyy HH:mm");
    EXPECT_TRUE(form.datumZeit()->calendarPopup());
    // Hides the picker and changes the display setting; the time in the working copy is not
    // cleared.
    form.datumSchalter()->click();
    EXPECT_FALSE(form.datumZeit()->isVisible());
    EXPECT_EQ(form.localLadeKlimaKonfig().ladenDatumZeit, zeit);
    EXPECT_FALSE(form.localConfig().datumAnzeigeLaden);
    // The prozent dialog's number reaches the screen's copy.
    langDruecken(form.programmAuswahl()->knopf(3));
    ZahlDialog* d = zahlDialog(QStringLiteral("prozentDialog"));
    ASSERT_NE(d, nullptr);
    tippe(d->feld(), QStringLiteral("60"));
    QTest::mouseClick(d->okKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(form.localConfig().beendenXAm, 60);
    // The form has not been left yet, so the registry keeps 80 while the screen's copy has 60.
    EXPECT_EQ(globals::config->beendenXAm, 80);
}

TEST_F(Programm, DatumZeitSetzenLiefertDenGezeigtenMoment) {
    for (const bool ok : {true, false}) {
        FormDateTimeSet form;
        std::optional<QVariant> ergebnis;
        ergebnisVon(&form, ergebnis);
        form.show();
        EXPECT_EQ(form.datumZeit()->dateTime(), start());
        // The wheel steps the section under the cursor: the day.
        QTest::keyClick(form.datumZeit(), Qt::Key_Up);
        // Both buttons close the screen after the same key press, so the results differ only by
        // the button.
        QTest::mouseClick(ok ? form.okKnopf() : form.abbruchKnopf(), Qt::LeftButton);
        ASSERT_TRUE(ergebnis.has_value());
        if (ok) {
            EXPECT_EQ(ergebnis->toDateTime(), start().addDays(1));
        } else {
            // Cancelling does close the screen, so a result is present, but it holds no value.
            EXPECT_FALSE(ergebnis->isValid());
        }
    }
}

// Escape closes only what it is in: an open drop-down list, calendar or
// dialog closes, the screen stays and nothing is stored; the next Escape
// leaves the screen, which stores as leaving always did.
TEST_F(Programm, EscapeSchliesstNurDasOffene) {
    // Opens the calendar of a date field the way a click on its arrow does.
    const auto kalender = [](QDateTimeEdit* feld) {
        // A point four pixels from the right edge lies on the drop-down arrow. A press is enough
        // to open the calendar, which then is the active popup.
        QTest::mousePress(feld, Qt::LeftButton, {}, QPoint(feld->width() - 4, feld->height() / 2));
        return QApplication::activePopupWidget();
    };
    struct Fall {
        const char* name;
        std::function<Bildschirm*()> bauen;
        // A half-made change, then opens what the first Escape must close;
        // gives the widget that has the keyboard in it.
        std::function<QWidget*(Bildschirm*)> oeffnen;
        // Null for the date screen, which hands back its value instead of storing a record.
        const Sammlung* speichert;  // what leaving stores, if anything
    };
    const Fall faelle[] = {
        {"country list of the credentials screen", [] { return new FormDaciaAnmeldedaten; },
         [](Bildschirm* b) -> QWidget* {
             auto* s = static_cast<FormDaciaAnmeldedaten*>(b);
             // An unfinished entry, so there is something that the first Escape could wrongly
             // store.
             tippe(s->nameFeld(), QStringLiteral("halb@fertig.de"));
             s->landListe()->showPopup();
             return QApplication::activePopupWidget();
         },
         &sammlungen::DaciaAnmeldedatenDB},
        {"calendar of the date screen", [] { return new FormDateTimeSet; },
         [&kalender](Bildschirm* b) -> QWidget* {
             return kalender(static_cast<FormDateTimeSet*>(b)->datumZeit());
         },
         nullptr},
        {"calendar of the programme screen", [] { return new FormLadeprogramm; },
         [&kalender](Bildschirm* b) -> QWidget* {
             auto* s = static_cast<FormLadeprogramm*>(b);
             // Changes the limit, so that leaving later has a reason to write the configuration.
             QTest::mouseClick(s->ladebegrenzung()->chip(1), Qt::LeftButton);
             return kalender(s->datumZeit());
         },
         &sammlungen::ConfigDB},
        {"percentage dialog of the programme screen", [] { return new FormLadeprogramm; },
         [](Bildschirm* b) -> QWidget* {
             auto* s = static_cast<FormLadeprogramm*>(b);
             // The programme choice makes leaving write its record; the dialog opened next is what
             // the first Escape should close.
             QTest::mouseClick(s->programmAuswahl()->knopf(1), Qt::LeftButton);
             langDruecken(s->programmAuswahl()->knopf(3));
             ZahlDialog* d = zahlDialog(QStringLiteral("prozentDialog"));
             // A missing dialog is passed on as null and ends in the assertion below instead of a
             // crash here.
             return d ? d->feld() : nullptr;
         },
         &sammlungen::LadeKlimaKonfigDB},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Navigator nav(new QWidget);
        nav.registriere(QStringLiteral("/Probe"), f.bauen);
        nav.resize(480, 900);
        nav.show();
        nav.activateWindow();
        // Key presses and popups depend on an active window, so the case waits for it before
        // opening the screen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav));
        std::optional<QVariant> ergebnis;
        // The lambda captures nothing on purpose: it is a temporary, and its captures would be
        // gone once the coroutine is suspended, whereas the parameters live in the coroutine's
        // frame. `e` is set only when the screen closes.
        ohneWartenAufNutzer([](Navigator& n, std::optional<QVariant>& e) -> QCoro::Task<> {
            e = co_await n.push(QStringLiteral("/Probe"));
        }(nav, ergebnis));
        Bildschirm* b = nav.oben();
        ASSERT_NE(b, nullptr);
        // A screen left open by a failed check closes before the navigator
        // goes, so the awaiting opener ends.
        struct Aufraeumen {
            Navigator& nav;
            // The guard is declared after the navigator and the result, so it is destroyed first,
            // while the resumed coroutine can still write to both.
            ~Aufraeumen() {
                if (Bildschirm* offen = nav.oben()) {
                    offen->schliessen();
                    QCoreApplication::processEvents();
                }
            }
        } aufraeumen{nav};

        QWidget* offen = f.oeffnen(b);
        ASSERT_NE(offen, nullptr);
        // A popup may be deleted when it closes; the guarded pointer then becomes null instead of
        // dangling.
        const QPointer<QWidget> fenster = offen->window();
        ASSERT_TRUE(fenster->isVisible());
        // A popup often keeps the focus in an inner widget, and the key has to arrive where the
        // keyboard is.
        QWidget* ziel = offen->focusWidget() ? offen->focusWidget() : offen;
        QTest::keyClick(ziel, Qt::Key_Escape);
        hintergrundAbwarten();
        // Deleted and merely hidden both count as closed.
        EXPECT_TRUE(!fenster || !fenster->isVisible()) << "what was open is closed";
        EXPECT_EQ(nav.oben(), b) << "the screen stays";
        EXPECT_FALSE(ergebnis.has_value());
        if (f.speichert) {
            EXPECT_FALSE(gespeichert(*f.speichert)) << "nothing stored";
        }

        // The window gets the keyboard back, as the desktop gives it back.
        // (The offscreen platform leaves the closed popup as the active window.)
        QApplication::setActiveWindow(&nav);
        // Focus may be nowhere or outside the screen after the popup has gone. It returns to the
        // widget that last had it in the screen, or else to the screen, so the next key has a
        // target.
        if (QWidget* fokus = QApplication::focusWidget(); !fokus || !b->isAncestorOf(fokus)) {
            (b->focusWidget() ? b->focusWidget() : b)->setFocus();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        hintergrundAbwarten();
        EXPECT_EQ(nav.oben(), nullptr) << "the second Escape leaves";
        EXPECT_TRUE(ergebnis.has_value());
        if (f.speichert) {
            // Together with the earlier check this shows that the half-made change was kept
            // through the first Escape and written by the second.
            EXPECT_TRUE(gespeichert(*f.speichert)) << "leaving stores";
        }
    }
}

TEST_F(Programm, KlimaanlageAbbrechenUndSpeichern) {
    // Differs from the current time, so the checks can tell a kept time from one taken over from
    // the picker.
    const QDateTime alt(QDate(2026, 3, 9), QTime(6, 45));
    globals::ladeKlimaKonfig->klimaDatumZeit = alt;
    {
        // The block ends the cancelled form before the second one is opened.
        FormKlimaanlage form;
        std::optional<QVariant> ergebnis;
        ergebnisVon(&form, ergebnis);
        form.show();
        EXPECT_EQ(form.datumZeit()->dateTime(), start()) << "the picker starts now";
        form.datumZeit()->setDateTime(start().addSecs(3600));
        QTest::mouseClick(form.wiederholungKnopf(), Qt::LeftButton);
        QTest::mouseClick(form.abbruchKnopf(), Qt::LeftButton);
        hintergrundAbwarten();
        // False after cancelling, so the caller can tell it from the true that saving gives.
        EXPECT_EQ(ergebnis, QVariant(false));
        EXPECT_EQ(globals::ladeKlimaKonfig->klimaDatumZeit, alt);
        EXPECT_EQ(globals::ladeKlimaKonfig->klimaProgramm, KlimaProgramm::Kein_Programm);
        // Both the turned picker and the repetition are dropped, in the registry and in the store.
        EXPECT_FALSE(gespeichert(sammlungen::LadeKlimaKonfigDB));
    }
    FormKlimaanlage form;
    std::optional<QVariant> ergebnis;
    ergebnisVon(&form, ergebnis);
    form.show();
    QTest::mouseClick(form.wiederholungKnopf(), Qt::LeftButton);
    QTest::mouseClick(form.speichernKnopf(), Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(ergebnis, QVariant(true));
    const auto k = DBservice::lies<LadeKlimaKonfig>(sammlungen::LadeKlimaKonfigDB);
    // Saving alone switches the climate programme on; the screen needs no separate choice for it.
    EXPECT_EQ(k.klimaProgramm, KlimaProgramm::Beginnen_am);
    // The picker shows the current time on opening, but that is only a proposal: without a turn
    // the stored time stays.
    EXPECT_EQ(k.klimaDatumZeit, alt) << "the picker was not turned";
    EXPECT_TRUE(k.wiederholungKlimaprogramm);
}

// Each programme kind set on the screen, then carried out by the minute
// cycle against the simulated car (50 %, plugged in, paused).
class ProgrammImAuto : public FensterMitAuto {
  protected:
    void SetUp() override {
        FensterMitAuto::SetUp();
        anmeldungDesAutos();
        // Without the automatic start the car waits for the programme.
        globals::config->ladestartImmerAktiv = false;
        szenario::Stumm stumm;
        // The records have to be in the store before the program starts on that directory in the
        // next step.
        szenario::speichere({"config", "ladeKlimaKonfig", "daciaAnmeldedaten"});
        lauf = szenario::starteProgramm(QStringLiteral("1.0.0"), dir.path());
    }
    void TearDown() override {
        // The program ends before the base class takes down what it runs on.
        lauf.reset();
        FensterMitAuto::TearDown();
    }
    // Minute cycles of the program's scheduler up to and including `bis`.
    void laufeBis(const QDateTime& bis) {
        szenario::Stumm stumm;
        // A negative result marks a run that failed, and the test reports it.
        EXPECT_GE(szenario::laufeBis(uhr(), *lauf, bis, [] { hintergrundAbwarten(); }), 0);
    }
    // Expected start of a ready-by programme. The remaining time to full is scaled to the limit
    // and the configured extra minutes are added: at 50 %, limit 80, 100 minutes remaining and 10
    // extra, 30 * 100 / 50 + 10 gives 70 minutes before `fertig`. The division drops fractions,
    // and the level must be below 100. Battery values are those stored at the time of the call.
    QDateTime berechneterStart(const QDateTime& fertig, int limit) {
        const auto b = DBservice::lies<BatteryStatus>(sammlungen::BatteryStatusDB);
        const int dauer =
            (limit - b.batteryLevel) * b.chargingRemainingTime / (100 - b.batteryLevel) +
            globals::config->deltaLadeMinuten;
        // The cycle works in whole minutes, so the computed moment is moved to one of them.
        return szenario::naechsteMinute(fertig.addSecs(-60 * dauer));
    }

    std::unique_ptr<Programmlauf> lauf;
};

struct Programmfall {
    const char* name;
    int knopf;                // programme button
    bool immerStarten;        // switch "always start charging" on
    int tag, stunde, minute;  // programme time; tag -1: none
    // Expected first resume: day, hour, minute; tag -1: none; stunde -1: the
    // computed start of the ready-by programme.
    int beginnTag, beginnStunde, beginnMinute;
};

class ProgrammartImAuto : public ProgrammImAuto,
                          public testing::WithParamInterface<Programmfall> {};

// Sets the programme on the screen, saves it by leaving, then runs the cycle in two steps: up to
// the minute before the expected start, where no command may exist, and through that minute.
TEST_P(ProgrammartImAuto, VomBildschirmBisZumBefehl) {
    const Programmfall& f = GetParam();
    FormLadeprogramm form;
    form.show();
    QTest::mouseClick(form.programmAuswahl()->knopf(f.knopf), Qt::LeftButton);
    if (f.immerStarten) {
        // SetUp turned the automatic start off, so one click turns it on.
        form.schalter(0)->click();
    }
    // An invalid time stands for "no time given" and leaves the picker alone.
    const QDateTime zeit = f.tag >= 0 ? um(f.tag, f.stunde, f.minute) : QDateTime();
    if (zeit.isValid()) {
        form.datumZeit()->setDateTime(zeit);
    }
    warte(form.verlassen());
    hintergrundAbwarten();

    QDateTime erwartet;
    if (f.beginnTag >= 0) {
        erwartet = f.beginnStunde >= 0 ? um(f.beginnTag, f.beginnStunde, f.beginnMinute)
                                       : berechneterStart(zeit, globals::config->ladebegrenzung);
    }
    // Where no start is expected the run still needs an end; 16:00 on the first day serves as
    // that.
    const QDateTime ende = erwartet.isValid() ? erwartet : um(0, 16);
    laufeBis(ende.addSecs(-60));
    EXPECT_TRUE(ladebefehle().empty()) << "nothing before the expected minute";
    laufeBis(ende);
    const auto befehle = ladebefehle();
    if (!erwartet.isValid()) {
        EXPECT_TRUE(befehle.empty());
        return;
    }
    ASSERT_FALSE(befehle.empty());
    // Only the first command is judged: it must be a start and come in exactly the expected
    // minute. Later commands are left open.
    EXPECT_TRUE(befehle[0].second);
    EXPECT_EQ(befehle[0].first, erwartet);
}

// BeendenXAm starts at 12:01 although its time is 7:00 on the next day, since the car at 50 % is
// below the percentage to be reached first; BeendenAm waits for the computed start. The names
// become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Programmarten, ProgrammartImAuto,
    testing::Values(Programmfall{"KeinProgrammImmerStarten", 0, true, -1, 0, 0, 0, 12, 1},
                    Programmfall{"KeinProgramm", 0, false, -1, 0, 0, -1, 0, 0},
                    Programmfall{"LadenAb", 1, false, 0, 13, 30, 0, 13, 30},
                    Programmfall{"BeendenAm", 2, false, 1, 7, 0, 1, -1, 0},
                    Programmfall{"BeendenXAm", 3, false, 1, 7, 0, 0, 12, 1}),
    [](const testing::TestParamInfo<Programmfall>& i) { return std::string(i.param.name); });

TEST_F(ProgrammImAuto, SofortLadenStartetSpaetestensImNaechstenLauf) {
    // Runs well past the first cycles, so a start that came without the button would show up in
    // the count below.
    laufeBis(um(0, 12, 20));
    CardLadenProgrammieren karte([] {});
    karte.show();
    {
        szenario::Stumm stumm;
        QTest::mouseClick(karte.sofortLadenKnopf(), Qt::LeftButton);
        // The request runs on after the click, so the test waits until its message appears.
        bisDass([] { return !meldung().second.isEmpty(); });
    }
    EXPECT_EQ(meldung().second, "Charge Start Sent");
    meldungSchliessen();
    // The programme "start at now" is taken by the next cycle at the latest.
    laufeBis(um(0, 12, 21));
    const auto befehle = ladebefehle();
    // Exactly one start: the button and the next cycle must not both send it.
    ASSERT_EQ(befehle.size(), 1u);
    EXPECT_TRUE(befehle[0].second);
    // The command may go out with the click or in the following cycle, so an upper bound is
    // checked instead of an exact time.
    EXPECT_LE(befehle[0].first, um(0, 12, 21));
}
}  // namespace
