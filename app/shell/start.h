// The start-up of the window.
#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>

class MyApp;
class Programmlauf;

// The window's step of the program run's start-up, called once the records
// are loaded (no cloud contact yet): builds the application object into
// `app`, shows the window and ends once it is on screen under the loading
// overlay, which goes when the run's first evaluation has ended. Whatever
// the cloud does, the window is on screen as soon as the records are loaded.
std::function<QCoro::Task<>()> fensterAufbauen(std::unique_ptr<MyApp>& app, Programmlauf& lauf);

// The program run's start-up with the window above, as the program does it.
QCoro::Task<> starteAnwendung(std::unique_ptr<MyApp>& app, Programmlauf& lauf);
