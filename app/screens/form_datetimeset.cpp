/*
 * Builds a small picker screen in its constructor; everything after that runs through signal
 * connections. The picker starts at the current moment, and a label under the buttons repeats its
 * value as text on every change. The ok button closes the screen with the picker's moment, the
 * cancel button with no value, and nothing is stored here.
 */
#include "screens/form_datetimeset.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/datumzeit.h"
#include "kit/bildschirmkarte.h"
#include "kit/farben.h"
#include "kit/titelleiste.h"
#include "l10n/localization_extension.h"

FormDateTimeSet::FormDateTimeSet(QWidget* parent) : Bildschirm(parent) {
    setObjectName(QStringLiteral("FormDateTimeSet"));
    const auto& sp = LocalizationExtension::sp(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* leiste = new Titelleiste(QStringLiteral("Lade-Datum/Zeit"), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormDateTimeSet::zurueck);
    layout->addWidget(leiste);

    auto* tafel = new Bildschirmkarte({}, this);
    datumZeit_ = new QDateTimeEdit(tafel);
    datumZeit_->setObjectName(QStringLiteral("datumZeit"));
    datumZeit_->setDisplayFormat(QString::fromLatin1(datumzeit::datum));
    // The popup has to be switched on before calendarWidget() is called: with the popup off,
    // QDateTimeEdit returns null there, and the next line would get no calendar to work on.
    datumZeit_->setCalendarPopup(true);
    farben::lesbaresWochenende(datumZeit_->calendarWidget());
    datumZeit_->setDateTime(jetzt());
    tafel->inhalt()->addWidget(datumZeit_);

    ok_ = new QPushButton(QStringLiteral("ok"), tafel);
    abbruch_ = new QPushButton(sp.abbruch(), tafel);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok_);
    knoepfe->addSpacing(25);
    knoepfe->addWidget(abbruch_);
    knoepfe->addStretch();
    tafel->inhalt()->addLayout(knoepfe);
    anzeige_ = new QLabel(tafel);
    anzeige_->setObjectName(QStringLiteral("anzeige"));
    anzeige_->setAlignment(Qt::AlignCenter);
    tafel->inhalt()->addWidget(anzeige_);

    auto* mitte = new QHBoxLayout;
    mitte->setContentsMargins(12, 12, 12, 12);
    mitte->addWidget(tafel);
    layout->addLayout(mitte);
    layout->addStretch();

    const auto zeigen = [this](const QDateTime& t) {
        anzeige_->setText(datumzeit::format(t, datumzeit::datum));
    };
    // The preset went in before the connection below exists, so no signal reports it. Without this
    // call the label would stay empty until the first change.
    zeigen(datumZeit_->dateTime());
    connect(datumZeit_, &QDateTimeEdit::dateTimeChanged, this, zeigen);
    // The picker's moment is what the user sees, so that is what "ok" hands back.
    connect(ok_, &QPushButton::clicked, this, [this] { schliessen(datumZeit_->dateTime()); });
    connect(abbruch_, &QPushButton::clicked, this, [this] { schliessen(); });
}
