// The vehicle cloud simulator as a program, for the demo and for trying the
// client by hand. It runs on the system clock until it is killed.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "carsim.h"

namespace {

// The command line, one member per option.
struct Options {
    // Having no value name, such an option takes no value, so isSet() is the only question to ask
    // of it.
    static QCommandLineOption flag(const char* name, const char* help) {
        return {{QString::fromLatin1(name)}, QString::fromLatin1(help)};
    }
    // The value name makes the parser expect a value with the option. value() falls back to the
    // standard when the option is absent, but isSet() stays false even then.
    static QCommandLineOption value(const char* name, const char* help, const char* wert,
                                    const char* standard = nullptr) {
        return {{QString::fromLatin1(name)},
                QString::fromLatin1(help),
                QString::fromLatin1(wert),
                standard ? QString::fromLatin1(standard) : QString()};
    }

    QCommandLineOption port = value("port", "Port on 127.0.0.1 (0: a free one).", "n", "0");
    QCommandLineOption level = value("level", "Battery level at start, percent.", "percent", "50");
    QCommandLineOption plugged = flag("plugged", "The car is plugged in at start.");
    QCommandLineOption charging = flag("charging", "The car is plugged in and charging at start.");
    QCommandLineOption autoStart = flag("auto-start", "Charging starts whenever it is plugged in.");
    QCommandLineOption demo = flag("demo", "Accept any login name, password and VIN.");
    QCommandLineOption rate = value("rate", "Charging rate, percent per minute.", "percent", "0.5");
    QCommandLineOption delay =
        value("command-delay", "Seconds until a pause or resume takes effect.", "s", "30");
    QCommandLineOption climate =
        value("climate-seconds", "How long the climate runs after a start.", "s", "600");
    QCommandLineOption zero =
        flag("remaining-zero", "Report 0 minutes remaining while plugged in and paused.");
    QCommandLineOption mileage = value("mileage", "Odometer at start, km.", "km", "12000");
    QCommandLineOption login = value("login", "Login name of the account.", "name");
    QCommandLineOption password = value("password", "Password of the account.", "text");
    QCommandLineOption vin = value("vin", "Vehicle identification number of the car.", "vin");
    // Without a standard, values() is an empty list when the option is absent, so no fault is
    // injected.
    QCommandLineOption fault =
        value("fault",
              "Inject a fault, ENDPOINT:KIND[=VALUE][@CALLS]; may be repeated. "
              "Endpoints: login jwt persons battery cockpit location hvac charge hvac-start. "
              "Kinds: refuse=STATUS 5xx=STATUS notjson slow=MS drop hangup identity403 chargingint "
              "noremaining realmileage deepjson=DEPTH (100000) huge=BYTES (5242880) trickle=MS per "
              "byte (5000) endless redirect=STATUS (307; 302 and the other 3xx too). "
              "Calls: N, N-M, N-.",
              "fault");
    QCommandLineOption quiet = flag("quiet", "No line per request.");

    // A new option member has to be listed here too, otherwise the parser rejects it on the
    // command line as unknown.
    void addTo(QCommandLineParser& p) const {
        p.addOptions({port, level, plugged, charging, autoStart, demo, rate, delay, climate, zero,
                      mileage, login, password, vin, fault, quiet});
    }
};

// Login name, password and VIN are overwritten only when given, so the simulator's own settings
// stand otherwise. The demo switch is assigned either way.
void applyAccount(const QCommandLineParser& p, const Options& o, carsim::CarSim::Settings& s) {
    s.demo = p.isSet(o.demo);
    if (p.isSet(o.login)) {
        s.loginId = p.value(o.login);
    }
    if (p.isSet(o.password)) {
        s.password = p.value(o.password);
    }
    if (p.isSet(o.vin)) {
        s.vin = p.value(o.vin);
    }
}

// The order matters. Plugging in reads the auto-start setting, and charging starts only in a car
// that is plugged in and not full, so settings and level come first, then the plug, then the
// charging. With --level 100 --charging the car ends up plugged in but not charging. Text that is
// not a number converts to 0.
void applyCar(const QCommandLineParser& p, const Options& o, carsim::SimCar& car) {
    car.settings().chargeRatePerMinute = p.value(o.rate).toDouble();
    car.settings().commandDelaySeconds = p.value(o.delay).toDouble();
    car.settings().climateSeconds = p.value(o.climate).toDouble();
    car.settings().autoStartWhenPlugged = p.isSet(o.autoStart);
    car.settings().remainingZeroWhenPaused = p.isSet(o.zero);
    car.setLevel(p.value(o.level).toDouble());
    car.setMileage(p.value(o.mileage).toInt());
    // --charging implies the plug, so it works without --plugged.
    if (p.isSet(o.plugged) || p.isSet(o.charging)) {
        car.plugIn();
    }
    // Needed even after plugging in, because that alone starts charging only with --auto-start.
    if (p.isSet(o.charging)) {
        car.startCharging();
    }
}

// Injects in command line order and stops at the first text it cannot read. Faults before that one
// are already in the simulator by then, so the caller has to give up on false, as main does.
bool applyFaults(const QCommandLineParser& p, const Options& o, carsim::CarSim& sim) {
    for (const QString& text : p.values(o.fault)) {
        const auto f = carsim::faultFromText(text);
        if (!f) {
            std::fprintf(stderr, "carsim: cannot read fault \"%s\"\n", qPrintable(text));
            return false;
        }
        sim.inject(f->endpoint, f->fault, f->calls);
    }
    return true;
}

// Endpoint and status only: the requests carry passwords, keys and tokens.
void logRequests(carsim::CarSim& sim, QTextStream& out) {
    // The callback holds the stream by reference, so the stream has to live as long as requests
    // are answered; main keeps it on its stack until the event loop ends. Qt::endl flushes, so
    // each line shows at once even when the output goes to a pipe.
    sim.onRequest = [&out](const carsim::JournalEntry& e) {
        out << e.time.toString(QStringLiteral("HH:mm:ss")) << ' ' << e.method << ' '
            << carsim::endpointName(e.endpoint) << " -> "
            << (e.dropped ? QStringLiteral("dropped") : QString::number(e.status)) << Qt::endl;
    };
}

}  // namespace

// Everything is configured before the server listens, so the first request already meets the
// chosen account, car and faults. The exit code is 2 for an unreadable fault, 1 when the port
// cannot be opened, and otherwise that of the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulates the identity service, the vehicle API and one car on 127.0.0.1.\n"
        "Build the client with the cloud route set to the address printed at start."));
    p.addHelpOption();
    const Options o;
    o.addTo(p);
    // Ends the program by itself after --help or on a command line it cannot parse, so the code
    // below sees only valid options.
    p.process(app);

    carsim::CarSim sim;
    applyAccount(p, o, sim.settings());
    applyCar(p, o, sim.car());
    if (!applyFaults(p, o, sim)) {
        return 2;
    }
    QTextStream out(stdout);
    if (!p.isSet(o.quiet)) {
        logRequests(sim, out);
    }
    if (!sim.start(quint16(p.value(o.port).toUInt()))) {
        std::fprintf(stderr, "carsim: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(p.value(o.port)));
        return 1;
    }
    const auto& s = sim.settings();
    // Printed only after a successful start, because with port 0 the system picks the port while
    // opening it.
    out << "carsim listening on " << sim.baseUrl() << Qt::endl;
    // In demo mode the configured name and VIN do not matter, so a placeholder is shown. The
    // password is not printed in either mode.
    out << "login " << (s.demo ? QStringLiteral("(any, demo)") : s.loginId) << ", VIN "
        << (s.demo ? QStringLiteral("(any, demo)") : s.vin) << Qt::endl;
    return app.exec();
}
