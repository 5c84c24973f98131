#include "screens/verbrauchsdiagramm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "kit/farben.h"
#include "kit/flusslayout.h"
#include "l10n/localization_extension.h"

namespace {

// Room above the highest point, so that its marker is not cut by the frame.
constexpr double kLuft = 1.15;

double hoechstes(const QList<QPointF>& punkte) {
    double h = 0.0;
    for (const QPointF& p : punkte) {
        h = std::max(h, p.y());
    }
    return h;
}

// The second colour: the highlight turned round the colour wheel, with the
// lightness kept, so it stands apart from the first in either theme.
QColor gegenfarbe(const QColor& farbe) {
    const QColor hsl = farbe.toHsl();
    return QColor::fromHsl((std::max(hsl.hslHue(), 0) + 150) % 360,
                           std::max(hsl.hslSaturation(), 120), hsl.lightness());
}

// As many decimals as the step between two lines needs: whole numbers alone
// would read "0 0 0 1 1 1" for small values.
QString zahlenformat(const QValueAxis& achse) {
    const double schritt = (achse.max() - achse.min()) / std::max(achse.tickCount() - 1, 1);
    int stellen = 0;
    for (double faktor = 1.0; stellen < 3; ++stellen, faktor *= 10.0) {
        const double skaliert = schritt * faktor;
        if (std::abs(skaliert - std::round(skaliert)) < 1e-6 * std::max(skaliert, 1.0)) {
            break;
        }
    }
    return QStringLiteral("%.") + QString::number(stellen) + QStringLiteral("f");
}

}  // namespace

VerbrauchsDiagramm::VerbrauchsDiagramm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("verbrauchsDiagramm"));
    const auto& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    chart_ = new QChart;
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(2, 2, 2, 2));
    // The legend is drawn below as widgets: the chart's own cuts long names
    // short on a narrow window, where these wrap onto a second line.
    chart_->legend()->hide();

    verbrauch_ = new QLineSeries(chart_);
    verbrauch_->setName(sp.verbrauchPro100km());
    verbrauch_->setPointsVisible(true);
    geladen_ = new QLineSeries(chart_);
    geladen_->setName(sp.kwhGeladen());
    geladen_->setPointsVisible(true);
    durchschnitt_ = new QLineSeries(chart_);
    for (QLineSeries* s : {verbrauch_, geladen_, durchschnitt_}) {
        chart_->addSeries(s);
    }

    zeitAchse_ = new QDateTimeAxis(chart_);
    zeitAchse_->setTitleText(sp.ladedatum());
    verbrauchAchse_ = new QValueAxis(chart_);
    verbrauchAchse_->setTitleText(sp.verbrauchPro100km());
    verbrauchAchse_->setLabelFormat(QStringLiteral("%.0f"));
    ladeAchse_ = new QValueAxis(chart_);
    ladeAchse_->setTitleText(sp.kwhGeladen());
    ladeAchse_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(zeitAchse_, Qt::AlignBottom);
    chart_->addAxis(verbrauchAchse_, Qt::AlignLeft);
    chart_->addAxis(ladeAchse_, Qt::AlignRight);
    for (QLineSeries* s : {verbrauch_, durchschnitt_}) {
        s->attachAxis(zeitAchse_);
        s->attachAxis(verbrauchAchse_);
    }
    geladen_->attachAxis(zeitAchse_);
    geladen_->attachAxis(ladeAchse_);
    QFont klein = font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    for (QAbstractAxis* a : chart_->axes()) {
        a->setTitleFont(klein);
        a->setLabelsFont(klein);
    }

    ansicht_ = new QChartView(chart_, this);
    ansicht_->setObjectName(QStringLiteral("verbrauchsAnsicht"));
    ansicht_->setRenderHint(QPainter::Antialiasing);
    ansicht_->setAccessibleName(sp.verbrauchPro100km() + QStringLiteral(", ") + sp.kwhGeladen());
    ansicht_->setFrameShape(QFrame::NoFrame);

    leer_ = new QLabel(sp.keineVerbrauchsdaten(), this);
    leer_->setObjectName(QStringLiteral("keineVerbrauchsdaten"));
    leer_->setAlignment(Qt::AlignCenter);
    leer_->setWordWrap(true);

    auto* seite = new QWidget(this);
    auto* seitenLayout = new QVBoxLayout(seite);
    seitenLayout->setContentsMargins(0, 0, 0, 0);
    seitenLayout->setSpacing(2);
    seitenLayout->addWidget(ansicht_, 1);
    auto* legende = new QWidget(seite);
    legende->setObjectName(QStringLiteral("legende"));
    auto* fluss = new FlussLayout(legende, 12);
    fluss->setContentsMargins(4, 0, 4, 2);
    const std::array<QLineSeries*, 3> reihen{verbrauch_, geladen_, durchschnitt_};
    for (size_t i = 0; i < reihen.size(); ++i) {
        auto* eintrag = new QWidget(legende);
        auto* zeile = new QHBoxLayout(eintrag);
        zeile->setContentsMargins(0, 0, 0, 0);
        zeile->setSpacing(4);
        auto* marke = new QLabel(eintrag);
        auto* name = new QLabel(eintrag);
        name->setFont(klein);
        zeile->addWidget(marke);
        zeile->addWidget(name);
        fluss->addWidget(eintrag);
        legende_[i] = Legendeneintrag{reihen[i], eintrag, marke, name};
    }
    seitenLayout->addWidget(legende);

    stapel_ = new QStackedWidget(this);
    stapel_->addWidget(seite);
    stapel_->addWidget(leer_);
    layout->addWidget(stapel_);
    farbenSetzen();
}

void VerbrauchsDiagramm::setzeFahrten(const std::vector<Fahrt>& fahrten) {
    const auto& sp = LocalizationExtension::sp(this);
    reihen_ = verbrauchsReihen(fahrten);
    verbrauch_->replace(reihen_.verbrauch);
    geladen_->replace(reihen_.geladen);
    durchschnitt_->clear();
    if (reihen_.leer()) {
        stapel_->setCurrentWidget(leer_);
        return;
    }
    stapel_->setCurrentWidget(ansicht_->parentWidget());

    double von =
        reihen_.verbrauch.isEmpty() ? reihen_.geladen.first().x() : reihen_.verbrauch.first().x();
    double bis = von;
    for (const auto* punkte : {&reihen_.verbrauch, &reihen_.geladen}) {
        if (!punkte->isEmpty()) {
            von = std::min(von, punkte->first().x());
            bis = std::max(bis, punkte->last().x());
        }
    }
    // Half a day on each side: the first and last markers stay clear of the
    // axes, and a single trip still spans a range.
    const double halberTag = 12.0 * 3600 * 1000;
    von -= halberTag;
    bis += halberTag;
    zeitAchse_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(von)),
                         QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(bis)));
    // Over most of a year a day and month alone would repeat.
    const bool langeZeit = bis - von > 300.0 * 24 * 3600 * 1000;
    zeitAchse_->setFormat(langeZeit ? QStringLiteral("MM.yyyy") : QStringLiteral("dd.MM."));
    const qsizetype punkte = std::max(reihen_.verbrauch.size(), reihen_.geladen.size());
    zeitAchse_->setTickCount(static_cast<int>(std::clamp<qsizetype>(punkte, 2, 5)));

    if (reihen_.durchschnitt) {
        const double d = *reihen_.durchschnitt;
        durchschnitt_->append(von, d);
        durchschnitt_->append(bis, d);
        durchschnitt_->setName(sp.durchschnittWert(QString::number(d, 'f', 2)));
    }
    // A series without points leaves the legend too.
    verbrauch_->setVisible(!reihen_.verbrauch.isEmpty());
    geladen_->setVisible(!reihen_.geladen.isEmpty());
    durchschnitt_->setVisible(reihen_.durchschnitt.has_value());
    legendeSetzen();
    // Small values keep a scale of their own; only an all-zero series gets 0 to 1.
    const double oben = hoechstes(reihen_.verbrauch) * kLuft;
    verbrauchAchse_->setRange(0.0, oben > 0.0 ? oben : 1.0);
    verbrauchAchse_->applyNiceNumbers();
    verbrauchAchse_->setLabelFormat(zahlenformat(*verbrauchAchse_));
    // The right axis takes the left one's lines with whole steps of its own,
    // so the grid stays one grid for both scales.
    const int linien = std::max(verbrauchAchse_->tickCount(), 2);
    const double schritt =
        std::ceil(std::max(hoechstes(reihen_.geladen) * kLuft, 1.0) / (linien - 1));
    ladeAchse_->setTickCount(linien);
    ladeAchse_->setRange(0.0, schritt * (linien - 1));
}

void VerbrauchsDiagramm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        farbenSetzen();
    }
}

void VerbrauchsDiagramm::farbenSetzen() {
    const QPalette& p = palette();
    const QColor grund = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::Text);
    // The axes' labels take their line's colour: both made readable on the chart.
    const QColor linie1 = farben::lesbar(p.color(QPalette::Highlight), grund);
    const QColor linie2 = farben::lesbar(gegenfarbe(p.color(QPalette::Highlight)), grund);

    chart_->setBackgroundBrush(grund);
    chart_->setBackgroundPen(Qt::NoPen);
    ansicht_->setBackgroundBrush(grund);

    verbrauch_->setPen(QPen(linie1, 2));
    verbrauch_->setColor(linie1);
    geladen_->setPen(QPen(linie2, 2));
    geladen_->setColor(linie2);
    durchschnitt_->setPen(QPen(text, 1.5, Qt::DashLine));

    for (QAbstractAxis* a : chart_->axes()) {
        a->setLabelsColor(text);
        a->setTitleBrush(text);
        a->setLinePenColor(p.color(QPalette::Mid));
        a->setGridLineColor(p.color(QPalette::Midlight));
    }
    // Each value axis in the colour of its line, so that the two scales are
    // not read against the wrong series.
    verbrauchAchse_->setLabelsColor(linie1);
    verbrauchAchse_->setTitleBrush(linie1);
    ladeAchse_->setLabelsColor(linie2);
    ladeAchse_->setTitleBrush(linie2);

    legendeSetzen();

    QPalette grau = leer_->palette();
    grau.setColor(QPalette::WindowText,
                  farben::lesbar(p.color(QPalette::Disabled, QPalette::WindowText),
                                 p.color(QPalette::Window)));
    leer_->setPalette(grau);
}

void VerbrauchsDiagramm::legendeSetzen() {
    if (legende_[0].eintrag == nullptr) {
        return;  // a palette change while the constructor still builds
    }
    for (const Legendeneintrag& e : legende_) {
        e.eintrag->setVisible(e.reihe->isVisible());
        e.name->setText(e.reihe->name());
        const int seite = e.name->fontMetrics().height() * 2 / 3;
        QPixmap bild(seite, seite);
        bild.fill(Qt::transparent);
        QPainter p(&bild);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(e.reihe->pen().color());
        if (e.reihe->pen().style() == Qt::SolidLine) {
            p.drawRoundedRect(QRectF(0, 0, seite, seite), 2, 2);
        } else {
            // The dashed average line as a short dash.
            p.drawRect(QRectF(0, seite / 2.0 - 1, seite, 2));
        }
        p.end();
        e.marke->setPixmap(bild);
    }
}

QList<QLabel*> VerbrauchsDiagramm::legendenNamen() const {
    QList<QLabel*> namen;
    for (const Legendeneintrag& e : legende_) {
        namen.append(e.name);
    }
    return namen;
}
