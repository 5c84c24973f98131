/*
 * Builds a form for the settings of the MQTT link, fills it from HeimBruecke and hands the edited
 * values back to it. The constructor reads the settings once; from then on the widgets hold the
 * edited state, and eingabe() collects it again when speichern() runs. speichern() passes it to
 * uebernehme(), shows a refusal in fehler_ and refreshes the status line. zeigeLage() writes that
 * line at the start, after a save and when the link signals a change. Without a link the form
 * shows default values and the save button is disabled.
 */
#include "screens/form_mqtt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "heim/heimbruecke.h"
#include "kit/bildschirmkarte.h"
#include "kit/passwortfeld.h"
#include "kit/tafel.h"
#include "l10n/localization_extension.h"
#include "l10n/mqttmeldung.h"

FormMqtt::FormMqtt(QWidget* parent) : Bildschirm(parent) {
    setObjectName(QStringLiteral("FormMqtt"));
    const auto& sp = LocalizationExtension::sp(this);
    HeimBruecke* bruecke = HeimBruecke::aktuell();
    const MqttEinstellungen e = bruecke ? bruecke->einstellungen() : MqttEinstellungen{};

    auto* tafel = baueSeite(this, sp.mqttTitel());
    auto* spalte = new QVBoxLayout(tafel);
    spalte->setContentsMargins(16, 10, 16, 10);
    auto* felder = new QFormLayout;
    felder->setRowWrapPolicy(QFormLayout::WrapLongRows);
    felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    spalte->addLayout(felder);

    an_ = neuerSchalter(sp.mqttAn(), tafel);
    an_->setObjectName(QStringLiteral("mqttAn"));
    an_->setChecked(e.an);
    felder->addRow(sp.mqttAn(), an_);

    host_ = new QLineEdit(e.host, tafel);
    host_->setObjectName(QStringLiteral("host"));
    host_->setMaxLength(253);
    host_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    felder->addRow(sp.mqttBroker(), host_);

    port_ = new QSpinBox(tafel);
    port_->setObjectName(QStringLiteral("port"));
    // The range has to be set before the value: a QSpinBox starts with 0 to 99 and would cut a
    // stored 1883 down to 99.
    port_->setRange(1, 65535);
    port_->setValue(e.port);
    felder->addRow(sp.mqttPort(), port_);

    tls_ = neuerSchalter(sp.mqttTls(), tafel);
    tls_->setObjectName(QStringLiteral("tls"));
    tls_->setChecked(e.tls);
    felder->addRow(sp.mqttTls(), tls_);

    ca_ = new QLineEdit(e.caDatei, tafel);
    ca_->setObjectName(QStringLiteral("cafile"));
    ca_->setMaxLength(4096);
    felder->addRow(sp.mqttCaDatei(), ca_);
    // Typing 8883 for TLS is what people do; the CA matters only with TLS.
    connect(tls_, &QCheckBox::toggled, this, [this](bool an) {
        // Swaps only the two standard ports: 1883 becomes 8883 when TLS goes on and returns when
        // it goes off, while a port such as 1884 stays. The handler is connected after the stored
        // state is set, so opening the screen does not rewrite a stored port; the CA field is
        // therefore enabled or disabled once by hand below.
        ca_->setEnabled(an);
        if (an && port_->value() == 1883) {
            port_->setValue(8883);
        } else if (!an && port_->value() == 8883) {
            port_->setValue(1883);
        }
    });
    ca_->setEnabled(e.tls);

    benutzer_ = new QLineEdit(e.benutzer, tafel);
    benutzer_->setObjectName(QStringLiteral("user"));
    benutzer_->setMaxLength(256);
    benutzer_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    felder->addRow(sp.mqttBenutzer(), benutzer_);

    passwort_ = new Passwortfeld(e.passwort, tafel);
    passwort_->setObjectName(QStringLiteral("password"));
    felder->addRow(sp.passwort(), passwort_);

    praefix_ = new QLineEdit(e.praefix, tafel);
    praefix_->setObjectName(QStringLiteral("prefix"));
    praefix_->setMaxLength(100);
    felder->addRow(sp.mqttPraefix(), praefix_);

    erkennung_ = neuerSchalter(sp.mqttHaErkennung(), tafel);
    erkennung_->setObjectName(QStringLiteral("discovery"));
    erkennung_->setChecked(e.haErkennung);
    felder->addRow(sp.mqttHaErkennung(), erkennung_);

    lage_ = new QLabel(tafel);
    lage_->setObjectName(QStringLiteral("lage"));
    lage_->setWordWrap(true);
    // Plain text keeps QLabel from taking markup-like characters in a message for rich text.
    lage_->setTextFormat(Qt::PlainText);
    spalte->addWidget(lage_);
    fehler_ = new QLabel(tafel);
    fehler_->setObjectName(QStringLiteral("fehler"));
    fehler_->setWordWrap(true);
    fehler_->setTextFormat(Qt::PlainText);
    fehler_->hide();
    spalte->addWidget(fehler_);

    speichern_ = new QPushButton(sp.speichern(), tafel);
    speichern_->setObjectName(QStringLiteral("speichern"));
    speichern_->setEnabled(bruecke != nullptr);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(speichern_);
    spalte->addLayout(reihe);
    connect(speichern_, &QPushButton::clicked, this, [this] { speichern(); });

    if (bruecke) {
        connect(bruecke, &HeimBruecke::lageGeaendert, this, &FormMqtt::zeigeLage);
    }
    zeigeLage();
}

FormMqtt::~FormMqtt() {
    // The field still exists here: the child widgets are deleted later, by the QWidget base
    // destructor.
    passwort_->feld()->clear();
}

// Host, CA path and prefix are trimmed, so a pasted trailing space does no harm; user name and
// password are taken as typed, since spaces may belong to them.
MqttEinstellungen FormMqtt::eingabe() const {
    MqttEinstellungen e;
    e.an = an_->isChecked();
    e.host = host_->text().trimmed();
    e.port = port_->value();
    e.tls = tls_->isChecked();
    e.caDatei = ca_->text().trimmed();
    e.benutzer = benutzer_->text();
    e.passwort = passwort_->feld()->text();
    e.praefix = praefix_->text().trimmed();
    e.haErkennung = erkennung_->isChecked();
    return e;
}

// Returns nothing when the settings were taken and otherwise the reason, which also appears in
// fehler_. The fields stay as typed, so a refused entry can be corrected; a later success hides
// the message again.
std::optional<QString> FormMqtt::speichern() {
    const auto& sp = LocalizationExtension::sp(this);
    HeimBruecke* bruecke = HeimBruecke::aktuell();
    std::optional<QString> grund;
    if (!bruecke) {
        // The program always has the link; only a screen made without it lands here.
        grund = sp.mqttLageAus();
    } else if (const std::optional<MqttGrund> g = bruecke->uebernehme(eingabe())) {
        grund = mqttMeldung(sp, *g);
    }
    fehler_->setVisible(grund.has_value());
    if (grund) {
        fehler_->setText(sp.fehler() + QStringLiteral(": ") + *grund);
    }
    zeigeLage();
    return grund;
}

// Picks one of three texts: off, connected, or connecting for the remaining states. While
// connecting, a known reason is added in brackets, as in "text (reason)"; without one the text
// stands alone.
void FormMqtt::zeigeLage() {
    const auto& sp = LocalizationExtension::sp(this);
    HeimBruecke* bruecke = HeimBruecke::aktuell();
    if (!bruecke || bruecke->lage() == HeimBruecke::Lage::aus) {
        lage_->setText(sp.mqttLageAus());
    } else if (bruecke->lage() == HeimBruecke::Lage::verbunden) {
        lage_->setText(sp.mqttLageVerbunden());
    } else {
        const std::optional<MqttGrund> grund = bruecke->lagegrund();
        lage_->setText(grund ? sp.mqttLageVerbindet() + QStringLiteral(" (") +
                                   mqttMeldung(sp, *grund) + QLatin1Char(')')
                             : sp.mqttLageVerbindet());
    }
}
