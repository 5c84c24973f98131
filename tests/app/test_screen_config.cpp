/*
 * Drives the settings screen with simulated clicks and keys and checks the result on three levels:
 * the widget, the registry globals::config and the record loaded back from the store. The form
 * works on its own copy of the settings, taken at opening, so a test must fill the registry first,
 * and edits to the record reach registry and store only on leaving. Notification and autostart
 * switches stand apart: they act at the tap, on local settings and on a desktop entry file. The
 * fixture points HOME and XDG_CONFIG_HOME into the test folder so that this entry file lands
 * there.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "kit/autostart.h"
#include "kit/lokaleeinstellungen.h"
#include "kit/schiebeschalter.h"
#include "kit/titelleiste.h"
#include "oberflaeche.h"
#include "screens/form_config.h"
#include "store/ladedaten.h"

// Has to stay in the global namespace: gtest finds PrintTo through the namespace of its argument,
// and QString lives in the global one. Inside the anonymous namespace below it would not be found,
// and failures would not show the text in quotes.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class EinstellungenTest : public OberflaechenTest {
  protected:
    // The autostart folder stays inside the test, like the settings.
    void SetUp() override {
        OberflaechenTest::SetUp();
        altHome_ = qgetenv("HOME");
        altXdg_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("xdg").toUtf8());
    }
    void TearDown() override {
        // The base tears down while both variables still point into the test folder; the values
        // saved in SetUp return only after that.
        OberflaechenTest::TearDown();
        qputenv("HOME", altHome_);
        qputenv("XDG_CONFIG_HOME", altXdg_);
    }
    QByteArray altHome_, altXdg_;

    // Takes the settings from globals::config as they are now, so a test has to change the
    // registry before this call. The caller owns the form.
    std::unique_ptr<FormConfig> oeffne() {
        auto form = std::make_unique<FormConfig>();
        form->resize(480, 900);
        form->show();
        return form;
    }
    // Leaves by the title bar's back button, as a user does.
    void verlasse(FormConfig& form) {
        QTest::mouseClick(form.findChild<Titelleiste*>()->zurueckKnopf(), Qt::LeftButton);
        // Leaving also saves. Waiting for the background work here lets a test read the record
        // straight after this call.
        hintergrundAbwarten();
    }
    // Empties the registry before loading, so the returned values can only come from the store and
    // not from what the form left in memory. As a side effect globals::config now holds the loaded
    // record; check the registry before calling this.
    static Config gespeichert() {
        globals::config.reset();
        ::warte(ladeDaten(Schluessel::config));
        return *globals::config;
    }
};

// What happens to the field's old text: Ersetzen selects it so that the first key overwrites it,
// Anhaengen types behind it, Leeren selects it and presses Backspace, in which case the row's
// tippen goes unused.
enum class Art { Ersetzen, Anhaengen, Leeren };

struct Fall {
    const char* feld;
    Art art;
    const char* tippen;
    // The text left in the field, which may differ from the saved value: a field can show "abc"
    // while the setting keeps its last readable number.
    const char* feldDanach;
    double (*wert)(const Config&);  // read after leaving, from the saved record
    double erwartet;
};

// Three rules meet in this table. Unwanted characters are dropped while typing ("4a5" gives "45"),
// text beyond the field's length is refused ("1234" gives "123"), and text that reads as no number
// leaves the setting at the last value that did. An emptied deltaLadeMinuten therefore saves 60,
// the default it had at opening.
TEST_F(EinstellungenTest, EintraegeFilterLaengenUndLetzterLesbarerWert) {
    // The zyklus field filters nothing, so its text and its value can part. For
    // durchschnittsVerbrauch a second point is refused, which keeps "14.5" when "." is appended;
    // "." alone is no number and leaves 14.5, while "16." already reads as 16. The row appending
    // "0" to loglaenge meets a field that is full with the four digits of 3000.
    const Fall faelle[] = {
        {"deltaLadeMinuten", Art::Ersetzen, "1234", "123",
         [](const Config& c) { return double(c.deltaLadeMinuten); }, 123},
        {"deltaLadeMinuten", Art::Ersetzen, "4a5", "45",
         [](const Config& c) { return double(c.deltaLadeMinuten); }, 45},
        {"deltaLadeMinuten", Art::Leeren, "", "",
         [](const Config& c) { return double(c.deltaLadeMinuten); }, 60},
        {"durchschnittsVerbrauch", Art::Anhaengen, ".", "14.5",
         [](const Config& c) { return c.durchschnittsVerbrauch; }, 14.5},
        {"durchschnittsVerbrauch", Art::Ersetzen, "17.25", "17.25",
         [](const Config& c) { return c.durchschnittsVerbrauch; }, 17.25},
        {"durchschnittsVerbrauch", Art::Ersetzen, "9x1", "91",
         [](const Config& c) { return c.durchschnittsVerbrauch; }, 91},
        {"durchschnittsVerbrauch", Art::Ersetzen, ".", ".",
         [](const Config& c) { return c.durchschnittsVerbrauch; }, 14.5},
        {"durchschnittsVerbrauch", Art::Ersetzen, "16.", "16.",
         [](const Config& c) { return c.durchschnittsVerbrauch; }, 16},
        {"zyklus", Art::Leeren, "", "", [](const Config& c) { return double(c.zyklus); }, 10},
        {"zyklus", Art::Ersetzen, "abc", "abc", [](const Config& c) { return double(c.zyklus); },
         10},
        {"zyklus", Art::Ersetzen, "12345678", "12345678",
         [](const Config& c) { return double(c.zyklus); }, 12345678},
        // Typed one digit after another: the tenth digit no longer reads as a number.
        {"zyklus", Art::Ersetzen, "99999999999", "99999999999",
         [](const Config& c) { return double(c.zyklus); }, 999999999},
        {"sekundenRefreshScreen", Art::Ersetzen, "9999", "999",
         [](const Config& c) { return double(c.sekundenRefreshScreen); }, 999},
        {"sekundenBefehl", Art::Ersetzen, "123", "12",
         [](const Config& c) { return double(c.sekundenBefehl); }, 12},
        {"neustartMinuten", Art::Ersetzen, "1000", "100",
         [](const Config& c) { return double(c.neustartMinuten); }, 100},
        {"loglaenge", Art::Ersetzen, "12345", "1234",
         [](const Config& c) { return double(c.loglaenge); }, 1234},
        {"loglaenge", Art::Anhaengen, "0", "3000",
         [](const Config& c) { return double(c.loglaenge); }, 3000},
        {"statistikEintraege", Art::Ersetzen, "99999", "9999",
         [](const Config& c) { return double(c.statistikEintraege); }, 9999},
        {"statistikEintraege", Art::Ersetzen, "-5", "5",
         [](const Config& c) { return double(c.statistikEintraege); }, 5},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.feld) + " <- " + f.tippen);
        // Each row starts from the defaults. Without this the value saved by the row before would
        // be the one that unreadable input falls back to, and the expected 60, 14.5 and 10 would
        // no longer hold.
        globals::config.set(Config::create());
        auto form = oeffne();
        QLineEdit* feld = form->feld(QString::fromLatin1(f.feld));
        ASSERT_NE(feld, nullptr);
        feld->setFocus();
        if (f.art == Art::Anhaengen) {
            feld->end(false);
        } else {
            feld->selectAll();
        }
        if (f.art == Art::Leeren) {
            QTest::keyClick(feld, Qt::Key_Backspace);
        } else {
            // Sends one key event per character, so the form sees each intermediate text. That is
            // why eleven nines end at 999999999: the tenth would exceed the largest 32-bit int,
            // 2147483647, and the nine-digit value stays.
            QTest::keyClicks(feld, QString::fromLatin1(f.tippen));
        }
        EXPECT_EQ(feld->text(), QString::fromLatin1(f.feldDanach));
        verlasse(*form);
        EXPECT_TRUE(form->geschlossenWorden());
        // Registry first, store second, because gespeichert() replaces the registry. Exact
        // comparison of doubles works here since the expected figures, such as 14.5 and 17.25,
        // have an exact binary form.
        EXPECT_EQ(f.wert(*globals::config), f.erwartet);
        EXPECT_EQ(f.wert(gespeichert()), f.erwartet);
    }
}

TEST_F(EinstellungenTest, FelderZeigenDieWerteBeimOeffnen) {
    // A reference into the registry, so these assignments are what the form finds when it opens. A
    // whole number is shown without decimals: 15.0 appears as "15". loglaenge is left alone and
    // shows its default.
    Config& c = *globals::config;
    c.durchschnittsVerbrauch = 15.0;
    c.zyklus = 7;
    c.sekundenRefreshScreen = 45;
    c.logGenau = false;
    c.immerKlimaVorLaden = true;
    auto form = oeffne();
    EXPECT_EQ(form->feld("durchschnittsVerbrauch")->text(), "15");
    EXPECT_EQ(form->feld("zyklus")->text(), "7");
    EXPECT_EQ(form->feld("sekundenRefreshScreen")->text(), "45");
    EXPECT_EQ(form->feld("loglaenge")->text(), "3000");
    EXPECT_FALSE(form->schalter("logGenau")->isChecked());
    EXPECT_TRUE(form->schalter("immerKlimaVorLaden")->isChecked());
    EXPECT_EQ(form->findChild<Titelleiste*>()->titel(), "Configuration");
}

TEST_F(EinstellungenTest, SchalterKippenBeiJedemTippen) {
    auto form = oeffne();
    Schiebeschalter* log = form->schalter("logGenau");
    Schiebeschalter* klima = form->schalter("immerKlimaVorLaden");
    QTest::mouseClick(log, Qt::LeftButton);
    QTest::mouseClick(klima, Qt::LeftButton);
    QTest::mouseClick(klima, Qt::LeftButton);
    // The third toggle comes from the keyboard, so tapping and the space bar must do the same. Two
    // clicks cancel out and the space bar then leaves immerKlimaVorLaden on, while the single
    // click turned logGenau off.
    klima->setFocus();
    QTest::keyClick(klima, Qt::Key_Space);
    EXPECT_FALSE(form->kopie().logGenau);
    EXPECT_TRUE(form->kopie().immerKlimaVorLaden);
    // The registry keeps its values until the screen is left.
    EXPECT_TRUE(globals::config->logGenau);
    verlasse(*form);
    const Config c = gespeichert();
    EXPECT_FALSE(c.logGenau);
    EXPECT_TRUE(c.immerKlimaVorLaden);
}

// The form's copy wins over whatever entered the registry while the screen was open: 7 at opening,
// 99 in the meantime, 7 after leaving. The language is checked too, because the copy is written
// back as a whole record and not field by field.
TEST_F(EinstellungenTest, VerlassenOhneAenderungSpeichertDieWerteDesOeffnens) {
    globals::config->zyklus = 7;
    globals::config->sprache = QStringLiteral("fr");
    auto form = oeffne();
    // Meanwhile the minute cycle loads other settings into the registry.
    Config anders = Config::create();
    anders.zyklus = 99;
    globals::config.set(anders);
    // The navigator's Escape comes here too.
    form->zurueck();
    hintergrundAbwarten();
    EXPECT_EQ(globals::config->zyklus, 7);
    const Config c = gespeichert();
    EXPECT_EQ(c.zyklus, 7);
    EXPECT_EQ(c.sprache, "fr");
    // A second back changes nothing more.
    globals::config->zyklus = 3;
    // The form has already been left, so this call must not write its copy again; otherwise the 3
    // just set would turn back into 7.
    form->zurueck();
    hintergrundAbwarten();
    EXPECT_EQ(globals::config->zyklus, 3);
}

TEST_F(EinstellungenTest, DeutscheTexte) {
    // The language has to be chosen before the form is built, so that its title and labels come up
    // in German. The accessible names carry the label texts.
    sprache(QStringLiteral("de"));
    auto form = oeffne();
    EXPECT_EQ(form->findChild<Titelleiste*>()->titel(), "Konfiguration");
    EXPECT_EQ(form->feld("deltaLadeMinuten")->accessibleName(), "Delta-Minuten beim Laden");
    EXPECT_EQ(form->feld("statistikEintraege")->accessibleName(), "Statistikeinträge");
}

TEST_F(EinstellungenTest, MeldungsschalterGeltenNurFuerDieseInstallation) {
    // The state each switch must show at opening. Two local settings are prepared before that: the
    // programme start message is switched off, hence the one false, and the cloud message gets an
    // unreadable value, which has to come out as its default, true.
    const std::pair<LokalerSchluessel, bool> vorher[] = {
        {LokalerSchluessel::meldungLadegrenze, true},
        {LokalerSchluessel::meldungProgrammLadestart, false},
        {LokalerSchluessel::meldungBefehlAufgegeben, true},
        {LokalerSchluessel::meldungCloudUnerreichbar, true},
        {LokalerSchluessel::meldungCloudErreichbar, true},
        {LokalerSchluessel::meldungSpeicher, true},
    };
    lokaleEinstellungen::setze(LokalerSchluessel::meldungProgrammLadestart, false);
    // A hand-edited value that is no truth value reads as the default.
    QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"))
        .setValue(lokaleEinstellungen::name(LokalerSchluessel::meldungCloudErreichbar), "kaputt");
    auto form = oeffne();
    // The setting's stored name is also the key of its switch on the form, so one loop can compare
    // the opening state, tap, and read the opposite value back from the local settings.
    for (const auto& [schluessel, an] : vorher) {
        Schiebeschalter* s = form->schalter(lokaleEinstellungen::name(schluessel));
        ASSERT_NE(s, nullptr) << lokaleEinstellungen::name(schluessel).toStdString();
        EXPECT_EQ(s->isChecked(), an);
        // Each tap takes effect at once, without leaving the screen.
        QTest::mouseClick(s, Qt::LeftButton);
        EXPECT_EQ(lokaleEinstellungen::wert(schluessel), !an);
    }
    EXPECT_EQ(form->schalter("meldungen/ladegrenzeErreicht")->accessibleName(),
              "Charge limit reached, charging stopped");
    verlasse(*form);
    EXPECT_TRUE(QFile::exists(dir.filePath("einstellungen/Kelvaro/Kelvaro.conf")));
    // The settings record, which a paired installation shares, knows nothing of them.
    const QString record = QString::fromStdString(gespeichert().toJson().dump());
    EXPECT_FALSE(record.contains("meldung", Qt::CaseInsensitive));
    EXPECT_FALSE(record.contains("autostart", Qt::CaseInsensitive));
}

// Follows the entry file through its life: absent, written by a tap, seen by a second form,
// removed by the next tap, and finally present but switched off from within.
TEST_F(EinstellungenTest, AutostartSchalterSchreibtUndEntferntDenEintrag) {
    const QString datei = dir.filePath("xdg/autostart/kelvaro-autostart.desktop");
    EXPECT_EQ(autostart::datei(), datei);
    auto form = oeffne();
    Schiebeschalter* s = form->schalter("autostart");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isChecked());

    QTest::mouseClick(s, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(datei));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    // Expects the path without quotes, which holds as long as the test program lies in a folder
    // whose name needs no quoting. The leading newline in these pieces ties each key to the start
    // of a line, so a longer key ending in the same letters cannot match.
    const QByteArray exec = "\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n";
    for (const QByteArray& zeile :
         {QByteArray("[Desktop Entry]\n"), QByteArray("\nType=Application\n"), exec,
          QByteArray("\nHidden=false\n"), QByteArray("\nX-GNOME-Autostart-enabled=true\n")}) {
        EXPECT_TRUE(inhalt.contains(zeile)) << zeile.toStdString();
    }
    const QString pruefer = QStandardPaths::findExecutable("desktop-file-validate");
    // The validator is an optional extra: where it is not installed the result is empty and the
    // test goes on without it.
    if (!pruefer.isEmpty()) {
        QProcess p;
        p.start(pruefer, {datei});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    // Its state is the file's existence.
    auto wieder = std::make_unique<FormConfig>();
    EXPECT_TRUE(wieder->schalter("autostart")->isChecked());
    // Taps the first form's switch, which is still on from before; wieder only served to show that
    // a new form reads the state from disk.
    QTest::mouseClick(s, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(datei));
    EXPECT_FALSE(autostart::an());

    // A desktop's own tool switches the entry off inside the file.
    for (const char* aus : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        // The folder exists since the first tap. Opening with WriteOnly truncates, so the second
        // round does not inherit the first round's line, and closing flushes the text before an()
        // reads it.
        QFile eigen(datei);
        ASSERT_TRUE(eigen.open(QIODevice::WriteOnly));
        eigen.write(QByteArray("[Desktop Entry]\nType=Application\nExec=kelvaro\n") + aus);
        eigen.close();
        EXPECT_FALSE(autostart::an()) << aus;
    }
}

// A path with a space or special characters goes into double quotes. Inside them $, ` and " get
// two backslashes, one for the quoting and one because the desktop entry format unescapes strings
// first, and % is doubled because a single one starts a field code. A path with a line break
// cannot be written in one Exec line, so it falls back to the bare name, as the empty path does.
TEST(Autostart, BefehlNenntDasProgrammMitVollemPfad) {
    const std::pair<QString, QString> faelle[] = {
        {"/usr/bin/kelvaro", "/usr/bin/kelvaro"},
        {"/opt/Mein Kelvaro/kelvaro", "\"/opt/Mein Kelvaro/kelvaro\""},
        {"/opt/a$b`c\"d/kelvaro", "\"/opt/a\\\\$b\\\\`c\\\\\"d/kelvaro\""},
        {"/opt/100%/kelvaro", "\"/opt/100%%/kelvaro\""},
        {"/opt/zwei\nzeilen/kelvaro", "kelvaro"},
        {"", "kelvaro"},
    };
    for (const auto& [pfad, erwartet] : faelle) {
        EXPECT_EQ(autostart::befehl(pfad), erwartet) << pfad.toStdString();
    }
}

TEST_F(EinstellungenTest, AutostartOrdnerNachXdgRegel) {
    // Only an absolute XDG_CONFIG_HOME counts. An empty and a relative value both lead to .config
    // under HOME, which the fixture has set to the test folder.
    const std::pair<const char*, QString> faelle[] = {
        {"/srv/konf", "/srv/konf/autostart/kelvaro-autostart.desktop"},
        {"", dir.filePath("home/.config/autostart/kelvaro-autostart.desktop")},
        {"relativ", dir.filePath("home/.config/autostart/kelvaro-autostart.desktop")},
    };
    for (const auto& [xdg, erwartet] : faelle) {
        qputenv("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(autostart::datei(), erwartet) << xdg;
    }
}

TEST_F(EinstellungenTest, AutostartFehlerWirdGemeldetUndDerSchalterBleibtAus) {
    // A plain file where the folder must go.
    QFile sperre(dir.filePath("xdg/autostart"));
    // The parent folder must exist before the blocking file can be created in it. With a plain
    // file named autostart in place, no folder of that name can be made and writing the entry has
    // to fail.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("xdg")));
    ASSERT_TRUE(sperre.open(QIODevice::WriteOnly));
    sperre.close();

    auto form = oeffne();
    Schiebeschalter* s = form->schalter("autostart");
    QTest::mouseClick(s, Qt::LeftButton);
    EXPECT_FALSE(s->isChecked());
    EXPECT_FALSE(autostart::an());
    QDialog* d = offenerDialog(QStringLiteral("alertDialog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("titel"))->text(), "Error");
    // Only the start of the message is compared; the reason behind the colon is left open.
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("nachricht"))
                    ->text()
                    .startsWith("Autostart entry not saved: "));
}

}  // namespace
