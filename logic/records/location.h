/*
 * Holds one position with its time as a plain aggregate.
 */
#pragma once

#include <QDateTime>

#include "records/jsonleser.h"

// The car's GPS position.
struct Location {
    // create() fills the members by position, longitude first, so their order matters.
    double gpsLongitude = 0.0;
    double gpsLatitude = 0.0;
    QDateTime lastUpdateTime;

    static Location create();
    static Location fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Location&) const = default;
};
