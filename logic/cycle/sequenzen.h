#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "control/ladezeit.h"
#include "records/aufzaehlungen.h"

class MinutenTakt;

// Start-up steps 2 to 7: version, program variant, documents directory, the
// first loads, restart detection and charge-limit check. No cloud contact:
// the window can show as soon as this has run. The whole start-up is
// Programmlauf::starte.
QCoro::Task<> programmStartLaden(QString version, QString dokumente);

// One control cycle.
QCoro::Task<> ablauf();

// Evaluate now: reload, fetch the car's data and, without server use, evaluate with commands.
QCoro::Task<> ladenAuswertungAusfuehrung();

// Reloads the records of the evaluate-now run and the vehicle data: from the
// server with server use on, else from the cloud.
QCoro::Task<> ladeDatenHoleAutodaten();

// Pending-command level of the registry's working data; no value when a counter is negative.
std::optional<Befehle> befehle();

// The minute scheduler running `zyklus` (the program run's wrapper around
// `ablauf`) every minute ("*/1 * * * *"); created once by the program run
// after the start-up's evaluation. None when the schedule is refused.
std::unique_ptr<MinutenTakt> cronJobMinute(std::function<QCoro::Task<>()> zyklus);

// Builds a scheduler for a schedule text; writes "Cron-Error" and yields none when the text is
// refused.
std::unique_ptr<MinutenTakt> cronJob(const QString& zeitplan,
                                     std::function<QCoro::Task<>()> zyklus);

// Entry of the platform's background-task service: it only reports the task as finished.
void backgroundFetchHeadlessTask(const QString& taskId,
                                 const std::function<void(const QString&)>& fertig);
