// The charge limit card: six preset percentages, one of which is the limit.
// It edits nothing itself: every change goes as a new copy of the settings
// to the screen that owns them.
#pragma once

#include <qcoro/qcorotask.h>
#include <array>
#include <functional>
#include <memory>

#include "kit/karte.h"
#include "records/config.h"

class LangdruckKnopf;

class CardLadebegrenzung : public Karte {
    Q_OBJECT
  public:
    using Aenderung = std::function<void(Config)>;

    CardLadebegrenzung(std::shared_ptr<const Config> config, Aenderung beiAenderung,
                       QWidget* parent = nullptr);

    // The screen hands in its working copy after every change; only a
    // different object refreshes the kept values.
    void setzeConfig(std::shared_ptr<const Config> config);
    void neuZeichnen() override;

    // A tap on chip i: the limit becomes preset i.
    void waehle(int i);
    // The preset edit of chip i, as a long press opens it.
    QCoro::Task<> bearbeiten(int i);
    // Writes `text` into preset i; a text that is no whole number changes nothing.
    void begrenzungSchreiben(int i, const QString& text);

    // The marked chip, or -1 when no preset equals the limit.
    int ausgewaehlt() const;
    LangdruckKnopf* chip(int i) const { return chips_[static_cast<size_t>(i)]; }

  private:
    void _updateLocalState();

    std::shared_ptr<const Config> config_;
    Aenderung beiAenderung_;
    std::array<int, 6> _ladebegrenzungValues{};
    int _selectedLadebegrenzung = 0;
    std::array<LangdruckKnopf*, 6> chips_{};
    bool dialogOffen_ = false;
};
