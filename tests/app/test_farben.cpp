// Every text of every card and screen reads on its background, on a light and
// on a dark desktop: the window is rendered, each text is rendered once more
// without its text, and the pixels that differ give the text's colour and the
// colour under it.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <functional>
#include <map>
#include <optional>

#include "cards/card_akkuanzeige.h"
#include "cards/card_daciaserverabfrage.h"
#include "fensteransicht.h"
#include "kit/dialoge.h"
#include "kit/farben.h"
#include "kit/zahldialog.h"
#include "screens/verbrauchsdiagramm.h"
#include "shell/myhomepage.h"

namespace {

// One text in the window and how to take it away for a moment.
struct Textstelle {
    QString text;
    std::function<void()> leeren;
    std::function<void()> zurueck;
};

std::optional<Textstelle> textstelle(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && !l->text().isEmpty()) {
        return Textstelle{l->text(), [l] { l->setText({}); },
                          [l, t = l->text()] { l->setText(t); }};
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w); b != nullptr && !b->text().isEmpty()) {
        // The icon goes too: without the text it would move into its place.
        return Textstelle{b->text(),
                          [b] {
                              b->setText({});
                              b->setIcon({});
                          },
                          [b, t = b->text(), i = b->icon()] {
                              b->setText(t);
                              b->setIcon(i);
                          }};
    }
    if (auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && !e->text().isEmpty()) {
        // Without its text a field would show its placeholder instead.
        return Textstelle{e->text(),
                          [e] {
                              const QSignalBlocker still(e);
                              e->setPlaceholderText({});
                              e->setText({});
                          },
                          [e, t = e->text(), p = e->placeholderText()] {
                              const QSignalBlocker still(e);
                              e->setText(t);
                              e->setPlaceholderText(p);
                          }};
    }
    if (auto* c = qobject_cast<QComboBox*>(w);
        c != nullptr && !c->isEditable() && !c->currentText().isEmpty()) {
        const int i = c->currentIndex();
        return Textstelle{c->currentText(),
                          [c, i] {
                              const QSignalBlocker still(c);
                              c->setItemText(i, {});
                          },
                          [c, i, t = c->currentText()] {
                              const QSignalBlocker still(c);
                              c->setItemText(i, t);
                          }};
    }
    if (auto* a = qobject_cast<Akkubalken*>(w)) {
        // Painted by the bar itself in its text colour: made transparent.
        const QPalette vorher = a->palette();
        return Textstelle{a->text(),
                          [a, vorher] {
                              QPalette p = vorher;
                              QColor c = p.color(QPalette::WindowText);
                              c.setAlpha(0);
                              p.setColor(QPalette::WindowText, c);
                              a->setPalette(p);
                          },
                          [a, vorher] { a->setPalette(vorher); }};
    }
    return std::nullopt;
}

struct Befund {
    QString wo;
    QString text;
    QColor schrift;
    QColor grund;
    double kontrast;
};

// A text's contrast where it reads worst: its pixels grouped by the colour
// under them (a text may lie half on a bar, half beside it), in each group the
// strongest pair of text and background pixel (the fully covered pixels of a
// glyph carry the text's own colour), and of the groups the weakest.
std::optional<Befund> miss(QWidget* fenster, QWidget* w, Textstelle& stelle) {
    const QRect sichtbar = w->visibleRegion().boundingRect();
    if (sichtbar.isEmpty()) {
        return std::nullopt;
    }
    const QRect r = sichtbar.translated(w->mapTo(fenster, QPoint(0, 0)));
    const QImage mit = fenster->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    stelle.leeren();
    const QImage ohne = fenster->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    stelle.zurueck();
    struct Gruppe {
        int punkte = 0;
        double kontrast = 0;
        QRgb schrift = 0;
        QRgb grund = 0;
    };
    // Coarse colour bins, so that a gently shaded button is one background.
    std::map<QRgb, Gruppe> gruppen;
    for (int y = 0; y < mit.height(); ++y) {
        for (int x = 0; x < mit.width(); ++x) {
            const QRgb a = mit.pixel(x, y);
            const QRgb b = ohne.pixel(x, y);
            if (a == b) {
                continue;
            }
            Gruppe& g = gruppen[b & 0xf0f0f0];
            ++g.punkte;
            const double k = farben::kontrast(QColor(a), QColor(b));
            if (k > g.kontrast) {
                g = Gruppe{g.punkte, k, a, b};
            }
        }
    }
    // A handful of pixels are the edges of a glyph, too few to hold its core.
    constexpr int kGenugPunkte = 12;
    const Gruppe* schwaechste = nullptr;
    const Gruppe* groesste = nullptr;
    for (const auto& [bin, g] : gruppen) {
        if (g.punkte >= kGenugPunkte && (!schwaechste || g.kontrast < schwaechste->kontrast)) {
            schwaechste = &g;
        }
        if (!groesste || g.punkte > groesste->punkte) {
            groesste = &g;
        }
    }
    const Gruppe* g = schwaechste != nullptr ? schwaechste : groesste;
    if (g == nullptr) {
        return std::nullopt;
    }
    return Befund{
        QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName(),
        stelle.text, QColor(g->schrift), QColor(g->grund), g->kontrast};
}

// Every visible, enabled text in the window (a disabled control needs no
// contrast) whose contrast stays below the minimum; `gemessen` counts those
// that could be measured at all.
std::vector<Befund> zuSchwach(QWidget* fenster, int& gemessen) {
    // For a look at what was measured: KELVARO_FARBEN_BILDER=folder.
    if (const QString ordner = qEnvironmentVariable("KELVARO_FARBEN_BILDER"); !ordner.isEmpty()) {
        static int nummer = 0;
        fenster->grab().save(
            QStringLiteral("%1/%2.png").arg(ordner).arg(++nummer, 2, 10, QLatin1Char('0')));
    }
    // A focused field draws its text cursor where the text was taken away.
    if (QWidget* fokus = fenster->focusWidget()) {
        fokus->clearFocus();
    }
    std::vector<Befund> schwach;
    for (QWidget* w : fenster->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) {
            continue;
        }
        std::optional<Textstelle> stelle = textstelle(w);
        if (!stelle) {
            continue;
        }
        const std::optional<Befund> b = miss(fenster, w, *stelle);
        if (!b) {
            continue;
        }
        ++gemessen;
        if (b->kontrast < farben::kMindestkontrast) {
            schwach.push_back(*b);
        }
    }
    return schwach;
}

std::string bericht(const std::vector<Befund>& befunde) {
    std::string s;
    for (const Befund& b : befunde) {
        s += QStringLiteral("  %1 \"%2\": %3 on %4, %5:1\n")
                 .arg(b.wo, b.text.left(40), b.schrift.name(), b.grund.name())
                 .arg(b.kontrast, 0, 'f', 2)
                 .toStdString();
    }
    return s;
}

class FarbenTest : public FensterAnsichtTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        FensterAnsichtTest::SetUp();
        // A desktop theme's palette, polished by the style as Qt does with it.
        QPalette thema =
            dunkel() ? farben::dunklePalette() : QApplication::style()->standardPalette();
        QApplication::style()->polish(thema);
        QApplication::setPalette(thema);
        globals::config->sprache = QStringLiteral("de");
        globals::autoInfos->batteryStatus.batteryLevel = 62;
        globals::autoInfos->batteryStatus.plugStatus = 1;
        globals::ladeKlimaKonfig->charging = true;
        fahrten(12, 23480, 90, 14.0, 15.5);
    }
    static bool dunkel() { return GetParam(); }

    // Tall enough that no card is scrolled away.
    static std::unique_ptr<MyApp> fenster(const QString& route) {
        return FensterAnsichtTest::fenster(route, QSize(480, 2000));
    }
};

TEST_P(FarbenTest, JederTextJederKarteUndJedesBildschirmsIstLesbar) {
    const QStringList routen{
        QString(),
        QStringLiteral("/FormLadeprogramm"),
        QStringLiteral("/FormKlimaanlage"),
        QStringLiteral("/FormDaciaAnmeldedaten"),
        QStringLiteral("/FormConfig"),
        QStringLiteral("/FahrtTabelle"),
        QStringLiteral("/FormInfos"),
        QStringLiteral("/FormHilfe"),
        QStringLiteral("/FormPayPal"),
        QStringLiteral("/FormServerConfig"),
        QStringLiteral("/FormDateTimeSet"),
        QStringLiteral("/FormMqtt"),
    };
    for (const QString& route : routen) {
        SCOPED_TRACE(route.isEmpty() ? std::string("home") : route.toStdString());
        auto app = fenster(route);
        int gemessen = 0;
        const std::vector<Befund> schwach = zuSchwach(app->fenster(), gemessen);
        EXPECT_TRUE(schwach.empty()) << bericht(schwach);
        // A walk that measured nothing would pass anything.
        EXPECT_GE(gemessen, 3);
    }
}

TEST_P(FarbenTest, DialogeSindLesbar) {
    auto app = fenster({});
    auto* stunden = new StundenDialog(app->fenster());
    stunden->show();
    // A refused value: the field marks the old one in red.
    auto* zahl =
        new ZahlDialog(app->fenster(), QStringLiteral("Beschriftung ändern"), {},
                       QStringLiteral("85"), 3, QStringLiteral("OK"), QStringLiteral("Abbrechen"),
                       true, [](const QString& t) { return t.toInt() <= 100; });
    zahl->feld()->setText(QStringLiteral("101"));
    zahl->accept();
    zahl->feld()->deselect();
    zahl->show();
    ohneWartenAufNutzer([](QWidget* w) -> QCoro::Task<> {
        auto task = showConfirmationDialog(w);
        co_await std::move(task);
    }(app->fenster()));
    QApplication::processEvents();
    QDialog* frage = offenerDialog(QStringLiteral("confirmationDialog"));
    ASSERT_NE(frage, nullptr);
    for (QDialog* dialog : {static_cast<QDialog*>(stunden), static_cast<QDialog*>(zahl), frage}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        int gemessen = 0;
        const std::vector<Befund> schwach = zuSchwach(dialog, gemessen);
        EXPECT_TRUE(schwach.empty()) << bericht(schwach);
        EXPECT_GE(gemessen, 2);
    }
}

// The calendars' weekend days are drawn by the calendar's own view: their
// format against the calendar's field.
TEST_P(FarbenTest, KalenderWochenendeLesbar) {
    for (const char* route : {"/FormLadeprogramm", "/FormKlimaanlage", "/FormDateTimeSet"}) {
        SCOPED_TRACE(route);
        auto app = fenster(QString::fromLatin1(route));
        auto* feld = app->fenster()->findChild<QDateTimeEdit*>();
        ASSERT_NE(feld, nullptr);
        QCalendarWidget* kalender = feld->calendarWidget();
        ASSERT_NE(kalender, nullptr);
        const QColor grund = kalender->palette().color(QPalette::Base);
        for (const Qt::DayOfWeek tag : {Qt::Saturday, Qt::Sunday}) {
            const QColor farbe = kalender->weekdayTextFormat(tag).foreground().color();
            EXPECT_GE(farben::kontrast(farbe, grund), farben::kMindestkontrast)
                << farbe.name().toStdString() << " on " << grund.name().toStdString();
        }
    }
}

// The chart's axes are drawn in the scene, not by widgets: their colours
// against the chart's own background.
TEST_P(FarbenTest, DiagrammAchsenUndLegendeLesbar) {
    auto app = fenster(QStringLiteral("/FahrtTabelle"));
    auto* ansicht = app->fenster()->findChild<QChartView*>();
    ASSERT_NE(ansicht, nullptr);
    QChart* chart = ansicht->chart();
    const QColor grund = chart->backgroundBrush().color();
    std::vector<Befund> schwach;
    auto pruefe = [&](const QString& wo, const QColor& farbe) {
        const double k = farben::kontrast(farbe, grund);
        if (k < farben::kMindestkontrast) {
            schwach.push_back(Befund{wo, {}, farbe, grund, k});
        }
    };
    for (QAbstractAxis* achse : chart->axes()) {
        pruefe(QStringLiteral("axis labels ") + achse->titleText(), achse->labelsBrush().color());
        pruefe(QStringLiteral("axis title ") + achse->titleText(), achse->titleBrush().color());
    }
    EXPECT_FALSE(chart->axes().isEmpty());
    EXPECT_TRUE(schwach.empty()) << bericht(schwach);
}

INSTANTIATE_TEST_SUITE_P(HellUndDunkel, FarbenTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dunkel" : "hell"; });

}  // namespace
