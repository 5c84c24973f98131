// The home screen: title bar with the menu, the column of the six cards and
// the floating refresh button.
#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class Karte;
class QAction;
class QFrame;
class QLabel;
class QPushButton;
class Wartanzeige;
class QDialog;
class Ladescreen;
class Programmlauf;
class QMenu;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Titelleiste;

class MyHomePage : public QWidget {
    Q_OBJECT
  public:
    explicit MyHomePage(QString title, QWidget* parent = nullptr);
    ~MyHomePage() override;

    QString title() const { return title_; }

    // Redraws every card from the registry.
    void refreshHome();
    // Asks for one redraw in the next turn of the event loop; several asks in
    // one turn give one redraw.
    void neuZeichnenBald();

    // The refresh button's run: the program run's refresh, then a redraw
    // and what became of it. A short grace under the overlay, so that a fast
    // answer feels instant; after it the window is free again and the busy
    // indicator says what the run waits for.
    QCoro::Task<> aktualisieren();
    // The home screen's part of the start-up: the same for the run's first
    // evaluation, then a redraw. Ends once the window is on screen.
    QCoro::Task<> startAbwarten(Programmlauf& lauf);

    // The busy indicator; the application object places it at the foot of
    // the window, so that every screen shows it.
    Wartanzeige* wartanzeige() const { return wartanzeige_; }
    // The note that the cloud login has not gone through, with the way to
    // the credentials screen, or to the contact switch while cloud contact
    // is off; hidden while the login has gone through.
    QFrame* anmeldeHinweis() const { return anmeldeHinweis_; }
    QPushButton* anmeldeKnopf() const { return anmeldeKnopf_; }

    // The menu handler, by selection value.
    void menueGewaehlt(const QString& wert);
    // The language submenu: saves the choice and restarts the program.
    QCoro::Task<> spracheWaehlen(QString code);
    // How the program is restarted; tests put a counter in its place.
    void setzeNeustart(std::function<void()> neustart) { neustart_ = std::move(neustart); }

    // Builds the menu anew from the routes the navigator knows.
    void baueMenue();
    // Opens the menu below its button, inside the window.
    void zeigeMenue();
    // The About message: version, Qt version and where the records are kept.
    QDialog* zeigeUeber();
    // What Quit does; the application object hands in its orderly end.
    void setzeBeenden(std::function<void()> beenden) { beenden_ = std::move(beenden); }

    const QList<Karte*>& karten() const { return karten_; }
    // The entries that lead to a screen, and the languages.
    QMenu* menue() const { return menue_; }
    // What the menu button opens: the entries above, then About and Quit.
    QMenu* knopfMenue() const { return knopfMenue_; }
    // Quit (Ctrl+Q); the window carries it, so that it acts on every screen.
    QAction* beendenAktion() const { return beendenAktion_; }
    // F5 and Ctrl+, act on the home screen only, as its buttons do.
    QAction* aktualisierenAktion() const { return aktualisierenAktion_; }
    QAction* einstellungenAktion() const { return einstellungenAktion_; }
    QToolButton* menueKnopf() const { return menueKnopf_; }
    QToolButton* aktualisierenKnopf() const { return aktualisieren_; }
    Titelleiste* titelleiste() const { return titelleiste_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objekt, QEvent* event) override;

  private:
    QCoro::Task<> oeffne(QString route, bool danachNeuZeichnen);
    // What the run's start or a refresh waits for: the login while there is
    // no session, then the car's data.
    QString wartegrund() const;
    // The overlay for the grace time, then the indicator under `schluessel`.
    void warteBeginnt(const QString& schluessel);
    void warteEndet(const QString& schluessel);
    void aktualisierenFreigeben();
    void zeigeAnmeldeHinweis();
    // Brings the cloud contact card into view, its "An" button focused.
    void zeigeKontaktschalter();
    void ordneKarten(int spalten);

    QString title_;
    Titelleiste* titelleiste_;
    QToolButton* menueKnopf_;
    QMenu* menue_;
    QMenu* knopfMenue_;
    QAction* ueberAktion_;
    QAction* beendenAktion_;
    QAction* aktualisierenAktion_;
    QAction* einstellungenAktion_;
    QToolButton* aktualisieren_;
    QList<Karte*> karten_;
    QScrollArea* kartenSpalte_;
    QWidget* spaltenHalter_;
    QVBoxLayout* links_;
    QVBoxLayout* rechts_;
    QHBoxLayout* spalten_;
    int spaltenZahl_ = 0;
    std::unique_ptr<Ladescreen> schonfrist_;
    Wartanzeige* wartanzeige_;
    QFrame* anmeldeHinweis_;
    QLabel* anmeldeText_;
    QPushButton* anmeldeKnopf_;
    bool startLaeuft_ = false;
    bool neuZeichnenAngefragt_ = false;
    std::function<void()> neustart_;
    std::function<void()> beenden_;
};
