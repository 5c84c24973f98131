// The programme kind selector: four buttons for the charge programme kinds;
// the fourth carries the editable percentage of its first stage. It changes
// the working copies it is given and never saves.
#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "records/config.h"
#include "records/ladeklimakonfig.h"

class LangdruckKnopf;

class CustomRadioButtonWithEdit : public QWidget {
    Q_OBJECT
  public:
    CustomRadioButtonWithEdit(std::shared_ptr<LadeKlimaKonfig> ladeKlimaKonfig,
                              std::shared_ptr<Config> config, std::function<void(int)> beiProzent,
                              QWidget* parent = nullptr);

    // The screen hands in a new working copy of the settings after a change.
    void setzeConfig(std::shared_ptr<Config> config);
    void neuZeichnen();

    void waehle(LadeProgrammArt art);
    // The percentage edit of the fourth button, as a long press opens it.
    QCoro::Task<> prozentBearbeiten();

    LangdruckKnopf* knopf(int i) const { return knoepfe_[static_cast<size_t>(i)]; }

  private:
    std::shared_ptr<LadeKlimaKonfig> ladeKlimaKonfig_;
    std::shared_ptr<Config> config_;
    std::function<void(int)> beiProzent_;
    std::array<LangdruckKnopf*, 4> knoepfe_{};
    bool dialogOffen_ = false;
};
