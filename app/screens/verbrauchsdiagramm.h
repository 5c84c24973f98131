// The trend above the trip table: consumption per 100 km and kWh charged per
// trip over time, with the average consumption as a line. Without anything to
// plot it shows a short text instead of empty axes.
#pragma once

#include <QWidget>
#include <array>
#include <vector>

#include "records/fahrt.h"
#include "screens/verbrauchsreihen.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QStackedWidget;
class QValueAxis;

class VerbrauchsDiagramm : public QWidget {
    Q_OBJECT
  public:
    explicit VerbrauchsDiagramm(QWidget* parent = nullptr);

    void setzeFahrten(const std::vector<Fahrt>& fahrten);

    const VerbrauchsReihen& reihen() const { return reihen_; }
    QChart* diagramm() const { return chart_; }
    QChartView* ansicht() const { return ansicht_; }
    QLabel* leerText() const { return leer_; }
    QLineSeries* verbrauchsLinie() const { return verbrauch_; }
    QLineSeries* ladeLinie() const { return geladen_; }
    QLineSeries* durchschnittsLinie() const { return durchschnitt_; }
    // The legend's names, one label per series in the order above; hidden
    // with their series.
    QList<QLabel*> legendenNamen() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The chart draws with colours of its own; they follow the palette, so a
    // dark desktop gets light lines on a dark ground.
    void farbenSetzen();
    void legendeSetzen();

    // One entry of the legend: the series' colour and its name.
    struct Legendeneintrag {
        QLineSeries* reihe;
        QWidget* eintrag;
        QLabel* marke;
        QLabel* name;
    };

    VerbrauchsReihen reihen_;
    QStackedWidget* stapel_;
    QChartView* ansicht_;
    QLabel* leer_;
    QChart* chart_;
    QLineSeries* verbrauch_;
    QLineSeries* geladen_;
    QLineSeries* durchschnitt_;
    QDateTimeAxis* zeitAchse_;
    QValueAxis* verbrauchAchse_;
    QValueAxis* ladeAchse_;
    std::array<Legendeneintrag, 3> legende_{};
};
