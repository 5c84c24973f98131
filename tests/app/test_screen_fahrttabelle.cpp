/*
 * Tests the trip table screen: the table itself, its copies as CSV and as aligned text, deleting,
 * and the consumption chart above the table. Tests fill globals::statistik->fahrtListe, newest
 * trip first, and then open the form, which reads the list from there. The table may be sorted by
 * column, yet the copies keep the list's order. The chart takes the same trips but sorts them by
 * time and drops values that are no measurement, so table and chart can differ in what they show.
 * Some tests call the export and series functions or the chart widget directly, without the form.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <limits>
#include <memory>

#include "kit/kurzmeldung.h"
#include "oberflaeche.h"
#include "screens/fahrtexport.h"
#include "screens/fahrtmodell.h"
#include "screens/form_fahrttabelle.h"
#include "screens/verbrauchsdiagramm.h"
#include "screens/verbrauchsreihen.h"
#include "store/ladedaten.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Puts a row on one line as [a | b], which keeps a failed comparison of whole tables readable.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

// Marks a trip without a consumption figure. NaN does not equal itself, so tests look for it by
// its shown text "NaN" and do not compare the numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets each trip to 8:30 on its day. ms() below uses the same time, and the chart points are
// compared exactly, so the two have to change together.
Fahrt fahrt(QDate tag, int kmStand, int km, double geladen, double verbrauch) {
    return Fahrt{QDateTime(tag, QTime(8, 30)), kmStand, km, geladen, verbrauch};
}

// Newest first, as the statistics keep them: the example row of a first
// charge, a charge without kilometres (no consumption), and figures wider
// than their column.
std::vector<Fahrt> beispiel() {
    return {
        fahrt(QDate(2024, 11, 23), 12310, 310, 46.9, 15.13),
        fahrt(QDate(2024, 3, 12), 12000, 0, 1.07, kNaN),
        fahrt(QDate(2024, 3, 5), 12000, 12000, 5.36, 0.0),
        fahrt(QDate(2023, 1, 9), 123456789, 1234567, 12345.678, 1e7),
    };
}

class FahrtTabelleTest : public OberflaechenTest {
  protected:
    // Reads the trips from globals::statistik, so the list has to be filled before this call.
    std::unique_ptr<FormFahrtTabelle> oeffne() {
        auto form = std::make_unique<FormFahrtTabelle>();
        form->resize(480, 900);
        form->show();
        // The columns take their widths in the view's delayed layout.
        QApplication::processEvents();
        return form;
    }
    // The texts the table shows, row by row, in the view's order.
    static QList<QStringList> gezeigt(const FormFahrtTabelle& form) {
        // Asks the view for its model, not the form: the view's model reflects the current
        // sorting, and that is the order a user sees.
        const QAbstractItemModel* m = form.tabelle()->model();
        QList<QStringList> zeilen;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList z;
            for (int c = 0; c < m->columnCount(); ++c) {
                z.append(m->index(r, c).data().toString());
            }
            zeilen.append(z);
        }
        return zeilen;
    }
    static QString zwischenablage() { return QApplication::clipboard()->text(); }
};

TEST_F(FahrtTabelleTest, TabelleZeigtDieZeilenInListenfolge) {
    globals::statistik->fahrtListe = beispiel();
    auto form = oeffne();
    // Covers the formatting rules: dates without leading zeros, energy and consumption rounded to
    // two decimals (12345.678 becomes 12345.68), and a missing consumption written as NaN.
    const QList<QStringList> erwartet = {
        {"23.11.2024", "12310", "310", "46.90", "15.13"},
        {"12.3.2024", "12000", "0", "1.07", "NaN"},
        {"5.3.2024", "12000", "12000", "5.36", "0.00"},
        {"9.1.2023", "123456789", "1234567", "12345.68", "10000000.00"},
    };
    EXPECT_EQ(gezeigt(*form), erwartet);
    QStringList koepfe;
    for (int c = 0; c < 5; ++c) {
        koepfe.append(form->modell()->headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(koepfe,
              (QStringList{"Datum", "kmStand", "Kilometer", "kWh\nGeladen", "kWh/\n100km"}));
    EXPECT_TRUE(form->tabelle()->isVisible());
    EXPECT_FALSE(form->leerText()->isVisible());
    EXPECT_TRUE(form->copyTextKnopf()->isEnabled());
    EXPECT_TRUE(form->copyCsvKnopf()->isEnabled());
    // Every column is as wide as its widest text.
    const QHeaderView* kopf = form->tabelle()->horizontalHeader();
    for (int c = 0; c < 5; ++c) {
        // The base class pointer is needed because QTableView declares sizeHintForColumn()
        // protected, while it is public in QAbstractItemView.
        const QAbstractItemView* sicht = form->tabelle();
        EXPECT_GE(kopf->sectionSize(c), sicht->sizeHintForColumn(c)) << c;
    }
}

TEST_F(FahrtTabelleTest, SortierenNachSpalteUndZurueckZurListenfolge) {
    globals::statistik->fahrtListe = beispiel();
    auto form = oeffne();
    // Reads one column from the view afresh at each call, so it shows the order after the latest
    // sort.
    auto spalte = [&form](int c) {
        QStringList l;
        for (const QStringList& z : gezeigt(*form)) {
            l.append(z[c]);
        }
        return l;
    };
    // Sorting goes by value, not by the shown text: as text, "12000" would come before "310", and
    // "9.1.2023" would lead the descending dates. NaN has a fixed place below 0.00.
    form->tabelle()->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(spalte(2), (QStringList{"0", "310", "12000", "1234567"}));
    form->tabelle()->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(spalte(0), (QStringList{"23.11.2024", "12.3.2024", "5.3.2024", "9.1.2023"}));
    form->tabelle()->sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(spalte(4), (QStringList{"NaN", "0.00", "15.13", "10000000.00"}));
    // Sorting the view leaves the copies in list order.
    form->kopiereCsv();
    // The view is now sorted by consumption and starts with the NaN row of 12.3.2024. Finding
    // 23.11.2024 directly after the header therefore proves that the copy follows the list.
    EXPECT_TRUE(zwischenablage().split('\n')[1].startsWith("23.11.2024,"));
}

TEST_F(FahrtTabelleTest, KopienAlsCsvUndTextMitKurzmeldung) {
    globals::statistik->fahrtListe = beispiel();
    auto form = oeffne();
    QTest::mouseClick(form->copyCsvKnopf(), Qt::LeftButton);
    EXPECT_EQ(zwischenablage(),
              "Datum,kmStand,Kilometer,kWh Geladen,kWh/100km\n"
              "23.11.2024,12310,310,46.90,15.13\n"
              "12.3.2024,12000,0,1.07,NaN\n"
              "5.3.2024,12000,12000,5.36,0.00\n"
              "9.1.2023,123456789,1234567,12345.68,10000000.00\n");
    ASSERT_NE(Kurzmeldung::aktuelle(form.get()), nullptr);
    EXPECT_EQ(Kurzmeldung::aktuelle(form.get())->text(), "CSV-Format kopiert!");

    QTest::mouseClick(form->copyTextKnopf(), Qt::LeftButton);
    const QStringList zeilen = zwischenablage().split('\n');
    ASSERT_EQ(zeilen.size(), 7);  // two header lines, four rows, the empty rest after the last \n
    EXPECT_EQ(zeilen[0], " Datum | kmStand  | Kilometer | kWh Geladen | kWh/100km ");
    EXPECT_EQ(zeilen[1], "-------+----------+-----------+-------------+-----------");
    // The text form pads its cells: ten characters for the date, written with leading zeros here,
    // then four right-aligned columns of eight, which makes the 42 characters checked below. The
    // CSV form has neither padding nor leading zeros.
    EXPECT_EQ(zeilen[2], "23.11.2024   12310     310   46.90   15.13");
    EXPECT_EQ(zeilen[3], "12.03.2024   12000       0    1.07     NaN");
    EXPECT_EQ(zeilen[4], "05.03.2024   12000   12000    5.36    0.00");
    EXPECT_EQ(zeilen[4].size(), 42);
    // Wider figures are not cut.
    EXPECT_EQ(zeilen[5], "09.01.2023123456789 123456712345.6810000000.00");
    EXPECT_EQ(zeilen[6], "");
    EXPECT_EQ(Kurzmeldung::aktuelle(form.get())->text(), "Tabellenformat kopiert!");
}

TEST_F(FahrtTabelleTest, ZehnZeilenNeuesteZuerst) {
    std::vector<Fahrt> zehn;
    for (int i = 0; i < 10; ++i) {
        // Runs from 20 May at 20000 km down to 11 May at 19100 km, which are the first and the
        // last row looked for below.
        zehn.push_back(fahrt(QDate(2024, 5, 20 - i), 20000 - 100 * i, 100, 15.0, 15.0));
    }
    // Ten rows plus one header line make 11 line ends in the CSV; the text form has two header
    // lines and so 12. Its sections 0 and 1 are the header, which puts the tenth row at section
    // 11.
    EXPECT_EQ(fahrtenAlsCsv(zehn).count('\n'), 11);
    EXPECT_EQ(fahrtenAlsText(zehn).count('\n'), 12);
    EXPECT_TRUE(fahrtenAlsCsv(zehn).section('\n', 1, 1).startsWith("20.5.2024,20000,"));
    EXPECT_TRUE(fahrtenAlsText(zehn).section('\n', 11, 11).startsWith("11.05.2024   19100"));
}

TEST_F(FahrtTabelleTest, OhneFahrtenGrauerHinweisUndKeineKopie) {
    globals::statistik->fahrtListe.clear();
    auto form = oeffne();
    EXPECT_TRUE(form->leerText()->isVisible());
    EXPECT_EQ(form->leerText()->text(), "Keine Fahrten vorhanden");
    EXPECT_FALSE(form->tabelle()->isVisible());
    EXPECT_FALSE(form->copyTextKnopf()->isEnabled());
    EXPECT_FALSE(form->copyCsvKnopf()->isEnabled());
    // Deleting stays possible with an empty list, unlike copying.
    EXPECT_TRUE(form->deleteKnopf()->isEnabled());
}

TEST_F(FahrtTabelleTest, LoeschenNurNachJa) {
    globals::statistik->fahrtListe = beispiel();
    globals::statistik->gefahreneKmSeitLetzterLadung = 42;
    auto form = oeffne();
    // Both answers run on the same form and in this order: "nein" has to leave all four trips in
    // place, so that "ja" still has something to delete.
    for (const char* antwort : {"nein", "ja"}) {
        QTest::mouseClick(form->deleteKnopf(), Qt::LeftButton);
        QDialog* frage = offenerDialog(QStringLiteral("confirmationDialog"));
        ASSERT_NE(frage, nullptr) << antwort;
        if (QString::fromLatin1(antwort) == "nein") {
            QTest::mouseClick(frage->findChild<QPushButton*>("nein"), Qt::LeftButton);
            hintergrundAbwarten();
            EXPECT_EQ(globals::statistik->fahrtListe.size(), 4u);
            EXPECT_EQ(gezeigt(*form).size(), 4);
        } else {
            QTest::mouseClick(frage->findChild<QPushButton*>("ja"), Qt::LeftButton);
            hintergrundAbwarten();
        }
    }
    // Deleting does not leave an empty list but one fresh row from Fahrt::create(), dated with the
    // test's start() and zero in its figures. The table shows that row.
    ASSERT_EQ(globals::statistik->fahrtListe.size(), 1u);
    EXPECT_EQ(globals::statistik->fahrtListe.front(), Fahrt::create());
    // The running figures of the card stay.
    EXPECT_EQ(globals::statistik->gefahreneKmSeitLetzterLadung, 42);
    EXPECT_EQ(gezeigt(*form), (QList<QStringList>{{"10.3.2026", "0", "0", "0.00", "0.00"}}));

    // Dropping the registry and loading it again shows that the deletion reached the store and not
    // just the memory.
    globals::statistik.reset();
    warte(ladeDaten(Schluessel::statistik));
    ASSERT_EQ(globals::statistik->fahrtListe.size(), 1u);
    EXPECT_EQ(globals::statistik->fahrtListe.front().datum, start());
    auto wieder = oeffne();
    EXPECT_EQ(gezeigt(*wieder).size(), 1);
}

// What "Copy CSV" puts on the clipboard, read back by a spreadsheet reader.
TEST_F(FahrtTabelleTest, CsvLiestPythonsCsvModulWieDieTabelle) {
    std::vector<Fahrt> fahrten = beispiel();
    // Adds 16 trips to the four examples for the 20 rows checked below. The small steps give
    // figures with more than two decimals, such as 19.713, so rounding is part of the comparison.
    for (int i = 0; i < 16; ++i) {
        fahrten.push_back(fahrt(QDate(2022, 12, 28).addDays(-9 * i), 11000 - 130 * i, 130 + i,
                                19.7 + i * 0.013, 15.155 + i * 0.1));
    }
    globals::statistik->fahrtListe = fahrten;
    auto form = oeffne();
    QTest::mouseClick(form->copyCsvKnopf(), Qt::LeftButton);

    QFile csv(dir.filePath("tabelle.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(zwischenablage().toUtf8());
    // Closing flushes the file; the Python process opens it by name and would otherwise miss
    // buffered text.
    csv.close();
    QJsonArray zeilen;
    // The texts from the table serve as the reference that the script compares with the CSV.
    for (const QStringList& z : gezeigt(*form)) {
        zeilen.append(QJsonArray::fromStringList(z));
    }
    ASSERT_EQ(zeilen.size(), 20);
    QFile json(dir.filePath("gezeigt.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(zeilen).toJson());
    json.close();

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(KELVARO_CSV_VERGLEICH), csv.fileName(), json.fileName()});
    // Also returns false if python3 cannot be started, so a machine without it fails this test
    // instead of skipping it.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
}

// ----- trend chart -----------------------------------------------------------

double ms(QDate tag) {
    return static_cast<double>(QDateTime(tag, QTime(8, 30)).toMSecsSinceEpoch());
}

TEST(Verbrauchsreihen, LaesstAusWasKeineMessungIstUndGewichtetNachStrecke) {
    // A trip without a valid date has no place on a time axis and must vanish from both series,
    // although its figures are plausible.
    Fahrt ohneDatum = fahrt(QDate(2024, 5, 4), 1000, 50, 3.0, 15.0);
    ohneDatum.datum = QDateTime();
    // Energy and consumption are judged separately, so one trip can appear in a single series: 2
    // May charged nothing and gives only a consumption, 1 May has no kilometres and gives only an
    // energy. Negative, infinite, NaN and absurdly large values drop out.
    const std::vector<Fahrt> fahrten = {
        fahrt(QDate(2024, 5, 3), 1400, 100, 10.0, 20.0),
        ohneDatum,
        fahrt(QDate(2024, 5, 2), 1300, 300, 0.0, 12.0),   // charged nothing
        fahrt(QDate(2024, 5, 1), 1000, 0, 5.0, 0.0),      // no kilometres: no consumption
        fahrt(QDate(2024, 4, 30), 1000, 50, kNaN, -3.0),  // neither value is a measurement
        fahrt(QDate(2024, 4, 29), 950, 10, 1e5, 1e7),     // beyond any car
        fahrt(QDate(2024, 4, 28), 940, 20, std::numeric_limits<double>::infinity(), kNaN),
    };
    const VerbrauchsReihen r = verbrauchsReihen(fahrten);
    // Oldest first, whatever the list's order.
    EXPECT_EQ(r.verbrauch,
              (QList<QPointF>{{ms(QDate(2024, 5, 2)), 12.0}, {ms(QDate(2024, 5, 3)), 20.0}}));
    EXPECT_EQ(r.geladen,
              (QList<QPointF>{{ms(QDate(2024, 5, 1)), 5.0}, {ms(QDate(2024, 5, 3)), 10.0}}));
    // Energy over distance: (12 * 300 + 20 * 100) / 400, not the mean 16.
    ASSERT_TRUE(r.durchschnitt.has_value());
    EXPECT_DOUBLE_EQ(*r.durchschnitt, 14.0);
    EXPECT_FALSE(r.leer());

    // Nothing to plot: no trips, or only the fresh row after "Delete".
    for (const auto& liste : {std::vector<Fahrt>{}, std::vector<Fahrt>{Fahrt::create()}}) {
        // The fresh row has a date, but its zeros count as no measurement, so it must behave like
        // an empty list.
        const VerbrauchsReihen leer = verbrauchsReihen(liste);
        EXPECT_TRUE(leer.leer());
        EXPECT_FALSE(leer.durchschnitt.has_value());
    }
}

TEST_F(FahrtTabelleTest, DiagrammUeberDerTabelleOderSeinHinweis) {
    std::vector<Fahrt> zwanzig;
    // Twenty trips of equal length, three days apart. With equal distances the weighted average is
    // the plain mean: seven trips at 15, seven at 16 and six at 17 give 15.95.
    for (int i = 0; i < 20; ++i) {
        zwanzig.push_back(fahrt(QDate(2024, 5, 28).addDays(-3 * i), 20000 - 120 * i, 120,
                                14.0 + i % 4, 15.0 + i % 3));
    }
    globals::statistik->fahrtListe = zwanzig;
    auto form = oeffne();
    VerbrauchsDiagramm* d = form->diagramm();
    ASSERT_TRUE(d->ansicht()->isVisible());
    EXPECT_FALSE(d->leerText()->isVisible());
    EXPECT_EQ(d->verbrauchsLinie()->count(), 20);
    EXPECT_EQ(d->ladeLinie()->count(), 20);
    // The average is a horizontal line, so two points are enough, and the height of the first one
    // is the average.
    ASSERT_EQ(d->durchschnittsLinie()->count(), 2);
    EXPECT_DOUBLE_EQ(d->durchschnittsLinie()->at(0).y(), *d->reihen().durchschnitt);
    EXPECT_EQ(d->durchschnittsLinie()->name(),
              "Average " + QString::number(*d->reihen().durchschnitt, 'f', 2));
    // Above the table, and the table keeps the larger part of the screen.
    EXPECT_LT(d->mapTo(form.get(), QPoint()).y(), form->tabelle()->mapTo(form.get(), QPoint()).y());
    EXPECT_GE(d->height(), 180);
    EXPECT_GT(form->tabelle()->height(), d->height());

    // Charges without kilometres driven yet: only the charged energy, no average.
    globals::statistik->fahrtListe = {fahrt(QDate(2024, 5, 2), 1000, 0, 8.0, 0.0),
                                      fahrt(QDate(2024, 5, 1), 1000, 0, 5.0, 0.0)};
    // Assigning the new form destroys the old one and its chart with it. The pointer d from above
    // is dangling from here on, which is why the following checks fetch the chart from the form
    // again.
    form = oeffne();
    EXPECT_TRUE(form->diagramm()->ansicht()->isVisible());
    EXPECT_TRUE(form->diagramm()->ladeLinie()->isVisible());
    EXPECT_FALSE(form->diagramm()->verbrauchsLinie()->isVisible());
    EXPECT_FALSE(form->diagramm()->durchschnittsLinie()->isVisible());

    // Only the fresh row after "Delete": the table shows it, the chart says why it is empty.
    globals::statistik->fahrtListe = {Fahrt::create()};
    form = oeffne();
    // With the fresh row the list is not empty for the table, but it is for the chart, so the
    // chart stays in place and shows its own hint.
    EXPECT_TRUE(form->tabelle()->isVisible());
    EXPECT_TRUE(form->diagramm()->leerText()->isVisible());
    EXPECT_EQ(form->diagramm()->leerText()->text(), "No trips with consumption yet");
    EXPECT_FALSE(form->diagramm()->ansicht()->isVisible());

    globals::statistik->fahrtListe.clear();
    form = oeffne();
    // With no trips at all the whole chart widget disappears, and only the form's own hint
    // remains.
    EXPECT_FALSE(form->diagramm()->isVisible());
    EXPECT_TRUE(form->leerText()->isVisible());
}

// Relative luminance difference, enough to tell a readable line from one
// that vanishes into the ground.
double helligkeitsabstand(const QColor& a, const QColor& b) {
    // lightnessF() runs from 0 for black to 1 for white, so the distance lies in the same range
    // and does not depend on which colour comes first.
    return std::abs(a.lightnessF() - b.lightnessF());
}

// The left axis's labels, as the chart writes them from its format.
QStringList achsenBeschriftung(const QValueAxis& achse) {
    QStringList l;
    // The ticks include both ends of the axis, so there is one step fewer than ticks: five ticks
    // from 0 to 20 are 5 apart.
    const double schritt = (achse.max() - achse.min()) / (achse.tickCount() - 1);
    for (int i = 0; i < achse.tickCount(); ++i) {
        l.append(QString::asprintf(achse.labelFormat().toLatin1().constData(),
                                   achse.min() + i * schritt));
    }
    return l;
}

TEST_F(FahrtTabelleTest, AchseMitSovielStellenWieIhreSchritteBrauchen) {
    struct Fall {
        double verbrauch;
        const char* format;
    };
    // Tiny consumptions once read "0 0 0 1 1 1"; usual ones need no decimals.
    for (const Fall& f : {Fall{0.3, "%.1f"}, Fall{0.04, "%.2f"}, Fall{15.5, "%.0f"}}) {
        // Filled directly and not shown: the axis format is already set once setzeFahrten()
        // returns.
        VerbrauchsDiagramm d;
        d.setzeFahrten({fahrt(QDate(2024, 5, 2), 12100, 100, 10.0, f.verbrauch),
                        fahrt(QDate(2024, 5, 1), 12000, 100, 10.0, f.verbrauch / 2)});
        // Takes the first vertical axis for the consumption axis, so the order in which the chart
        // adds its axes matters here.
        const auto* achse = qobject_cast<QValueAxis*>(d.diagramm()->axes(Qt::Vertical).first());
        ASSERT_NE(achse, nullptr);
        EXPECT_EQ(achse->labelFormat().toStdString(), f.format) << f.verbrauch;
        const QStringList beschriftung = achsenBeschriftung(*achse);
        // A set keeps equal labels once. If it is as large as the list, no two ticks carry the
        // same text, which is what too few decimals would cause.
        EXPECT_EQ(QSet<QString>(beschriftung.begin(), beschriftung.end()).size(),
                  beschriftung.size())
            << beschriftung.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(FahrtTabelleTest, DiagrammFarbenFolgenHellemUndDunklemThema) {
    // A dark theme built by hand, so the check does not depend on the desktop it runs on. It is
    // set on the chart widget only and leaves the application's palette as it is.
    QPalette dunkel;
    dunkel.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dunkel.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dunkel.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dunkel.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dunkel.setColor(QPalette::Highlight, QColor(0x42, 0xa5, 0xf5));
    globals::statistik->fahrtListe = beispiel();
    for (const QPalette& thema : {QApplication::palette(), dunkel}) {
        VerbrauchsDiagramm d;
        d.setPalette(thema);
        d.setzeFahrten(globals::statistik->fahrtListe);
        const QColor grund = d.diagramm()->backgroundBrush().color();
        EXPECT_EQ(grund, thema.color(QPalette::Base));
        for (const QLabel* name : d.legendenNamen()) {
            EXPECT_EQ(name->palette().color(name->foregroundRole()),
                      thema.color(QPalette::WindowText));
        }
        for (const QLineSeries* s : {d.verbrauchsLinie(), d.ladeLinie(), d.durchschnittsLinie()}) {
            // For the dark ground 0x1e the lightness is 30/255, about 0.12, so a line needs more
            // than about 0.37 to pass.
            EXPECT_GT(helligkeitsabstand(s->pen().color(), grund), 0.25) << s->name().toStdString();
        }
        EXPECT_NE(d.verbrauchsLinie()->pen().color(), d.ladeLinie()->pen().color());
    }
}

}  // namespace
