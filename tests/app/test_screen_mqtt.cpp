// The home-automation screen: what it saves goes to this installation's
// settings file, owner-only, and the link takes it at once; settings that
// cannot work are refused with the reason and change nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "heim/heimbruecke.h"
#include "kit/passwortfeld.h"
#include "l10n/localization_extension.h"
#include "l10n/mqttmeldung.h"
#include "oberflaeche.h"
#include "screens/form_mqtt.h"
#include "testwerkzeug.h"

namespace {

// Gives each test a link that works on the same directory as the screen, so one click on save can
// be checked both in the file and in the link.
class MqttBildschirm : public OberflaechenTest {
  protected:
    std::unique_ptr<FormMqtt> oeffne() {
        auto form = std::make_unique<FormMqtt>();
        form->resize(480, 900);
        form->show();
        return form;
    }
    // A file that cannot be opened reads as empty bytes, so comparing before and after needs no
    // case for a missing file.
    QByteArray datei() const {
        QFile f(MqttEinstellungen::dateiPfad(dir.path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Has to be declared before the link, which is constructed with it and, by the reverse order
    // of destruction, goes away first.
    Programmlauf lauf{QStringLiteral("1.0.0"), dir.path()};
    HeimBruecke bruecke{lauf, dir.path()};
};

TEST_F(MqttBildschirm, SpeichertNurFuerDenEigentuemerUndVerbindet) {
    auto form = oeffne();
    EXPECT_EQ(form->lage()->text(), QStringLiteral("MQTT is off"));
    // A port without a listener lets the settings be valid while the connection is certain to be
    // refused.
    const quint16 niemand = freierPort();
    form->anSchalter()->click();
    form->hostFeld()->setText(QStringLiteral("127.0.0.1"));
    form->portFeld()->setValue(niemand);
    form->benutzerFeld()->setText(QStringLiteral("auto"));
    form->passwortFeld()->feld()->setText(QStringLiteral("Kv-Bildschirm-Geheim"));
    form->praefixFeld()->setText(QStringLiteral("haus/auto"));
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);

    MqttEinstellungen erwartet;
    erwartet.an = true;
    erwartet.host = QStringLiteral("127.0.0.1");
    erwartet.port = niemand;
    erwartet.benutzer = QStringLiteral("auto");
    erwartet.passwort = QStringLiteral("Kv-Bildschirm-Geheim");
    erwartet.praefix = QStringLiteral("haus/auto");
    // Read back from disk and then from the running link: the link must have the new values
    // without a restart.
    EXPECT_EQ(MqttEinstellungen::lade(dir.path()), erwartet);
    EXPECT_EQ(bruecke.einstellungen(), erwartet);
    struct stat st {};
    // Fatal on failure, as the zeroed structure would otherwise be judged as if it described the
    // file.
    ASSERT_EQ(::stat(QFile::encodeName(MqttEinstellungen::dateiPfad(dir.path())).constData(), &st),
              0);
    // The mask keeps just the permission bits; 0600 is read and write for the owner, which matters
    // as the file also holds the password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Nobody listens there: the screen says why it is not connected.
    EXPECT_TRUE(
        laufeBisDass([&] { return form->lage()->text().contains(QLatin1String("refused")); },
                     std::chrono::seconds(10)))
        << form->lage()->text().toStdString();
}

TEST_F(MqttBildschirm, UnbrauchbaresWirdMitGrundAbgelehnt) {
    auto form = oeffne();
    // Saves the untouched form once, so there is a file to compare with and the link is off before
    // the refused attempts.
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);
    const QByteArray vorher = datei();
    // The field pointers from the first form only mark which field a case means. "#" is a wildcard
    // in MQTT and cannot be part of a topic to publish to; the host is a single blank.
    for (const auto& [feld, text] : {std::pair{form->praefixFeld(), QStringLiteral("a/#")},
                                     std::pair{form->hostFeld(), QStringLiteral(" ")}}) {
        // A new form for each case keeps the bad prefix of the first out of the second, so each
        // refusal has one cause.
        auto neu = oeffne();
        neu->anSchalter()->click();
        (feld == form->praefixFeld() ? neu->praefixFeld() : neu->hostFeld())->setText(text);
        QTest::mouseClick(neu->speichernKnopf(), Qt::LeftButton);
        EXPECT_TRUE(neu->findChild<QLabel*>(QStringLiteral("fehler"))->isVisible());
        // Byte for byte the old file, and the link stays off although the switch was on in the
        // refused form.
        EXPECT_EQ(datei(), vorher);
        EXPECT_EQ(bruecke.lage(), HeimBruecke::Lage::aus);
    }
}

// Why the link is down or the settings are refused, in the user's language:
// each reason has words of its own in every language; only a failure the
// library alone can word comes through in its words.
TEST_F(MqttBildschirm, GruendeInDerSpracheDesNutzers) {
    using Art = MqttGrund::Art;
    const auto englisch = lookupAppLocalizations(QStringLiteral("en"));
    for (const char* code : {"de", "es", "fr", "pl", "ro"}) {
        const auto sp = lookupAppLocalizations(QString::fromLatin1(code));
        // Every kind, from the first to the last of the enumeration.
        for (int a = int(Art::hostUnbekannt); a <= int(Art::unbekannterSchluessel); ++a) {
            // The loop casts plain integers, so the enumeration needs to be free of gaps, and a
            // kind added after the last one is covered only once the bound moves.
            const MqttGrund g{Art(a), QStringLiteral("detail")};
            SCOPED_TRACE(std::string(code) + " " + g.text().toStdString());
            const QString text = mqttMeldung(*sp, g);
            if (g.art == Art::sonstiges) {
                EXPECT_EQ(text, g.text());
            } else {
                // Different from the English wording and from the reason's own text, so neither a
                // missing translation nor a fallback passes.
                EXPECT_NE(text, mqttMeldung(*englisch, g));
                EXPECT_NE(text, g.text());
            }
        }
    }

    sprache(QStringLiteral("de"));
    auto form = oeffne();
    // Expected texts come from the form's own translations, so the check follows a changed
    // wording.
    const AppLocalizations& de = LocalizationExtension::sp(form.get());
    form->anSchalter()->click();
    form->hostFeld()->setText(QStringLiteral("127.0.0.1"));
    form->portFeld()->setValue(freierPort());
    form->praefixFeld()->setText(QStringLiteral("a/#"));
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("fehler"))->text(),
              de.fehler() + QStringLiteral(": ") + de.mqttGrundPraefixUngueltig());
    // Only the prefix is corrected; the other fields kept their values through the refusal, and
    // the second save goes through to a connection attempt.
    form->praefixFeld()->setText(QStringLiteral("kelvaro"));
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);
    // Nobody listens there.
    EXPECT_TRUE(
        laufeBisDass([&] { return form->lage()->text().contains(de.mqttGrundVerweigert()); },
                     std::chrono::seconds(10)))
        << form->lage()->text().toStdString();
}

}  // namespace
