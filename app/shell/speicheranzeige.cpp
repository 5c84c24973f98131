#include "shell/speicheranzeige.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/localization_extension.h"
#include "shell/benachrichtigungen.h"
#include "shell/ereignisverteiler.h"
#include "store/dbservice.h"

namespace {

constexpr int kStreifen = 4;  // the coloured edge that marks it as a notice

}  // namespace

Speicheranzeige::Speicheranzeige(QWidget* parent)
    : QFrame(parent), titel_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("speicheranzeige"));
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(kStreifen + 10, 8, 12, 8);
    spalte->setSpacing(2);
    for (QLabel* l : {titel_, text_}) {
        // The tooltip colours are a pair that reads well in light and dark themes.
        l->setForegroundRole(QPalette::ToolTipText);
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

void Speicheranzeige::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.fillRect(QRect(0, 0, kStreifen, height()), palette().color(QPalette::Highlight));
    QFrame::paintEvent(event);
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
