#include "screens/form_fahrttabelle.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/async.h"
#include "cycle/programmlauf.h"
#include "cycle/stand.h"
#include "kit/dialoge.h"
#include "kit/farben.h"
#include "kit/kurzmeldung.h"
#include "kit/tafel.h"
#include "kit/titelleiste.h"
#include "screens/fahrtexport.h"
#include "screens/fahrtmodell.h"
#include "screens/verbrauchsdiagramm.h"

namespace {

constexpr int kSpaltenBreite = 640;
// The chart's share of the panel at first; the user may drag the divider.
constexpr int kDiagrammHoehe = 260;
constexpr int kDiagrammMindestens = 180;

}  // namespace

// The table and its buttons show the same German texts in every language;
// the chart takes its texts from the catalogue.
FormFahrtTabelle::FormFahrtTabelle(QWidget* parent)
    : Bildschirm(parent),
      modell_(new FahrtModell(this)),
      sortierung_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("formFahrtTabelle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* leiste = new Titelleiste(QStringLiteral("Statistik"), true, this);
    connect(leiste, &Titelleiste::zurueck, this, &FormFahrtTabelle::zurueck);
    layout->addWidget(leiste);

    // On a wide window the table keeps to a centred column like the home
    // cards, instead of five narrow columns in a wide empty panel.
    auto* tafel = new Tafel(this);
    tafel->setMaximumWidth(kSpaltenBreite);
    tafel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rand = new QHBoxLayout;
    rand->setContentsMargins(10, 10, 10, 10);
    // Full width up to the column's width, centred beyond it (an alignment
    // would shrink the panel to its hint on narrow windows).
    rand->addStretch(1);
    rand->addWidget(tafel, 1000);
    rand->addStretch(1);
    layout->addLayout(rand, 1);

    auto* innen = new QVBoxLayout(tafel);
    // Narrow sides: at 480 px the five columns then fit without scrolling.
    innen->setContentsMargins(6, 12, 6, 12);
    innen->setSpacing(10);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(8);
    knoepfe->addStretch(1);
    copyText_ = new QPushButton(QStringLiteral("Copy Text"), tafel);
    copyCsv_ = new QPushButton(QStringLiteral("Copy CSV"), tafel);
    delete_ = new QPushButton(QStringLiteral("Delete"), tafel);
    copyText_->setObjectName(QStringLiteral("copyText"));
    copyCsv_->setObjectName(QStringLiteral("copyCsv"));
    delete_->setObjectName(QStringLiteral("delete"));
    for (QPushButton* k : {copyText_, copyCsv_, delete_}) {
        knoepfe->addWidget(k);
    }
    innen->addLayout(knoepfe);

    sortierung_->setSourceModel(modell_);
    sortierung_->setSortRole(FahrtModell::SortierRolle);
    tabelle_ = new QTableView(tafel);
    tabelle_->setObjectName(QStringLiteral("fahrten"));
    tabelle_->setModel(sortierung_);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setAlternatingRowColors(true);
    tabelle_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tabelle_->verticalHeader()->hide();
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView* kopf = tabelle_->horizontalHeader();
    kopf->setSectionResizeMode(QHeaderView::ResizeToContents);
    kopf->setStretchLastSection(true);
    kopf->setDefaultAlignment(Qt::AlignCenter);
    // List order until the user picks a column; a second click turns the order.
    kopf->setSortIndicator(-1, Qt::AscendingOrder);
    tabelle_->setSortingEnabled(true);

    leer_ = new QLabel(QStringLiteral("Keine Fahrten vorhanden"), tafel);
    leer_->setObjectName(QStringLiteral("keineFahrten"));
    leer_->setAlignment(Qt::AlignCenter);
    QPalette grau = leer_->palette();
    grau.setColor(QPalette::WindowText,
                  farben::lesbar(grau.color(QPalette::Disabled, QPalette::WindowText),
                                 grau.color(QPalette::Base)));
    leer_->setPalette(grau);

    // The trend above the table; the divider keeps at least a few table rows
    // and a readable chart, and neither side can be squeezed away.
    diagramm_ = new VerbrauchsDiagramm(tafel);
    diagramm_->setMinimumHeight(kDiagrammMindestens);
    tabelle_->setMinimumHeight(120);
    teiler_ = new QSplitter(Qt::Vertical, tafel);
    teiler_->setObjectName(QStringLiteral("diagrammTeiler"));
    teiler_->setChildrenCollapsible(false);
    teiler_->addWidget(diagramm_);
    teiler_->addWidget(tabelle_);
    teiler_->setStretchFactor(0, 0);
    teiler_->setStretchFactor(1, 1);
    teiler_->setSizes({kDiagrammHoehe, 10 * kDiagrammHoehe});

    inhalt_ = new QStackedWidget(tafel);
    inhalt_->addWidget(teiler_);
    inhalt_->addWidget(leer_);
    innen->addWidget(inhalt_, 1);

    connect(copyText_, &QPushButton::clicked, this, &FormFahrtTabelle::kopiereText);
    connect(copyCsv_, &QPushButton::clicked, this, &FormFahrtTabelle::kopiereCsv);
    connect(delete_, &QPushButton::clicked, this, [this] { ohneWartenAufNutzer(loeschen()); });
    neuZeichnen();
}

void FormFahrtTabelle::neuZeichnen() {
    const Stand stand = aktuellerStand();
    const auto& fahrten = stand.statistik->fahrtListe;
    modell_->setzeFahrten(fahrten);
    const bool da = !fahrten.empty();
    copyText_->setEnabled(da);
    copyCsv_->setEnabled(da);
    diagramm_->setzeFahrten(fahrten);
    inhalt_->setCurrentWidget(da ? static_cast<QWidget*>(teiler_) : leer_);
}

void FormFahrtTabelle::kopiereText() {
    QApplication::clipboard()->setText(fahrtenAlsText(aktuellerStand().statistik->fahrtListe));
    Kurzmeldung::zeigen(this, QStringLiteral("Tabellenformat kopiert!"));
}

void FormFahrtTabelle::kopiereCsv() {
    QApplication::clipboard()->setText(fahrtenAlsCsv(aktuellerStand().statistik->fahrtListe));
    Kurzmeldung::zeigen(this, QStringLiteral("CSV-Format kopiert!"));
}

QCoro::Task<> FormFahrtTabelle::loeschen() {
    QPointer<FormFahrtTabelle> selbst(this);
    if (!co_await showConfirmationDialog(this)) {
        co_return;
    }
    QCoro::Task<Befehlsausgang> geloescht =
        Programmlauf::aktuell().aendere<Statistik>([](Statistik& s) {
            s.fahrtListe.clear();
            s.fahrtListe.push_back(Fahrt::create());
        });
    // The table follows at once: rows that are gone are not shown as if kept.
    if (selbst) {
        selbst->neuZeichnen();
    }
    co_await std::move(geloescht);
}
