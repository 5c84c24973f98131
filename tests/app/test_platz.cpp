// Nothing covered or cut: at the window sizes a user has (a small laptop
// window, a phone-like column, a desktop) and in every language, each text
// has the room it needs and the refresh button lies over no card's text.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "fensteransicht.h"
#include "screens/form_fahrttabelle.h"
#include "shell/myhomepage.h"

// GoogleTest finds PrintTo through the namespace of the printed type. QString is a global type, so
// this overload has to stand outside the unnamed namespace, while the one for Groesse stands
// inside it.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Groesse {
    int breite;
    int hoehe;
};
void PrintTo(const Groesse& g, std::ostream* os) {
    *os << g.breite << 'x' << g.hoehe;
}

// Gives the class alone, such as "QLabel", or the class and object name, such as "QLabel kopf", so
// that a failure points to the widget.
QString name(const QWidget* w) {
    const QString klasse = QString::fromLatin1(w->metaObject()->className());
    return w->objectName().isEmpty() ? klasse : klasse + QLatin1Char(' ') + w->objectName();
}

// The room a text needs against the room it has; empty when it fits.
QString abgeschnitten(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    // The line feed at the end lets zuEng string the reports of several widgets together. Long
    // texts are cut to 50 characters.
    auto bericht = [w](const QString& text, int braucht, int hat) {
        return QStringLiteral("%1 \"%2\" needs %3 px, has %4\n")
            .arg(name(w), text.left(50))
            .arg(braucht)
            .arg(hat);
    };
    if (const auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !l->text().isEmpty()) {
        // A wrapping label adapts to its width by adding lines, so its height decides. Without
        // wrapping the text stays as wide as it is, and the width is compared instead.
        if (l->wordWrap()) {
            const int braucht = l->heightForWidth(l->width());
            return braucht > l->height() ? bericht(l->text(), braucht, l->height()) : QString();
        }
        return l->sizeHint().width() > l->width()
                   ? bericht(l->text(), l->sizeHint().width(), l->width())
                   : QString();
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w);
        b != nullptr && !b->text().isEmpty()) {
        // The ampersand marks the shortcut letter and takes up no width of its own on the button.
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        // Adds up the parts side by side. A push button with a text of 60 px and an icon of 16 px
        // needs 60 + 16 + 4 + 8 = 88 px.
        int braucht = fm.horizontalAdvance(text);
        if (!b->icon().isNull()) {
            braucht += b->iconSize().width() + 4;
        }
        // These two draw an indicator and a gap before their text instead of a frame, and the
        // style in use knows how wide both are.
        if (qobject_cast<const QCheckBox*>(b) != nullptr ||
            qobject_cast<const QRadioButton*>(b) != nullptr) {
            braucht += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                       b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
        } else {
            // The frame and a little air on each side.
            braucht += 8;
        }
        return braucht > b->width() ? bericht(text, braucht, b->width()) : QString();
    }
    // Other widgets, such as input fields and tables, are not measured and count as fitting.
    return {};
}

// The parameter is a pair of language and window size. With 6 languages and 3 sizes, each test
// below runs 18 times.
class PlatzTest : public FensterAnsichtTest,
                  public ::testing::WithParamInterface<std::tuple<const char*, Groesse>> {
  protected:
    void SetUp() override {
        FensterAnsichtTest::SetUp();
        // The language is set before a test opens its window, so the texts measured are those of
        // the parameter.
        globals::config->sprache = QString::fromLatin1(std::get<0>(GetParam()));
        sprache(globals::config->sprache);
        // Figures as wide as a long-used car has them.
        fahrten(30, 123480, 190, 34.25, 17.85);
    }

    static std::unique_ptr<MyApp> fenster(const QString& route) {
        const Groesse g = std::get<1>(GetParam());
        // This function hides the one of the same name in the base class, so the call has to name
        // the base class.
        return FensterAnsichtTest::fenster(route, QSize(g.breite, g.hoehe));
    }

    // Every visible text of the window that lacks room.
    static QString zuEng(QWidget* fenster) {
        // findChildren goes down through the whole tree below the window. Hidden widgets are left
        // out, as their size need not have been laid out yet. An empty result means that
        // everything measured fits, and otherwise the failure message lists the tight places.
        QString fehler;
        for (QWidget* w : fenster->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                fehler += abgeschnitten(w);
            }
        }
        return fehler;
    }
};

TEST_P(PlatzTest, FensterBehaeltSeineGroesse) {
    const Groesse g = std::get<1>(GetParam());
    auto app = fenster({});
    // A window wider or taller than asked would run off the screen.
    EXPECT_EQ(app->fenster()->width(), g.breite);
    EXPECT_EQ(app->fenster()->height(), g.hoehe);
}

TEST_P(PlatzTest, KeinTextDerKartenAbgeschnittenOderUnterDemAktualisierenKnopf) {
    auto app = fenster({});
    MyHomePage* home = app->home();
    EXPECT_EQ(zuEng(app->fenster()), QString());

    auto* blatt = home->findChild<QScrollArea*>(QStringLiteral("kartenSpalte"));
    ASSERT_NE(blatt, nullptr);
    // geometry() is relative to the button's parent. The comparison below works in the coordinates
    // of home, so it holds as long as the button is a direct child of home.
    const QRect knopf = home->aktualisierenKnopf()->geometry();
    QScrollBar* leiste = blatt->verticalScrollBar();
    // At the top, in the middle and at the end of the column.
    for (const int wert : {0, leiste->maximum() / 2, leiste->maximum()}) {
        // If the whole column fits, the maximum is 0 and the same position is checked three times.
        leiste->setValue(wert);
        QApplication::processEvents();
        QString verdeckt;
        for (QWidget* w : blatt->widget()->findChildren<QWidget*>()) {
            const bool mitText = (qobject_cast<QLabel*>(w) != nullptr &&
                                  !static_cast<QLabel*>(w)->text().isEmpty()) ||
                                 (qobject_cast<QAbstractButton*>(w) != nullptr &&
                                  !static_cast<QAbstractButton*>(w)->text().isEmpty());
            // A widget scrolled out of the view still reports isVisible(), but its visible region
            // is empty.
            if (!mitText || !w->isVisible() || w->visibleRegion().isEmpty()) {
                continue;
            }
            // The visible region is given in the widget's own coordinates and has to be moved to
            // those of home. A label at (16, 300) whose top 10 px are scrolled away yields a
            // rectangle that starts at y = 310.
            const QRect sichtbar =
                w->visibleRegion().boundingRect().translated(w->mapTo(home, QPoint(0, 0)));
            if (sichtbar.intersects(knopf)) {
                verdeckt += name(w) + QLatin1Char(' ');
            }
        }
        EXPECT_EQ(verdeckt, QString()) << "scrolled to " << wert << " of " << leiste->maximum();
    }
}

TEST_P(PlatzTest, KeinTextDerBildschirmeAbgeschnitten) {
    for (const char* route :
         {"/FormLadeprogramm", "/FormKlimaanlage", "/FormDaciaAnmeldedaten", "/FormConfig",
          "/FahrtTabelle", "/FormInfos", "/FormHilfe", "/FormPayPal", "/FormServerConfig",
          "/FormDateTimeSet", "/FormMqtt"}) {
        SCOPED_TRACE(route);
        // The window belongs to this round of the loop and is gone before the next route opens its
        // own.
        auto app = fenster(QString::fromLatin1(route));
        EXPECT_EQ(zuEng(app->fenster()), QString());
    }
}

// The trip table's columns are as wide as their widest text and header; where
// the window is narrower the table scrolls sideways.
TEST_P(PlatzTest, FahrtTabelleZeigtJedeSpalteGanz) {
    auto app = fenster(QStringLiteral("/FahrtTabelle"));
    auto* form = app->fenster()->findChild<FormFahrtTabelle*>();
    ASSERT_NE(form, nullptr);
    QTableView* tabelle = form->tabelle();
    QHeaderView* kopf = tabelle->horizontalHeader();
    int summe = 0;
    for (int c = 0; c < tabelle->model()->columnCount(); ++c) {
        if (tabelle->isColumnHidden(c)) {
            continue;
        }
        // QTableView makes sizeHintForColumn protected, while it is public in QAbstractItemView,
        // hence the cast; the call is virtual and still reaches the table's version. With cells of
        // 140 px and a header of 160 px the column needs 160 px.
        const int braucht = std::max(static_cast<QAbstractItemView*>(tabelle)->sizeHintForColumn(c),
                                     kopf->sectionSizeHint(c));
        EXPECT_GE(kopf->sectionSize(c), braucht) << "column " << c;
        summe += kopf->sectionSize(c);
    }
    // Columns that together exceed the view are fine as long as the user can scroll to them.
    if (summe > tabelle->viewport()->width()) {
        EXPECT_NE(tabelle->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

INSTANTIATE_TEST_SUITE_P(SechsSprachenDreiGroessen, PlatzTest,
                         ::testing::Combine(::testing::Values("de", "en", "fr", "es", "pl", "ro"),
                                            ::testing::Values(Groesse{400, 480}, Groesse{480, 900},
                                                              Groesse{1280, 1024})),
                         [](const auto& info) {
                             // Builds names such as "de_400x480". GoogleTest accepts letters,
                             // digits and underscores here, and the names must be unique.
                             const Groesse g = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::to_string(g.breite) + "x" + std::to_string(g.hoehe);
                         });

}  // namespace
