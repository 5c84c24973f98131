// What a desktop user expects of any window: shortcuts, the language marked,
// the place kept, the menu inside the window, an address to copy where no
// browser opens it, an About message, and Tab only over what is shown.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <tuple>

#include "kit/bildschirm.h"
#include "kit/lokaleeinstellungen.h"
#include "kit/navigator.h"
#include "kit/urloeffner.h"
#include "l10n/localization_extension.h"
#include "oberflaeche.h"
#include "shell/myapp.h"
#include "shell/myhomepage.h"
#include "store/dbservice.h"

// Stands in the global namespace, outside the unnamed one below, because googletest looks up
// PrintTo through the argument's type and QString lives there. Failed comparisons then show the
// text in quotes instead of googletest's generic form.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A bare screen to open where no screen is registered for a route.
class Probe : public Bildschirm {};

// Each test builds its application through baue() after SetUp has run. The language is English
// unless a test sets another, which it has to do before baue().
class GewohnheitenTest : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        globals::config->sprache = QStringLiteral("en");
    }
    void TearDown() override {
        // A test may have installed a function that captures its local variables by reference.
        // They are gone once the test body returns, so the function is taken out before anything
        // else is torn down.
        urlOeffner::setzePlattform({});
        OberflaechenTest::TearDown();
    }
    // The application object as start-up builds it, shown and active (a
    // shortcut acts in the active window only), with a desktop tray.
    static std::unique_ptr<MyApp> baue() {
        auto app = std::make_unique<MyApp>([] { return true; });
        app->fenster()->show();
        app->fenster()->activateWindow();
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer can't do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(app->fenster()));
        return app;
    }
    // The window's inner area in screen coordinates, without frame or title bar. An open menu is a
    // window of its own and reports its geometry in screen coordinates, so only this form can be
    // compared with it.
    static QRect flaeche(const QWidget* fenster) {
        return QRect(fenster->mapToGlobal(QPoint(0, 0)), fenster->size());
    }
    // Finds the entry by its data, not its text, so it works in whichever language the menu is
    // shown. Returns null if no entry carries that data.
    static QMenu* sprachMenue(const MyApp& app) {
        for (QAction* a : app.home()->menue()->actions()) {
            if (a->data().toString() == "language") {
                return a->menu();
            }
        }
        return nullptr;
    }
};

TEST_F(GewohnheitenTest, TastenkuerzelTunWasIhreKnoepfeTun) {
    auto app = baue();
    // Registered only if the route is still free, so an existing settings screen is the one that
    // gets tested.
    if (!app->navigator()->hatRoute(QStringLiteral("/FormConfig"))) {
        app->navigator()->registriere(QStringLiteral("/FormConfig"), [] { return new Probe; });
    }

    // F5: the refresh button's run, a query of the car.
    QTest::keyClick(app->fenster(), Qt::Key_F5);
    // The query runs in the background; the counter can be read only after it has finished.
    hintergrundAbwarten();
    EXPECT_EQ(autoSim->abfragen, 1);

    // Ctrl+,: the settings screen.
    QTest::keyClick(app->fenster(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_NE(app->navigator()->oben(), nullptr);
    // The screen has to open inside the main window, not as a window of its own.
    EXPECT_EQ(app->navigator()->oben()->window(), app->fenster());
    // Over another screen the home screen's keys do nothing.
    QTest::keyClick(app->fenster(), Qt::Key_F5);
    hintergrundAbwarten();
    // Still 1 from the first F5, and the navigator still holds two screens: the second key press
    // neither queried nor opened anything.
    EXPECT_EQ(autoSim->abfragen, 1);
    EXPECT_EQ(app->navigator()->count(), 2);

    // Ctrl+Q acts on every screen and ends the program past the tray: a
    // close that would have hidden the window to the tray now closes it.
    lokaleEinstellungen::setze(LokalerSchluessel::hintergrundHinweisGezeigt, true);
    // A close event starts out accepted, so finding it not accepted proves that the window refused
    // it. Sending it directly asks the window for its decision without going through close().
    QCloseEvent vorher;
    QCoreApplication::sendEvent(app->fenster(), &vorher);
    EXPECT_FALSE(vorher.isAccepted());
    // The refused close has hidden the window, and Ctrl+Q reaches it only when it is shown and
    // active again.
    app->fenster()->show();
    app->fenster()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->fenster()));
    QTest::keyClick(app->fenster(), Qt::Key_Q, Qt::ControlModifier);
    QCloseEvent nachher;
    QCoreApplication::sendEvent(app->fenster(), &nachher);
    EXPECT_TRUE(nachher.isAccepted());
}

TEST_F(GewohnheitenTest, DieSpracheDesLaufsIstImMenueMarkiert) {
    // Requested language, then the one that must be marked: "mo" marks "ro", and "it" falls back
    // to "en".
    const std::pair<const char*, const char*> faelle[] = {
        {"de", "de"}, {"en", "en"}, {"mo", "ro"}, {"it", "en"}};
    for (const auto& [angefragt, gezeigt] : faelle) {
        SCOPED_TRACE(angefragt);
        globals::config->sprache = QString::fromLatin1(angefragt);
        auto app = baue();
        QMenu* sprachen = sprachMenue(*app);
        ASSERT_NE(sprachen, nullptr);
        // All marked entries are collected, so the comparison with a list of one fails both when
        // none is marked and when two are.
        QStringList markiert;
        for (const QAction* a : sprachen->actions()) {
            EXPECT_TRUE(a->isCheckable());
            ASSERT_NE(a->actionGroup(), nullptr);
            EXPECT_TRUE(a->actionGroup()->isExclusive());
            if (a->isChecked()) {
                markiert.append(a->data().toString());
            }
        }
        EXPECT_EQ(markiert, QStringList{QString::fromLatin1(gezeigt)});
    }
}

TEST_F(GewohnheitenTest, GroesseUndPlatzBleibenFuerDenNaechstenStart) {
    const QRect schirm = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured from the corner of the usable area, which need not begin at 0,0, for instance
    // beside a panel.
    const QRect platz(schirm.left() + 30, schirm.top() + 40, 420, 500);
    {
        // The block's end destroys the application, and by then the place must have been stored.
        // Only then may the next one be built, which has to read it back.
        auto app = baue();
        app->fenster()->setGeometry(platz);
    }
    {
        auto app = baue();
        EXPECT_EQ(app->fenster()->geometry(), platz);
    }
    // Kept in this installation's settings, not in the records a paired
    // machine shares.
    EXPECT_TRUE(QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"))
                    .value(QStringLiteral("fenster/platz"))
                    .isValid());

    // A place on a screen that is gone: the size stays, the place does not.
    QSettings(QStringLiteral("Kelvaro"), QStringLiteral("Kelvaro"))
        .setValue(QStringLiteral("fenster/platz"),
                  QRect(schirm.right() + 2000, schirm.bottom() + 2000, 430, 490));
    auto app = baue();
    EXPECT_EQ(app->fenster()->size(), QSize(430, 490));
    // Touching the screen is enough here; the window need not lie on it completely.
    EXPECT_TRUE(schirm.intersects(app->fenster()->geometry()));
}

TEST_F(GewohnheitenTest, OhneBrowserBleibtDieAdresseZumKopieren) {
    auto app = baue();
    const QUrl adresse(QStringLiteral("https://example.org/hilfe?seite=1"));
    QList<QUrl> gefragt;
    bool gelingt = true;
    // Both variables are captured by reference, so changing gelingt later changes the answer
    // without installing the function again.
    urlOeffner::setzePlattform([&](const QUrl& u) {
        gefragt.append(u);
        return gelingt;
    });

    EXPECT_TRUE(urlOeffner::oeffnen(adresse));
    EXPECT_EQ(offenerDialog(QStringLiteral("adresseDialog")), nullptr);

    gelingt = false;
    EXPECT_FALSE(urlOeffner::oeffnen(adresse));
    // The platform was asked both times, with the address unchanged including its query part.
    EXPECT_EQ(gefragt, (QList<QUrl>{adresse, adresse}));
    QDialog* dialog = offenerDialog(QStringLiteral("adresseDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), app->fenster());
    EXPECT_EQ(dialog->findChild<QLabel*>("nachricht")->text(),
              "No browser could open the address. Copy it from here:");
    auto* feld = dialog->findChild<QLineEdit*>("adresse");
    ASSERT_NE(feld, nullptr);
    EXPECT_TRUE(feld->isReadOnly());
    // The whole address is selected from the start, so a plain copy shortcut takes all of it.
    EXPECT_EQ(feld->selectedText(), adresse.toString());
    // Another text goes in first, so that finding the address afterwards proves the button copied
    // it.
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("kopieren"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), adresse.toString());
    QPushButton* ok = nullptr;
    for (QPushButton* knopf : dialog->findChildren<QPushButton*>()) {
        // Keeps the button found so far unless this one is the default; ok stays null if there is
        // none.
        ok = knopf->isDefault() ? knopf : ok;
    }
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "ok");
    QTest::mouseClick(ok, Qt::LeftButton);
    hintergrundAbwarten();
    EXPECT_EQ(offenerDialog(QStringLiteral("adresseDialog")), nullptr);
}

TEST_F(GewohnheitenTest, MenueBleibtImSchmalenFenster) {
    auto app = baue();
    MyHomePage* home = app->home();
    const QRect schirm = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int breite : {400, 480}) {
        SCOPED_TRACE(breite);
        app->fenster()->setGeometry(schirm.left() + 20, schirm.top() + 20, breite, 560);
        // Lets the layout move the button to its place for the new width before it is clicked.
        QCoreApplication::processEvents();
        QTest::mouseClick(home->menueKnopf(), Qt::LeftButton);
        QMenu* menue = home->knopfMenue();
        ASSERT_TRUE(menue->isVisible());
        EXPECT_TRUE(flaeche(app->fenster()).contains(menue->geometry()))
            << menue->geometry().x() << "," << menue->geometry().y() << " " << menue->width() << "x"
            << menue->height();
        // Its top below the button, its right edge at the button's.
        EXPECT_GE(menue->y(), home->menueKnopf()->mapToGlobal(QPoint(0, 0)).y());

        // The language submenu is moved inside too, wherever Qt would put it.
        QMenu* sprachen = sprachMenue(*app);
        // Asks for the spot at the open menu's right edge, where a submenu normally opens and
        // where a narrow window has little room left.
        sprachen->popup(menue->geometry().topRight());
        ASSERT_TRUE(sprachen->isVisible());
        EXPECT_TRUE(flaeche(app->fenster()).contains(sprachen->geometry()));
        sprachen->close();
        menue->close();
    }

    // The button's menu ends with About and Quit, after every screen.
    const QList<QAction*> eintraege = home->knopfMenue()->actions();
    ASSERT_GE(eintraege.size(), 3);
    EXPECT_EQ(eintraege.last()->text(), "Quit");
    EXPECT_EQ(eintraege.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(eintraege[eintraege.size() - 2]->text(), "About Kelvaro");
    // Compares pointers: the button's menu begins with the very same actions as the home menu, in
    // the same order.
    EXPECT_EQ(eintraege.mid(0, home->menue()->actions().size()), home->menue()->actions());
}

TEST_F(GewohnheitenTest, UeberNenntVersionQtUndSpeicherort) {
    globals::appVersion = QStringLiteral("2.4.1");
    for (const auto& [code, titel, ort] :
         {std::tuple{"de", "Über Kelvaro", "Daten gespeichert in:"},
          std::tuple{"en", "About Kelvaro", "Data stored in:"}}) {
        SCOPED_TRACE(code);
        globals::config->sprache = QString::fromLatin1(code);
        auto app = baue();
        // The last entry but one. value() gives null for an index out of range, so a menu that is
        // too short fails at the assertion instead of crashing.
        QAction* ueber = app->home()->knopfMenue()->actions().value(
            app->home()->knopfMenue()->actions().size() - 2);
        ASSERT_NE(ueber, nullptr);
        EXPECT_EQ(ueber->text(), titel);
        ueber->trigger();
        QDialog* dialog = offenerDialog(QStringLiteral("ueberDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), titel);
        EXPECT_EQ(dialog->findChild<QLabel*>("titel")->text(), "Kelvaro 2.4.1");
        EXPECT_EQ(dialog->findChild<QLabel*>("qt")->text(), QStringLiteral("Qt ") + qVersion());
        EXPECT_EQ(dialog->findChild<QLabel*>("speicherortTitel")->text(), ort);
        EXPECT_EQ(dialog->findChild<QLabel*>("speicherort")->text(), DBservice::dateiPfad());
        // The path shown lies under the test's own folder.
        EXPECT_TRUE(DBservice::dateiPfad().startsWith(dir.path()));
        dialog->close();
        hintergrundAbwarten();
    }
}

TEST_F(GewohnheitenTest, TabHaeltNurAnSichtbarem) {
    auto app = baue();
    app->home()->menueKnopf()->setFocus();
    QCoreApplication::processEvents();
    QStringList stationen;
    // The limit ends the walk if Tab gets stuck in a circle that leaves out the menu button; the
    // check after the loop then fails and lists the stations passed.
    for (int i = 0; i < 60; ++i) {
        QWidget* jetzt = QApplication::focusWidget();
        ASSERT_NE(jetzt, nullptr);
        const QString name =
            QString::fromLatin1(jetzt->metaObject()->className()) + "/" + jetzt->objectName();
        stationen.append(name);
        EXPECT_TRUE(jetzt->isVisible()) << name.toStdString();
        // Its own pixels, where a focus frame would be drawn: a scroll area
        // is covered by its viewport but for a sliver, and shows no focus.
        qsizetype gesehen = 0;
        // The rectangles of a region don't overlap, so their areas add up to the visible area.
        for (const QRect& r : jetzt->visibleRegion()) {
            gesehen += qsizetype(r.width()) * r.height();
        }
        // At least half must be visible: a field of 100 x 20 has 2000 pixels and needs 1000 of
        // them.
        EXPECT_GE(gesehen * 2, qsizetype(jetzt->width()) * jetzt->height()) << name.toStdString();
        // A widget without area would pass the check above, as 0 >= 0.
        EXPECT_GT(jetzt->width() * jetzt->height(), 0) << name.toStdString();
        QTest::keyClick(jetzt, Qt::Key_Tab);
        if (QApplication::focusWidget() == app->home()->menueKnopf()) {
            break;
        }
    }
    EXPECT_EQ(QApplication::focusWidget(), app->home()->menueKnopf())
        << stationen.join(" ").toStdString();
}

}  // namespace
