/*
 * Opens the log, help and donation screens, and the home menu that leads to them, and checks what
 * a user would see and trigger. The shared fixture swaps the address opener for a recorder, so a
 * click that would start a browser only adds to a list, and a flag decides whether that opening
 * counts as successful. Log tests put lines into the global registry first and then build the
 * screen, because the screen shows the log of the moment it was opened. The last test walks the
 * real home menu and comes back with the title bar's button after each screen.
 */
#include <kelvaro_build.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QUrlQuery>
#include <map>
#include <memory>

#include "kit/navigator.h"
#include "kit/titelleiste.h"
#include "kit/urloeffner.h"
#include "oberflaeche.h"
#include "screens/form_config.h"
#include "screens/form_fahrttabelle.h"
#include "screens/form_hilfe.h"
#include "screens/form_infos.h"
#include "screens/form_paypal.h"
#include "screens/logmodell.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "store/ladedaten.h"

// Must stay in the global namespace: GoogleTest finds it by the argument's type, and that lookup
// searches QString's own namespace, not the unnamed one below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Records the addresses instead of starting a browser.
class MenueBildschirmTest : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        // The address is recorded before the result is returned, so a refused opening still counts
        // in the list.
        urlOeffner::setzen([this](const QUrl& url) {
            geoeffnet.append(url);
            return oeffnenGelingt;
        });
    }
    void TearDown() override {
        // An empty opener replaces the lambda, whose captured `this` would dangle once the fixture
        // is destroyed.
        urlOeffner::setzen({});
        OberflaechenTest::TearDown();
    }
    template <class F>
    static std::unique_ptr<F> oeffne() {
        // The caller owns the form; it is shown at once because the tests send real clicks and
        // check visibility.
        auto form = std::make_unique<F>();
        form->resize(480, 900);
        form->show();
        return form;
    }
    // Replaces the whole log in the registry, so call it before the screen is built; 0 gives an
    // empty log.
    static void logMit(int zeilen) {
        QStringList l;
        for (int i = 0; i < zeilen; ++i) {
            // The second number is the index modulo 60, padded to two digits: index 75 becomes
            // "10.03 15 Zeile 75".
            l.append(QStringLiteral("10.03 %1 Zeile %2").arg(i % 60, 2, 10, QChar('0')).arg(i));
        }
        globals::logging->verbindungen = l;
    }
    static QString zwischenablage() { return QApplication::clipboard()->text(); }

    QList<QUrl> geoeffnet;
    // Set to false within a test to play a failing opener; each test starts again with true, as it
    // gets a fresh fixture.
    bool oeffnenGelingt = true;
};

// ----- connection log --------------------------------------------------------

TEST_F(MenueBildschirmTest, LogNeuesteZuerstUndZeilenzahl) {
    logMit(120);
    auto form = oeffne<FormInfos>();
    EXPECT_EQ(form->findChild<Titelleiste*>()->titel(), "Log der Verbindungen");
    EXPECT_EQ(form->zeilenAnzahl(), 120);
    EXPECT_EQ(form->anzahlFeld()->text(), "120");
    // The field takes as many digits as the line count has: 120 lines give three.
    EXPECT_EQ(form->anzahlFeld()->maxLength(), 3);
    EXPECT_EQ(form->liste()->model()->rowCount(), 120);
    // Row 0 is the first entry of the registry's list, so the list is expected to hold the newest
    // line first and the model keeps its order.
    EXPECT_EQ(form->liste()->model()->index(0, 0).data().toString(), "10.03 00 Zeile 0");
    EXPECT_EQ(form->clipboardKnopf()->text(), "Clipboard");
    EXPECT_EQ(form->deleteKnopf()->text(), "Delete");
}

TEST_F(MenueBildschirmTest, LogKopierenPruefteDieZeilenzahl) {
    struct Fall {
        const char* sprache;
        const char* tippen;
        const char* titel;  // empty: no alert, the clipboard gets `ablage`
        const char* nachricht;
        // "vorher" here means a refused copy left the clipboard alone, and nullptr stands for the
        // whole log joined by line breaks.
        const char* ablage;
    };
    const Fall faelle[] = {
        {"de", "150", "Zeilen-Fehler", "Zeilenanzahl <=120", "vorher"},
        {"en", "121", "Line Error", "Number of Lines <=120", "vorher"},
        {"en", "0", "", "", ""},
        {"en", "3", "", "", "10.03 00 Zeile 0\n10.03 01 Zeile 1\n10.03 02 Zeile 2"},
        {"en", "120", "", "", nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.sprache) + " " + f.tippen);
        sprache(QString::fromLatin1(f.sprache));
        logMit(120);
        // A known text beforehand tells a refused copy from a real one; in the case "0" it must
        // even be replaced by empty text.
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
        auto form = oeffne<FormInfos>();
        form->anzahlFeld()->setFocus();
        // Without the selection the field would still hold "120", already at its maximum length,
        // and the typed digits would be rejected.
        form->anzahlFeld()->selectAll();
        QTest::keyClicks(form->anzahlFeld(), QString::fromLatin1(f.tippen));
        EXPECT_EQ(form->zeilenAnzahl(), QString::fromLatin1(f.tippen).toInt());
        QTest::mouseClick(form->clipboardKnopf(), Qt::LeftButton);
        QDialog* alarm = offenerDialog(QStringLiteral("alertDialog"));
        if (*f.titel != '\0') {
            ASSERT_NE(alarm, nullptr);
            EXPECT_EQ(alarm->findChild<QLabel*>("titel")->text(), QString::fromUtf8(f.titel));
            EXPECT_EQ(alarm->findChild<QLabel*>("nachricht")->text(),
                      QString::fromUtf8(f.nachricht));
            // Closed here so that the next case does not find this alert when it looks for one of
            // its own.
            alarm->close();
        } else {
            EXPECT_EQ(alarm, nullptr);
        }
        if (f.ablage != nullptr) {
            EXPECT_EQ(zwischenablage(), QString::fromUtf8(f.ablage));
        } else {
            EXPECT_EQ(zwischenablage(), globals::logging->verbindungen.join('\n'));
        }
        hintergrundAbwarten();
    }
}

TEST_F(MenueBildschirmTest, LogZeilenfeldNurZiffernSovieleWieDieZeilenzahlHat) {
    logMit(9);
    auto form = oeffne<FormInfos>();
    QLineEdit* feld = form->anzahlFeld();
    feld->setFocus();
    feld->selectAll();
    // Nine lines allow one digit: "x" is no digit, "1" fits and "2" exceeds the length, so "1"
    // remains.
    QTest::keyClicks(feld, QStringLiteral("x12"));
    EXPECT_EQ(feld->text(), "1");
    // The count follows the typing directly, with no confirming key.
    EXPECT_EQ(form->zeilenAnzahl(), 1);
    // An emptied field leaves the count as it was.
    QTest::keyClick(feld, Qt::Key_Backspace);
    EXPECT_EQ(feld->text(), "");
    EXPECT_EQ(form->zeilenAnzahl(), 1);
}

TEST_F(MenueBildschirmTest, LogLoeschenSchreibtDieMarkeUndSpeichert) {
    // An empty, a one-line and a long log must all end as the same single marker line.
    for (const int zeilen : {0, 1, 3000}) {
        SCOPED_TRACE(zeilen);
        logMit(zeilen);
        auto form = oeffne<FormInfos>();
        QTest::mouseClick(form->deleteKnopf(), Qt::LeftButton);
        // Deleting takes effect on the click; no question comes first.
        EXPECT_EQ(offenerDialog(QStringLiteral("confirmationDialog")), nullptr);
        EXPECT_EQ(globals::logging->verbindungen, QStringList{"10.03 12:00 Log gelöscht"});
        EXPECT_EQ(form->liste()->model()->rowCount(), 1);
        hintergrundAbwarten();
        // Dropping the registry's copy forces the next load to take the log from the store, which
        // proves the marker was saved and not just held in memory.
        globals::logging.reset();
        warte(ladeDaten(Schluessel::logging));
        EXPECT_EQ(globals::logging->verbindungen, QStringList{"10.03 12:00 Log gelöscht"});
    }
}

TEST_F(MenueBildschirmTest, LogListeLiestNurZeilenDieSieHat) {
    logMit(3000);
    auto form = oeffne<FormInfos>();
    // The minute cycle loads a shorter log into the registry meanwhile.
    globals::logging.set(Logging{{QStringLiteral("10.03 12:01 neu")}});
    const QAbstractItemModel* m = form->liste()->model();
    // Fatal on failure, because the next check reads row 2999; the model still has its 3000 rows
    // although the registry now holds one line.
    ASSERT_EQ(m->rowCount(), 3000);
    EXPECT_EQ(m->index(2999, 0).data().toString(), "10.03 59 Zeile 2999");
    // Scrolling makes the view ask for the last rows, which would lie outside the one-line
    // registry log if the model read from there.
    form->liste()->scrollToBottom();
    QTest::qWait(0);
    // Copying reads the registry's log of the moment: 3000 lines are too many now.
    QTest::mouseClick(form->clipboardKnopf(), Qt::LeftButton);
    QDialog* alarm = offenerDialog(QStringLiteral("alertDialog"));
    ASSERT_NE(alarm, nullptr);
    // The field still says 3000, but the limit in the message is the registry's current count.
    EXPECT_EQ(alarm->findChild<QLabel*>("nachricht")->text(), "Number of Lines <=1");
    // A line with a line break stays one row; its text stays exact.
    globals::logging->verbindungen = {QStringLiteral("10.03 12:02 a\nb")};
    // The model takes new lines only when they are handed in like this; changing the registry
    // alone left it as it was.
    form->modell()->setzeZeilen(globals::logging->verbindungen);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("10.03 12:02 a \u21b5 b"));
    // The tooltip is HTML, so it is rendered back to plain text; comparing the markup itself would
    // tie the test to how the break is encoded.
    QTextDocument tooltip;
    tooltip.setHtml(m->index(0, 0).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(tooltip.toPlainText(), "10.03 12:02 a\nb");
}

// ----- help and donation -----------------------------------------------------

TEST_F(MenueBildschirmTest, HilfeZeigtDieSeiteUndOeffnetDieBasisadresse) {
    auto form = oeffne<FormHilfe>();
    const QString basis = FormHilfe::basisAdresse().toString();
    EXPECT_TRUE(basis.startsWith("https://"));
    // The page path is appended directly, so the base has to bring its own slash.
    EXPECT_TRUE(basis.endsWith('/'));
    EXPECT_EQ(form->adresse()->text(), basis + "index.php?cat=App&page=Anleitung");
    EXPECT_EQ(form->findChild<Titelleiste*>()->titel(), "Link zur Hilfe");
    EXPECT_EQ(form->oeffnenKnopf()->text(), "Link öffnen");
    QTest::mouseClick(form->oeffnenKnopf(), Qt::LeftButton);
    // The label shows the full page address, yet the button opens only the base.
    EXPECT_EQ(geoeffnet, QList<QUrl>{QUrl(basis)});

    // A failing opener changes nothing the user sees.
    oeffnenGelingt = false;
    // The opener's failure comes back as the return value, and the attempt is still recorded,
    // hence two entries below.
    EXPECT_FALSE(form->oeffnen());
    EXPECT_EQ(geoeffnet.size(), 2);
    EXPECT_EQ(offenerDialog(QStringLiteral("alertDialog")), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->geschlossenWorden());
}

TEST_F(MenueBildschirmTest, SpendeKopiertDieProduktzeileUndOeffnetDieSpendenseite) {
    sprache(QStringLiteral("de"));
    auto form = oeffne<FormPayPal>();
    EXPECT_EQ(form->findChild<Titelleiste*>()->titel(), "Cappuccino Unterstützung");
    // Texts are collected first and then looked up, so the order and nesting of the labels may
    // change freely.
    QStringList texte;
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        texte.append(l->text());
    }
    for (const char* t : {"Danke für den Cappuccino", "Der Button kopiert die Information",
                          "kelvaro Linux", "Bitte als Kommentar bei PayPal einfügen",
                          "Euern Usernamen", "Damit ich weiss,", "woher der Cappuccino kommt :)"}) {
        EXPECT_TRUE(texte.contains(QString::fromUtf8(t))) << t;
    }
    EXPECT_EQ(form->kopierenKnopf()->text(), "In Zwischenablage");
    EXPECT_EQ(form->spendenKnopf()->text(), "Donate with Paypal");

    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QTest::mouseClick(form->kopierenKnopf(), Qt::LeftButton);
    EXPECT_EQ(zwischenablage(), "kelvaro Linux");
    // Copying and donating are separate steps: the copy button must not open a page.
    EXPECT_TRUE(geoeffnet.isEmpty());

    QTest::mouseClick(form->spendenKnopf(), Qt::LeftButton);
    ASSERT_EQ(geoeffnet.size(), 1);
    const QUrl url = geoeffnet.first();
    // Address and button id are joined without a separator, so the configured address must end
    // exactly where the id's value begins; the query check below confirms that.
    EXPECT_EQ(url.toString(), QString::fromUtf8(kelvaro::build::donateUrl) +
                                  QString::fromUtf8(kelvaro::build::donateButtonId));
    EXPECT_TRUE(url.path().endsWith("/donate"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue("hosted_button_id"),
              QString::fromUtf8(kelvaro::build::donateButtonId));
}

// ----- the home menu ---------------------------------------------------------

TEST_F(MenueBildschirmTest, JederMenueeintragOeffnetSeinenBildschirmUndKehrtHeim) {
    globals::config->sprache = QStringLiteral("en");
    logMit(50);
    MyApp app;
    app.fenster()->show();
    // Keys are the data values of the menu actions, not their visible texts. An entry missing here
    // is still opened and closed, only its class goes unchecked.
    const std::map<QString, const char*> bildschirme = {
        {"Konfiguration", "FormConfig"},   {"Log", "FormInfos"},   {"Cappuccino", "FormPayPal"},
        {"Statistik", "FormFahrtTabelle"}, {"Hilfe", "FormHilfe"},
    };
    // Compared with the map's size at the end, since the loop alone would also pass with a menu
    // that lacks an entry.
    int geprueft = 0;
    for (QAction* eintrag : app.home()->menue()->actions()) {
        const QString wert = eintrag->data().toString();
        if (wert == "language") {
            continue;
        }
        SCOPED_TRACE(wert.toStdString());
        eintrag->trigger();
        Bildschirm* oben = app.navigator()->oben();
        ASSERT_NE(oben, nullptr);
        EXPECT_EQ(app.navigator()->currentWidget(), oben);
        EXPECT_TRUE(oben->isVisible());
        if (const auto it = bildschirme.find(wert); it != bildschirme.end()) {
            EXPECT_STREQ(oben->metaObject()->className(), it->second);
            ++geprueft;
        }
        auto* leiste = oben->findChild<Titelleiste*>();
        ASSERT_NE(leiste, nullptr);
        ASSERT_NE(leiste->zurueckKnopf(), nullptr);
        QTest::mouseClick(leiste->zurueckKnopf(), Qt::LeftButton);
        hintergrundAbwarten();
        // With no screen on top the navigator reports null and shows the home page, so the next
        // entry starts from the same state.
        EXPECT_EQ(app.navigator()->oben(), nullptr);
        EXPECT_EQ(app.navigator()->currentWidget(), app.home());
    }
    EXPECT_EQ(geprueft, int(bildschirme.size()));
}

}  // namespace
