// Text from outside (log lines of the paired installation, error texts of the
// cloud and the server) shows as the characters it holds wherever the window
// shows it: no markup is read, no file it names is opened, no line of any
// length is laid out whole.
#include <sys/inotify.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <vector>

#include "kit/dialoge.h"
#include "kit/karte.h"
#include "kit/kurzmeldung.h"
#include "kit/titelleiste.h"
#include "oberflaeche.h"
#include "screens/form_infos.h"
#include "shell/benachrichtiger.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.left(120).toStdString() << (s.size() > 120 ? "…" : "") << '"';
}

namespace {

struct Fremdtext {
    const char* name;
    QString text;
};

// What each place is fed: markup that would load a file or /dev/zero, format,
// link, a 200 kB line and control characters.
std::vector<Fremdtext> fremdtexte(const QString& bild) {
    const QChar steuer[] = {u'a',  u'\x1b', u'[',    u'3',    u'1', u'm',  u'r',
                            u'o',  u't',    u'\x1b', u'[',    u'0', u'm',  u'\x07',
                            u'\0', u'b',    u'\x7f', u'\x9b', u'c', u'\t', u'\u202e',
                            u'd',  u'\r',   u'\n',   u'e'};
    return {
        {"bild", QStringLiteral("10.03 12:00 <img src=\"%1\"> Batterie").arg(bild)},
        {"nullgeraet", QStringLiteral("10.03 12:00 <img src=\"/dev/zero\" width=\"9\">")},
        {"fett", QStringLiteral("<b>fett</b> &amp; <i>schief</i>")},
        {"verweis", QStringLiteral("<a href=\"file:///etc/passwd\">hier</a> <qt>x</qt>")},
        {"lang", QString(200 * 1024, u'x')},
        {"steuerzeichen", QString(steuer, std::size(steuer))},
    };
}

// Tells whether anything opened the file since the watch began.
class OeffnenWaechter {
  public:
    explicit OeffnenWaechter(const QString& pfad) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            inotify_add_watch(fd_, QFile::encodeName(pfad).constData(), IN_OPEN | IN_ACCESS);
        }
    }
    ~OeffnenWaechter() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool bereit() const { return fd_ >= 0; }
    bool geoeffnet() const {
        char puffer[4096];
        return ::read(fd_, puffer, sizeof puffer) > 0;
    }

  private:
    int fd_;
};

// Shown as it is, or its start cut with "…" in place of the rest.
::testing::AssertionResult woertlich(const QString& gezeigt, const QString& text) {
    if (gezeigt == text) {
        return ::testing::AssertionSuccess();
    }
    if (gezeigt.size() > 1 && gezeigt.size() < text.size() && gezeigt.endsWith(QChar(0x2026)) &&
        text.startsWith(gezeigt.chopped(1))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "shown \"" << gezeigt.left(200).toStdString()
                                         << "\" for \"" << text.left(200).toStdString() << "\"";
}

// What a label shows: its text, if it is read as plain text. Invisible break
// points (U+200B) let a long word wrap; they show nothing.
::testing::AssertionResult zeigtWoertlich(const QLabel* label, const QString& text) {
    if (label == nullptr) {
        return ::testing::AssertionFailure() << "no label";
    }
    if (label->textFormat() != Qt::PlainText) {
        return ::testing::AssertionFailure()
               << "label reads markup: " << label->objectName().toStdString();
    }
    return woertlich(QString(label->text()).remove(QChar(0x200b)), text);
}

QLabel* tooltipLabel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible()) {
            return static_cast<QLabel*>(w);
        }
    }
    return nullptr;
}

class FremdtextTest : public OberflaechenTest {
  protected:
    void SetUp() override {
        OberflaechenTest::SetUp();
        bild = dir.filePath(QStringLiteral("bild.png"));
        QImage(8, 8, QImage::Format_RGB32).save(bild);
    }
    void TearDown() override {
        QToolTip::hideText();
        OberflaechenTest::TearDown();
    }
    QString bild;
};

TEST_F(FremdtextTest, LogListeUndTooltipZeigenDenTextWieErIst) {
    const auto texte = fremdtexte(bild);
    OeffnenWaechter waechter(bild);
    ASSERT_TRUE(waechter.bereit());
    QStringList zeilen;
    for (const auto& t : texte) {
        zeilen.append(t.text);
    }
    globals::logging->verbindungen = zeilen;
    FormInfos form;
    form.resize(480, 900);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QListView* liste = form.liste();

    for (int i = 0; i < int(texte.size()); ++i) {
        SCOPED_TRACE(texte[i].name);
        const QString& text = texte[i].text;
        const QModelIndex zeile = liste->model()->index(i, 0);
        EXPECT_TRUE(
            woertlich(zeile.data().toString(),
                      QString(text).replace(QLatin1Char('\n'), QStringLiteral(" \u21b5 "))));

        liste->scrollTo(zeile);
        const QPoint punkt = liste->visualRect(zeile).center();
        QHelpEvent hilfe(QEvent::ToolTip, punkt, liste->viewport()->mapToGlobal(punkt));
        QApplication::sendEvent(liste->viewport(), &hilfe);
        QLabel* tip = tooltipLabel();
        ASSERT_NE(tip, nullptr);
        tip->repaint();
        // Read as the tooltip reads it: the markup it holds stands for the text only.
        QTextDocument gelesen;
        gelesen.setHtml(tip->text());
        // A carriage return breaks the line there, as a line feed does.
        EXPECT_TRUE(woertlich(gelesen.toPlainText(),
                              QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        QToolTip::hideText();
    }
    liste->viewport()->repaint();
    EXPECT_FALSE(waechter.geoeffnet()) << "a file named in a line was opened";
}

TEST_F(FremdtextTest, DialogeZeilenUndMeldungenZeigenDenTextWieErIst) {
    OeffnenWaechter waechter(bild);
    ASSERT_TRUE(waechter.bereit());
    QWidget fenster;
    fenster.resize(480, 900);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    const int bildschirm = fenster.screen()->availableGeometry().width();

    for (const auto& [name, text] : fremdtexte(bild)) {
        SCOPED_TRACE(name);
        // An error text of the server or the cloud, as its dialog shows it.
        QDialog* dialog = showAlertDialog(&fenster, text, text);
        QApplication::processEvents();
        EXPECT_TRUE(zeigtWoertlich(dialog->findChild<QLabel*>(QStringLiteral("titel")), text));
        EXPECT_TRUE(zeigtWoertlich(dialog->findChild<QLabel*>(QStringLiteral("nachricht")), text));
        EXPECT_LE(dialog->width(), bildschirm) << "the dialog runs off the screen";
        dialog->close();

        // A status row of a card, a title bar, a short message.
        KartenZeile reihe({text, text});
        reihe.show();
        EXPECT_TRUE(zeigtWoertlich(reihe.feld(0), text));
        EXPECT_TRUE(zeigtWoertlich(reihe.feld(1), text));
        Titelleiste leiste(text, true);
        leiste.show();
        EXPECT_TRUE(zeigtWoertlich(leiste.findChild<QLabel*>(QStringLiteral("titel")), text));
        EXPECT_TRUE(zeigtWoertlich(Kurzmeldung::zeigen(&fenster, text), text));
        QApplication::processEvents();
    }
    EXPECT_FALSE(waechter.geoeffnet()) << "a file named in a text was opened";
}

// ----- notifications ---------------------------------------------------------

// A notification service of its own on a bus of its own: takes down what it
// is sent and says what it can do.
class Mitschreiber : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QStringList faehigkeiten{QStringLiteral("body"), QStringLiteral("body-markup")};
    std::vector<std::pair<QString, QString>> erhalten;  // summary, body

  public slots:
    QStringList GetCapabilities() { return faehigkeiten; }
    uint Notify(const QString& /*app*/, uint /*ersetzt*/, const QString& /*symbol*/,
                const QString& titel, const QString& text, const QStringList& /*aktionen*/,
                const QVariantMap& /*hinweise*/, int /*dauer*/) {
        erhalten.emplace_back(titel, text);
        return uint(erhalten.size());
    }
};

// What a service that reads markup shows for a body: the entities stand for
// their characters, and no tag is left to act on.
QString alsMarkupGelesen(QString body) {
    if (body.contains(QLatin1Char('<'))) {
        return QStringLiteral("<tag>");
    }
    return body.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

class Benachrichtigung : public FremdtextTest {
  protected:
    void SetUp() override {
        FremdtextTest::SetUp();
        const QString programm = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(programm.isEmpty()) << "dbus-daemon is needed (scripts/setup installs it)";
        // No service directories: nothing installed on this machine is started.
        QFile konfiguration(dir.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(konfiguration.open(QIODevice::WriteOnly));
        konfiguration.write(QStringLiteral(R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>)")
                                .arg(dir.path())
                                .toUtf8());
        konfiguration.close();
        daemon.start(programm, {QStringLiteral("--config-file=") + konfiguration.fileName(),
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForReadyRead(10000)) << daemon.readAllStandardError().toStdString();
        adresse = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(adresse.isEmpty());
        dienstBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(adresse, QStringLiteral("dienst")));
        kundenBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(adresse, QStringLiteral("kunde")));
        ASSERT_TRUE(dienstBus->isConnected() && kundenBus->isConnected());
    }
    void TearDown() override {
        dienstBus.reset();
        kundenBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("dienst"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kunde"));
        daemon.terminate();
        daemon.waitForFinished(5000);
        FremdtextTest::TearDown();
    }
    void dienstStarten() {
        ASSERT_TRUE(dienstBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                              &dienst, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(dienstBus->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    // The answers come in on the bus's own thread; at most ten seconds of
    // real time. The caller asserts what it waited for.
    template <class Bedingung>
    static void warteBis(Bedingung fertig) {
        laufeBisDass(fertig, std::chrono::seconds(10));
    }
    void erhaltenAbwarten(size_t anzahl) {
        warteBis([&] { return dienst.erhalten.size() >= anzahl; });
        ASSERT_EQ(dienst.erhalten.size(), anzahl);
    }

    QProcess daemon;
    QString adresse;
    std::unique_ptr<QDBusConnection> dienstBus;
    std::unique_ptr<QDBusConnection> kundenBus;
    Mitschreiber dienst;
};

TEST_F(Benachrichtigung, DerTextKommtBeimDienstAlsTextAn) {
    dienstStarten();
    for (const bool liestMarkup : {true, false}) {
        SCOPED_TRACE(liestMarkup ? "service reads markup" : "service reads none");
        if (!liestMarkup) {
            dienst.faehigkeiten = {QStringLiteral("body")};
        }
        DesktopBenachrichtiger benachrichtiger(*kundenBus);
        ASSERT_TRUE(benachrichtiger.kannZeigen());
        warteBis([&] { return benachrichtiger.liestMarkup().has_value(); });
        ASSERT_EQ(benachrichtiger.liestMarkup(), liestMarkup);
        dienst.erhalten.clear();
        const auto texte = fremdtexte(bild);
        for (const auto& [name, text] : texte) {
            benachrichtiger.zeige(QStringLiteral("Befehl aufgegeben"), text);
        }
        ASSERT_NO_FATAL_FAILURE(erhaltenAbwarten(texte.size()));
        for (size_t i = 0; i < texte.size(); ++i) {
            SCOPED_TRACE(texte[i].name);
            EXPECT_EQ(dienst.erhalten[i].first, "Befehl aufgegeben");
            const QString& body = dienst.erhalten[i].second;
            // A D-Bus string cannot hold a NUL: it shows as U+FFFD, not as the end.
            const QString text = QString(texte[i].text).replace(QChar(u'\0'), QChar(0xfffd));
            EXPECT_TRUE(woertlich(liestMarkup ? alsMarkupGelesen(body) : body, text));
        }
    }
}

TEST_F(Benachrichtigung, OhneDienstKannNichtsGezeigtWerden) {
    DesktopBenachrichtiger benachrichtiger(*kundenBus);
    EXPECT_TRUE(benachrichtiger.kannZeigen()) << "until the bus has answered";
    warteBis([&] { return !benachrichtiger.kannZeigen(); });
    EXPECT_FALSE(benachrichtiger.kannZeigen());
    // A service started later is found.
    dienstStarten();
    warteBis([&] { return benachrichtiger.kannZeigen(); });
    ASSERT_TRUE(benachrichtiger.kannZeigen());
    benachrichtiger.zeige(QStringLiteral("t"), QStringLiteral("<b>"));
    ASSERT_NO_FATAL_FAILURE(erhaltenAbwarten(1));
    EXPECT_EQ(alsMarkupGelesen(dienst.erhalten[0].second), "<b>");
}

}  // namespace

#include "test_fremdtext.moc"
