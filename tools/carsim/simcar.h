#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>

namespace carsim {

// The simulated car. It lives on the program clock and is brought up to date
// lazily, from the time elapsed since the last look, whenever somebody asks or
// changes something; so a test that moves a manual clock moves the car at once.
class SimCar {
  public:
    using TimeSource = std::function<QDateTime()>;

    struct Settings {
        double chargeRatePerMinute = 0.5;  // percent of the battery per minute
        double commandDelaySeconds = 30;   // until a pause or resume takes effect
        double climateSeconds = 600;       // how long the climate runs after a start
        bool autoStartWhenPlugged = false;
        bool remainingZeroWhenPaused = false;  // else paused and plugged: time for a full charge
        double rangePerPercent = 2.3;          // km of range per percent
        double latitude = 48.137154;
        double longitude = 11.576124;
        QString direction = QStringLiteral("N");
    };

    // What the car reports at one moment.
    struct Report {
        QDateTime time;
        double level = 0;  // exact, for tests
        int batteryLevel = 0;
        int batteryAutonomy = 0;
        int plugStatus = 0;
        bool charging = false;
        double chargingStatus = 0;  // 1.0 charging, 0.0 not
        int chargingRemainingTime = 0;
        int totalMileage = 0;
        bool climateOn = false;
        QDateTime climateChanged;
        QString targetTemperature;
        double latitude = 0;
        double longitude = 0;
        QString direction;
        QDateTime positionTime;
    };

    explicit SimCar(TimeSource zeit);

    Settings& settings() { return settings_; }
    Report report();

    // Test controls, effective at once.
    void setLevel(double percent);
    void plugIn();                   // plug status 1; starts charging if auto-start is on
    void unplug();                   // plug status 0; charging stops
    void setPlugStatus(int status);  // any value the car may report (1 or more is plugged)
    void startCharging();            // only while plugged in and not full
    void stopCharging();
    void drive(int km, double percentUsed);  // unplugs first
    void setMileage(int km);
    void moveTo(double latitude, double longitude);

    // Cloud commands: the charge change comes after the command delay, the climate at once.
    void commandCharge(bool resume);
    void commandClimate(const QString& targetTemperature);

    // Time at which the earliest pending charge change takes effect; invalid when none.
    QDateTime pendingChargeChange();

  private:
    void catchUp();                          // bring the car to now
    void chargeUntil(const QDateTime& bis);  // integrate the level up to `bis`
    bool plugged() const { return plug_ >= 1; }
    bool full() const { return level_ >= 100.0 - 1e-9; }
    int remainingMinutes() const;

    TimeSource zeit_;
    Settings settings_;
    QDateTime stand_;  // the car is up to date until here
    double level_ = 50;
    int plug_ = 0;
    bool charging_ = false;
    std::multimap<QDateTime, bool> pending_;  // when -> resume (true) or pause (false)
    int mileage_ = 0;
    QDateTime climateStart_;
    QDateTime climateUntil_;
    QString targetTemperature_;
    QDateTime positionTime_;
    double latitude_ = 0;
    double longitude_ = 0;
    bool positionSet_ = false;
};

}  // namespace carsim
