#include "shell/speicheranzeige.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/localization_extension.h"
#include "shell/benachrichtigungen.h"
#include "shell/ereignisverteiler.h"
#include "store/dbservice.h"

Speicheranzeige::Speicheranzeige(QWidget* parent)
    : QFrame(parent), titel_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("speicheranzeige"));
    // The tooltip colours are a pair that reads well in light and dark themes.
    setStyleSheet(QStringLiteral(
        "#speicheranzeige { background: palette(tool-tip-base);"
        " border-left: 4px solid palette(highlight); }"
        " #speicheranzeige QLabel { color: palette(tool-tip-text); background: transparent; }"));
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(14, 8, 12, 8);
    spalte->setSpacing(2);
    for (QLabel* l : {titel_, text_}) {
        // The path is the user's own and may hold anything.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        spalte->addWidget(l);
    }
    QFont fett = titel_->font();
    fett.setBold(true);
    titel_->setFont(fett);
    hide();

    if (const auto s = DBservice::stoerung()) {
        zeige(s->art, s->text);
    }
    connect(&Ereignisverteiler::instanz(), &Ereignisverteiler::gemeldet, this,
            &Speicheranzeige::zeige);
}

void Speicheranzeige::zeige(Ereignis ereignis, const QString& text) {
    const QString titel = speicherText(LocalizationExtension::sp(this), ereignis);
    if (titel.isEmpty()) {
        return;  // not the store's
    }
    if (ereignis == Ereignis::speicherWiederGut) {
        art_.reset();
        hide();
        return;
    }
    art_ = ereignis;
    titel_->setText(titel);
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    show();
}
