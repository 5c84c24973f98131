/*
 * Models battery, plug, climate and position as state that advances only when someone looks.
 * Reports, controls and commands all begin with catchUp(), directly or through another method; it
 * replays the due charge changes in time order and integrates the level up to now. Changing state
 * before that would apply the change to time already past.
 */
#include "simcar.h"

#include <algorithm>
#include <cmath>

namespace carsim {

SimCar::SimCar(TimeSource zeit) : zeit_(std::move(zeit)) {
    stand_ = zeit_();
    climateStart_ = stand_;
    positionTime_ = stand_;
}

// Treats charging state and rate as constant from stand_ to bis, so the caller must split the span
// at each change. At 0.5 percent per minute, 90 seconds lift 50 to 50.75. Reaching full switches
// charging off.
void SimCar::chargeUntil(const QDateTime& bis) {
    if (bis <= stand_) {
        return;
    }
    if (charging_ && plugged() && !full()) {
        const double minuten = double(stand_.msecsTo(bis)) / 60000.0;
        level_ = std::min(100.0, level_ + settings_.chargeRatePerMinute * minuten);
        // Keep sums of many small steps from ending at 99.9999999.
        level_ = std::round(level_ * 1e6) / 1e6;
    }
    if (full()) {
        charging_ = false;
    }
    stand_ = bis;
}

void SimCar::catchUp() {
    const QDateTime now = zeit_();
    // Charges up to the moment of each change under the old state, then switches. If the last look
    // was 10 minutes ago and a pause fell due 2 minutes ago, only 8 minutes count: 50 becomes 54
    // at rate 0.5.
    while (!pending_.empty() && pending_.begin()->first <= now) {
        auto knoten = pending_.extract(pending_.begin());
        chargeUntil(knoten.key());
        // The car ignores a resume it cannot follow.
        charging_ = knoten.mapped() && plugged() && !full();
    }
    chargeUntil(now);
}

int SimCar::remainingMinutes() const {
    if (!plugged() || full() || settings_.chargeRatePerMinute <= 0) {
        return 0;
    }
    if (!charging_ && settings_.remainingZeroWhenPaused) {
        return 0;
    }
    // Rounds up: 49.8 percent missing at 0.5 gives 99.6, so 100 minutes. The small term keeps a
    // rounding error from adding a minute.
    return int(std::ceil((100.0 - level_) / settings_.chargeRatePerMinute - 1e-9));
}

SimCar::Report SimCar::report() {
    catchUp();
    Report r;
    r.time = stand_;
    r.level = level_;
    r.batteryLevel = int(std::floor(level_ + 1e-9));
    r.batteryAutonomy = int(std::lround(r.batteryLevel * settings_.rangePerPercent));
    r.plugStatus = plug_;
    r.charging = charging_;
    r.chargingStatus = charging_ ? 1.0 : 0.0;
    r.chargingRemainingTime = remainingMinutes();
    r.totalMileage = mileage_;
    r.climateOn = climateUntil_.isValid() && stand_ < climateUntil_;
    // The end time once the climate has run out, otherwise the last start, or the car's creation
    // before any start.
    r.climateChanged = climateUntil_.isValid() && !r.climateOn ? climateUntil_ : climateStart_;
    r.targetTemperature = targetTemperature_;
    r.latitude = positionSet_ ? latitude_ : settings_.latitude;
    r.longitude = positionSet_ ? longitude_ : settings_.longitude;
    r.direction = settings_.direction;
    r.positionTime = positionTime_;
    return r;
}

void SimCar::setLevel(double percent) {
    catchUp();
    level_ = std::clamp(percent, 0.0, 100.0);
    if (full()) {
        charging_ = false;
    }
}

void SimCar::plugIn() {
    setPlugStatus(1);
}

void SimCar::unplug() {
    setPlugStatus(0);
}

// Auto-start acts only on the step from unplugged to plugged, so going from 1 to 2 does not resume
// a paused charge.
void SimCar::setPlugStatus(int status) {
    catchUp();
    const bool warEingesteckt = plugged();
    plug_ = status;
    if (!plugged()) {
        charging_ = false;
    } else if (!warEingesteckt && settings_.autoStartWhenPlugged && !full()) {
        charging_ = true;
    }
}

void SimCar::startCharging() {
    catchUp();
    charging_ = plugged() && !full();
}

void SimCar::stopCharging() {
    catchUp();
    charging_ = false;
}

void SimCar::drive(int km, double percentUsed) {
    setPlugStatus(0);
    mileage_ += std::max(0, km);
    level_ = std::max(0.0, level_ - std::max(0.0, percentUsed));
    // A little way north-east per km, so that a trip shows in the position.
    const Report r = report();
    latitude_ = r.latitude + km * 0.001;
    longitude_ = r.longitude + km * 0.001;
    positionSet_ = true;
    positionTime_ = stand_;
}

void SimCar::setMileage(int km) {
    catchUp();
    mileage_ = km;
}

void SimCar::moveTo(double latitude, double longitude) {
    catchUp();
    latitude_ = latitude;
    longitude_ = longitude;
    positionSet_ = true;
    positionTime_ = stand_;
}

void SimCar::commandCharge(bool resume) {
    catchUp();
    // Commands queue up without replacing each other; with equal due times the later one is
    // applied last and wins.
    pending_.emplace(stand_.addMSecs(qRound64(settings_.commandDelaySeconds * 1000)), resume);
}

void SimCar::commandClimate(const QString& targetTemperature) {
    catchUp();
    climateStart_ = stand_;
    climateUntil_ = stand_.addMSecs(qRound64(settings_.climateSeconds * 1000));
    targetTemperature_ = targetTemperature;
}

QDateTime SimCar::pendingChargeChange() {
    catchUp();
    return pending_.empty() ? QDateTime() : pending_.begin()->first;
}

}  // namespace carsim
