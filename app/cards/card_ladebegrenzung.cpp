/*
 * Offers six charge limits as chips: a short press chooses one, a long press edits its number. The
 * card never alters its shared `Config`; it changes a copy and hands that to `beiAenderung_`. What
 * it draws comes from local values, which `_updateLocalState` takes over from the record, so a
 * change becomes visible once `setzeConfig` brings a new one.
 */
#include "cards/card_ladebegrenzung.h"

#include <QHBoxLayout>
#include <QPointer>

#include "core/async.h"
#include "kit/farben.h"
#include "kit/langdruckknopf.h"
#include "kit/zahldialog.h"
#include "l10n/localization_extension.h"

namespace {

// Maps an index to its field, so that reading and writing share one table. `i` must lie between 0
// and 5, as it is not checked, and the pointer is valid only as long as `c` lives.
int* preset(Config& c, int i) {
    std::array<int*, 6> felder{&c.ladebegrenzungB1, &c.ladebegrenzungB2, &c.ladebegrenzungB3,
                               &c.ladebegrenzungB4, &c.ladebegrenzungB5, &c.ladebegrenzungB6};
    return felder[static_cast<size_t>(i)];
}

}  // namespace

// `config` must not be null, since its values are read right here. `beiAenderung` may be empty;
// presses then change nothing.
CardLadebegrenzung::CardLadebegrenzung(std::shared_ptr<const Config> config, Aenderung beiAenderung,
                                       QWidget* parent)
    : Karte(parent), config_(std::move(config)), beiAenderung_(std::move(beiAenderung)) {
    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(6);
    reihe->addStretch();
    for (int i = 0; i < 6; ++i) {
        auto* chip = new LangdruckKnopf(this);
        chip->setObjectName(QStringLiteral("chip%1").arg(i));
        chip->setMinimumSize(48, 36);
        chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        chip->setFlat(true);
        chip->setAutoFillBackground(true);
        connect(chip, &LangdruckKnopf::kurz, this, [this, i] { waehle(i); });
        connect(chip, &LangdruckKnopf::lang, this,
                [this, i] { ohneWartenAufNutzer(bearbeiten(i)); });
        chips_[static_cast<size_t>(i)] = chip;
        reihe->addWidget(chip);
    }
    reihe->addStretch();
    aussen()->addLayout(reihe);
    _updateLocalState();
    neuZeichnen();
}

void CardLadebegrenzung::setzeConfig(std::shared_ptr<const Config> config) {
    // Compares the pointers, not the contents: a record altered in place would be passed over, so
    // each change needs a new object.
    if (config == config_) {
        return;
    }
    config_ = std::move(config);
    _updateLocalState();
    neuZeichnen();
}

void CardLadebegrenzung::_updateLocalState() {
    // `preset` wants a `Config` it may write to, and the shared one is const, hence the copy.
    Config c = *config_;
    for (int i = 0; i < 6; ++i) {
        _ladebegrenzungValues[static_cast<size_t>(i)] = *preset(c, i);
    }
    _selectedLadebegrenzung = c.ladebegrenzung;
}

// Finds the chip by its value. With presets 50, 60, 70, 80, 90, 100 a limit of 80 gives 3, and 75
// gives -1, so no chip is marked. If two presets are equal, the first one counts.
int CardLadebegrenzung::ausgewaehlt() const {
    for (int i = 0; i < 6; ++i) {
        if (_ladebegrenzungValues[static_cast<size_t>(i)] == _selectedLadebegrenzung) {
            return i;
        }
    }
    return -1;
}

void CardLadebegrenzung::neuZeichnen() {
    setzeUeberschrift(LocalizationExtension::sp(this).ladebegrenzung());
    const int gewaehlt = ausgewaehlt();
    for (int i = 0; i < 6; ++i) {
        LangdruckKnopf* chip = chips_[static_cast<size_t>(i)];
        chip->setText(QString::number(_ladebegrenzungValues[static_cast<size_t>(i)]));
        // The chosen chip in the theme's accent, the others as plain buttons.
        QPalette p = palette();
        // Button and window colour are set alike in both branches, so that the flat chip with its
        // own background shows one even colour.
        if (i == gewaehlt) {
            const farben::Akzent akzent = farben::akzent(p);
            p.setColor(QPalette::Button, akzent.grund);
            p.setColor(QPalette::Window, akzent.grund);
            p.setColor(QPalette::ButtonText, akzent.schrift);
        } else {
            p.setColor(QPalette::Window, p.color(QPalette::Button));
        }
        chip->setPalette(p);
        chip->setProperty("ausgewaehlt", i == gewaehlt);
        chip->setAccessibleName(LocalizationExtension::sp(this).ladebegrenzung() +
                                QLatin1Char(' ') + chip->text() + QLatin1Char('%'));
    }
}

void CardLadebegrenzung::waehle(int i) {
    Config kopie = config_->copy();
    kopie.ladebegrenzung = _ladebegrenzungValues[static_cast<size_t>(i)];
    if (beiAenderung_) {
        beiAenderung_(kopie);
    }
}

QCoro::Task<> CardLadebegrenzung::bearbeiten(int i) {
    // A further long press while the dialog is open ends here, so at most one dialog per card
    // exists.
    if (dialogOffen_) {
        co_return;
    }
    QPointer<CardLadebegrenzung> selbst(this);
    const auto& sp = LocalizationExtension::sp(this);
    auto* dialog = new ZahlDialog(this, sp.beschriftungAendern(), {}, chip(i)->text(), 3, sp.ok(),
                                  sp.abbrechen(), true, [](const QString& t) {
                                      // An empty field closes without a change; a limit is a
                                      // percentage.
                                      return t.isEmpty() || t.toInt() <= 100;
                                  });
    dialog->setObjectName(QStringLiteral("presetDialog"));
    dialogOffen_ = true;
    const std::optional<QString> text = co_await ZahlDialog::frage(dialog);
    // The card may have gone while the dialog was open. No member may be touched before this
    // check, not even to reset the flag.
    if (!selbst) {
        co_return;
    }
    dialogOffen_ = false;
    if (text && !text->isEmpty()) {
        neuZeichnen();
        begrenzungSchreiben(i, *text);
    }
}

// Starts from `config_` as it is now, so a record that arrived while the dialog was open is not
// overwritten with older values. Text that is no decimal number is dropped.
void CardLadebegrenzung::begrenzungSchreiben(int i, const QString& text) {
    bool ok = false;
    const int wert = text.toInt(&ok, 10);
    if (!ok) {
        return;
    }
    Config kopie = config_->copy();
    *preset(kopie, i) = wert;
    // If the edited chip is the chosen one, the limit moves with it. With limit 80 on chip 3,
    // changing that chip to 85 sets both to 85; otherwise the limit would stay at 80 with no chip
    // to match. `ausgewaehlt` still sees the old values here, since only the copy has changed.
    if (i == ausgewaehlt()) {
        kopie.ladebegrenzung = wert;
    }
    if (beiAenderung_) {
        beiAenderung_(kopie);
    }
}
