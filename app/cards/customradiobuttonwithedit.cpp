/*
 * Builds four buttons whose index ties them to a programme kind, and writes the choice straight
 * into the shared records it was given, so other holders of the same objects see it at once. A
 * short press goes through waehle, a long press on the last button through prozentBearbeiten; both
 * end in neuZeichnen, which derives texts and marks from the records alone.
 */
#include "cards/customradiobuttonwithedit.h"

#include <QPointer>

#include "core/async.h"
#include "kit/farben.h"
#include "kit/flusslayout.h"
#include "kit/langdruckknopf.h"
#include "kit/zahldialog.h"

namespace {

// The order is shared with the texts in neuZeichnen and with the constructor's test for button 3;
// a change here must be made there too.
constexpr std::array<LadeProgrammArt, 4> kArten{
    LadeProgrammArt::Kein_Programm, LadeProgrammArt::Beginnen_am, LadeProgrammArt::Beenden_am,
    LadeProgrammArt::Beenden80_am};

}  // namespace

CustomRadioButtonWithEdit::CustomRadioButtonWithEdit(
    std::shared_ptr<LadeKlimaKonfig> ladeKlimaKonfig, std::shared_ptr<Config> config,
    std::function<void(int)> beiProzent, QWidget* parent)
    : QWidget(parent),
      ladeKlimaKonfig_(std::move(ladeKlimaKonfig)),
      config_(std::move(config)),
      beiProzent_(std::move(beiProzent)) {
    auto* layout = new FlussLayout(this, 8);
    for (int i = 0; i < 4; ++i) {
        auto* knopf = new LangdruckKnopf(this);
        knopf->setObjectName(QStringLiteral("programm%1").arg(i));
        knopf->setMinimumWidth(100);
        knopf->setMinimumHeight(34);
        knopf->setAutoFillBackground(true);
        knopf->setFlat(true);
        const LadeProgrammArt art = kArten[static_cast<size_t>(i)];
        connect(knopf, &LangdruckKnopf::kurz, this, [this, art] { waehle(art); });
        if (i == 3) {
            knopf->setToolTip(QStringLiteral("Lang drücken zum Bearbeiten"));
            connect(knopf, &LangdruckKnopf::lang, this,
                    [this] { ohneWartenAufNutzer(prozentBearbeiten()); });
        } else {
            // Only the fourth button has something to edit.
            connect(knopf, &LangdruckKnopf::lang, this, [] {});
        }
        knoepfe_[static_cast<size_t>(i)] = knopf;
        layout->addWidget(knopf);
    }
    neuZeichnen();
}

void CustomRadioButtonWithEdit::setzeConfig(std::shared_ptr<Config> config) {
    // Must not be null: the redraw reads beendenXAm from it at once.
    config_ = std::move(config);
    neuZeichnen();
}

void CustomRadioButtonWithEdit::neuZeichnen() {
    // The last text follows the settings: beendenXAm = 80 gives "Beenden80 am".
    const std::array<QString, 4> texte{QStringLiteral("Kein Programm"), QStringLiteral("Laden ab"),
                                       QStringLiteral("Beenden am"),
                                       QStringLiteral("Beenden%1 am").arg(config_->beendenXAm)};
    for (size_t i = 0; i < 4; ++i) {
        LangdruckKnopf* knopf = knoepfe_[i];
        const bool gewaehlt = ladeKlimaKonfig_->ladeProgrammArt == kArten[i];
        knopf->setText(texte[i]);
        // Comes before setChecked, which has no effect on a button that is not checkable.
        knopf->setCheckable(true);
        knopf->setChecked(gewaehlt);
        knopf->setStyleSheet(farben::wahlknopfStil(palette(), gewaehlt));
    }
    // A new percentage can change the width of a button, so the surrounding layout is told to ask
    // for the size again.
    updateGeometry();
}

void CustomRadioButtonWithEdit::waehle(LadeProgrammArt art) {
    ladeKlimaKonfig_->ladeProgrammArt = art;
    neuZeichnen();
}

QCoro::Task<> CustomRadioButtonWithEdit::prozentBearbeiten() {
    if (dialogOffen_) {
        co_return;
    }
    QPointer<CustomRadioButtonWithEdit> selbst(this);
    auto* dialog = new ZahlDialog(this, QStringLiteral("Prozentwert eingeben"),
                                  QStringLiteral("Prozent (0-100)"),
                                  QString::number(config_->beendenXAm), 3, QStringLiteral("OK"),
                                  QStringLiteral("Abbrechen"), false, [](const QString& t) {
                                      // Accepts whole numbers from 0 to 100: "100" passes, while
                                      // "101", "-1" and an empty text do not.
                                      bool ok = false;
                                      const int v = t.toInt(&ok, 10);
                                      return ok && v >= 0 && v <= 100;
                                  });
    dialog->setObjectName(QStringLiteral("prozentDialog"));
    dialogOffen_ = true;
    const std::optional<QString> text = co_await ZahlDialog::frage(dialog);
    // The widget may be gone once the dialog is answered; nothing of it may be touched before this
    // test.
    if (!selbst) {
        co_return;
    }
    // Cleared before the cancel test, or one cancelled edit would block all later ones.
    dialogOffen_ = false;
    if (!text) {
        co_return;
    }
    const int prozent = text->toInt();
    // Goes to the config_ in force now: if setzeConfig replaced it while the dialog was open, the
    // new copy gets the value.
    config_->beendenXAm = prozent;
    neuZeichnen();
    if (beiProzent_) {
        beiProzent_(prozent);
    }
}
