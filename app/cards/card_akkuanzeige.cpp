/*
 * Draws the battery card from the current records: a bar with level and charge limit, and below it
 * rows with durations, clock times, range and mileage. `neuZeichnen` reads the records, hands
 * level and limit to `Akkubalken::setze` and rebuilds the rows, taking its times from the two
 * static methods. Until vehicle data has been received the bar gets -1 and the rows show the text
 * for unknown.
 */
#include "cards/card_akkuanzeige.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "cards/empfangen.h"
#include "control/ladezeit.h"
#include "core/clock.h"
#include "core/datumzeit.h"
#include "cycle/stand.h"
#include "kit/farben.h"
#include "l10n/localization_extension.h"

namespace {

int minutenBis(int ziel) {
    return ladeDauer(ziel, aktuellerStand().autoInfos->batteryStatus);
}

}  // namespace

Akkubalken::Akkubalken(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("akkubalken"));
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A negative `stand` means that no level is known: `text` then gives the unknown text, and the bar
// stays without a fill. The accessible name is renewed here because the figure is only painted,
// not held by a label.
void Akkubalken::setze(int stand, int grenze) {
    stand_ = stand;
    grenze_ = grenze;
    setAccessibleName(text());
    update();
}

QString Akkubalken::text() const {
    return stand_ < 0 ? empfangen::kUnbekannt : QString::number(stand_) + QLatin1Char('%');
}

QSize Akkubalken::sizeHint() const {
    return {200, 50};
}

void Akkubalken::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so that the outline, one pixel wide, lies wholly inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::AlternateBase));
    p.drawRoundedRect(r, 6, 6);

    // The clamp keeps the fill within the frame: -1 gives 0 and no fill, 50 gives half the width,
    // and a level above 100 gives the full width.
    const double anteil = std::clamp(stand_, 0, 100) / 100.0;
    if (anteil > 0) {
        QRectF voll = r;
        voll.setWidth(r.width() * anteil);
        // The level's figure is drawn over the fill: on a dark theme the fill
        // darkens until the light text reads on it.
        const QColor farbe =
            farben::lesbar(stand_ < 20 ? QColor(0xe5, 0x73, 0x73) : QColor(0x66, 0xbb, 0x6a),
                           palette().color(QPalette::WindowText));
        p.setPen(Qt::NoPen);
        p.setBrush(farbe);
        p.drawRoundedRect(voll, 6, 6);
    }
    // At 0 or 100 the mark would fall on the edge of the frame, so it is left out. For a widget
    // 200 wide `r` measures 199, and a limit of 80 puts the line at 0.5 + 159.2 = 159.7. It is
    // drawn after the fill to stay visible on it.
    if (grenze_ > 0 && grenze_ < 100) {
        const double x = r.left() + r.width() * grenze_ / 100.0;
        p.setPen(QPen(palette().color(QPalette::WindowText), 2, Qt::DashLine));
        p.drawLine(QPointF(x, r.top() + 3), QPointF(x, r.bottom() - 3));
    }

    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, text());
}

CardAkkuanzeige::CardAkkuanzeige(QWidget* parent) : Karte(parent), balken_(new Akkubalken(this)) {
    // The bar sits right under the heading, above the rows.
    aussen()->insertWidget(2, balken_);
    neuZeichnen();
}

// Below the target the duration is calculated from the level. A target under 100 that has been
// reached gives the fixed "0:0"; only with target 100 and a level of at least 100 is `restzeit`
// asked. 125 minutes become "2:05", since the minutes are padded to two digits and the hours are
// not.
QString CardAkkuanzeige::intToTimeLeft(int target) {
    const BatteryStatus& b = aktuellerStand().autoInfos->batteryStatus;
    int minuten = 0;
    if (b.batteryLevel < target) {
        minuten = minutenBis(target);
    } else if (target < 100) {
        return QStringLiteral("0:0");
    } else {
        minuten = restzeit(b);
    }
    return QString::number(minuten / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minuten % 60, 2, 10, QLatin1Char('0'));
}

// Counts backwards from the programme's end time for `Beenden_am`, otherwise forwards from now.
// With 90 minutes to go, an end at 07:00 gives 05:30, while without such a programme 22:00 now
// gives 23:30. The format holds the time only, so a change of day does not show.
QString CardAkkuanzeige::ladeendeUhrzeit(int target) {
    const qint64 sekunden = qint64(minutenBis(target)) * 60;
    const LadeKlimaKonfig& k = *aktuellerStand().ladeKlimaKonfig;
    if (k.ladeProgrammArt == LadeProgrammArt::Beenden_am) {
        return datumzeit::format(k.ladenDatumZeit.addSecs(-sekunden), datumzeit::uhrzeit);
    }
    return datumzeit::format(jetzt().addSecs(sekunden), datumzeit::uhrzeit);
}

void CardAkkuanzeige::neuZeichnen() {
    const auto& sp = LocalizationExtension::sp(this);
    const Arbeitsdaten& a = *aktuellerStand().arbeitsdaten;
    const BatteryStatus& b = aktuellerStand().autoInfos->batteryStatus;
    const int grenze = aktuellerStand().config->ladebegrenzung;

    setzeUeberschrift(a.prozent100Fehler ? sp.akkuwertGeschaetzt(a.klimastart100ProzentGestartet
                                                                     ? QStringLiteral("ja")
                                                                     : QStringLiteral("nein"))
                                         : sp.akkufuellstand());
    // The bar and the rows below follow the same `erhalten`, so a default level in the record is
    // never shown as a reading.
    const Stand stand = aktuellerStand();
    const bool erhalten = empfangen::fahrzeugdaten(stand);
    balken_->setze(erhalten ? b.batteryLevel : -1, grenze);

    leereZeilen();
    if (!erhalten) {
        // Without a report of the car there is nothing to count from.
        const QString u = empfangen::kUnbekannt;
        zeileAnzeigen3(sp.vollIn(), u, u);
        zeileAnzeigen3(sp.bis(grenze), u, u);
        if (stand.ladeKlimaKonfig->ladeProgrammArt == LadeProgrammArt::Beenden_am) {
            zeileAnzeigen(sp.ladenBeginntUm(), u);
        }
        zeileAnzeigen(sp.reichweite(), u);
        // The mileage has a check of its own and can be shown while the battery values are still
        // unknown.
        zeileAnzeigen(sp.kilometerstand(), empfangen::kilometerstand(stand)
                                               ? sp.km(stand.autoInfos->cockpit.totalMileage)
                                               : u);
        return;
    }
    zeileAnzeigen3(sp.vollIn(), sp.stunden(intToTimeLeft(100)), sp.uhr(ladeendeUhrzeit(100)));
    zeileAnzeigen3(sp.bis(grenze), sp.stunden(intToTimeLeft(grenze)),
                   sp.uhr(ladeendeUhrzeit(grenze)));
    // Charging is planned up to the limit, not to full, so the start time is counted with
    // `grenze`.
    if (aktuellerStand().ladeKlimaKonfig->ladeProgrammArt == LadeProgrammArt::Beenden_am) {
        zeileAnzeigen(sp.ladenBeginntUm(), sp.uhr(ladeendeUhrzeit(grenze)));
    }
    zeileAnzeigen(sp.reichweite(), sp.km(b.batteryAutonomy));
    zeileAnzeigen(sp.kilometerstand(), empfangen::kilometerstand(stand)
                                           ? sp.km(stand.autoInfos->cockpit.totalMileage)
                                           : empfangen::kUnbekannt);
}
