// The start-up of the window.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>

class MyApp;

// Loads the records (no cloud contact), builds the application object into
// `app` and shows the window at once; then runs the first evaluation under
// the loading overlay and redraws the cards when it ends. Whatever the cloud
// does, the window is on screen as soon as the records are loaded.
QCoro::Task<> starteAnwendung(std::unique_ptr<MyApp>& app, QString version, QString dokumente);
