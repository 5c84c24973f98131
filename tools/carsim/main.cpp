// The vehicle cloud simulator as a program, for the demo and for trying the
// client by hand. It runs on the system clock until it is killed.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <optional>

#include "carsim.h"

namespace {

// ENDPOINT:KIND[=VALUE][@CALLS], e.g. battery:refuse=401@2-3, cockpit:5xx=502@4-,
// login:identity403@1, location:slow=5000. CALLS: N, N-M or N- (from N on); all if left out.
std::optional<std::pair<carsim::Endpoint, std::pair<carsim::Fault, carsim::Calls>>> parseFault(
    const QString& text) {
    using carsim::Fault;
    const QString ziel = text.section(QLatin1Char('@'), 0, 0);
    const QString aufrufe = text.section(QLatin1Char('@'), 1);
    const auto endpoint = carsim::endpointFromName(ziel.section(QLatin1Char(':'), 0, 0));
    const QString art = ziel.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
    const int wert = ziel.section(QLatin1Char('='), 1).toInt();
    if (!endpoint) {
        return std::nullopt;
    }
    const std::map<QString, Fault> arten{
        {QStringLiteral("refuse"), Fault::refuse(wert ? wert : 401)},
        {QStringLiteral("5xx"), Fault::serverError(wert ? wert : 500)},
        {QStringLiteral("notjson"), Fault::notJson()},
        {QStringLiteral("slow"), Fault::slow(wert ? wert : 60000)},
        {QStringLiteral("drop"), Fault::drop()},
        {QStringLiteral("hangup"), Fault::hangUp()},
        {QStringLiteral("identity403"), Fault::identityRefusal()},
        {QStringLiteral("chargingint"), Fault::chargingStatusInteger()},
        {QStringLiteral("noremaining"), Fault::noRemainingTime()},
        {QStringLiteral("realmileage"), Fault::realMileage()},
    };
    const auto it = arten.find(art);
    if (it == arten.end() || !it->second.fits(*endpoint)) {
        return std::nullopt;
    }
    carsim::Calls calls;
    if (!aufrufe.isEmpty()) {
        const int erster = aufrufe.section(QLatin1Char('-'), 0, 0).toInt();
        if (erster < 1) {
            return std::nullopt;
        }
        if (!aufrufe.contains(QLatin1Char('-'))) {
            calls = carsim::Calls::only(erster);
        } else if (aufrufe.endsWith(QLatin1Char('-'))) {
            calls = carsim::Calls::from(erster);
        } else {
            calls = carsim::Calls::range(erster, aufrufe.section(QLatin1Char('-'), 1).toInt());
        }
    }
    return std::make_pair(*endpoint, std::make_pair(it->second, calls));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulates the identity service, the vehicle API and one car on 127.0.0.1.\n"
        "Build the client with the cloud route set to the address printed at start."));
    p.addHelpOption();
    const QCommandLineOption port({QStringLiteral("port")},
                                  QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption level({QStringLiteral("level")},
                                   QStringLiteral("Battery level at start, percent."),
                                   QStringLiteral("percent"), QStringLiteral("50"));
    const QCommandLineOption plugged({QStringLiteral("plugged")},
                                     QStringLiteral("The car is plugged in at start."));
    const QCommandLineOption charging(
        {QStringLiteral("charging")},
        QStringLiteral("The car is plugged in and charging at start."));
    const QCommandLineOption autoStart(
        {QStringLiteral("auto-start")},
        QStringLiteral("Charging starts whenever it is plugged in."));
    const QCommandLineOption demo({QStringLiteral("demo")},
                                  QStringLiteral("Accept any login name, password and VIN."));
    const QCommandLineOption rate({QStringLiteral("rate")},
                                  QStringLiteral("Charging rate, percent per minute."),
                                  QStringLiteral("percent"), QStringLiteral("0.5"));
    const QCommandLineOption delay({QStringLiteral("command-delay")},
                                   QStringLiteral("Seconds until a pause or resume takes effect."),
                                   QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption climate({QStringLiteral("climate-seconds")},
                                     QStringLiteral("How long the climate runs after a start."),
                                     QStringLiteral("s"), QStringLiteral("600"));
    const QCommandLineOption zero(
        {QStringLiteral("remaining-zero")},
        QStringLiteral("Report 0 minutes remaining while plugged in and paused."));
    const QCommandLineOption mileage({QStringLiteral("mileage")},
                                     QStringLiteral("Odometer at start, km."), QStringLiteral("km"),
                                     QStringLiteral("12000"));
    const QCommandLineOption login({QStringLiteral("login")},
                                   QStringLiteral("Login name of the account."),
                                   QStringLiteral("name"));
    const QCommandLineOption password({QStringLiteral("password")},
                                      QStringLiteral("Password of the account."),
                                      QStringLiteral("text"));
    const QCommandLineOption vin({QStringLiteral("vin")},
                                 QStringLiteral("Vehicle identification number of the car."),
                                 QStringLiteral("vin"));
    const QCommandLineOption fault(
        {QStringLiteral("fault")},
        QStringLiteral("Inject a fault, ENDPOINT:KIND[=VALUE][@CALLS]; may be repeated. "
                       "Endpoints: login jwt persons battery cockpit location hvac charge "
                       "hvac-start. Kinds: refuse=STATUS 5xx=STATUS notjson slow=MS drop hangup "
                       "identity403 chargingint noremaining realmileage. Calls: N, N-M, N-."),
        QStringLiteral("fault"));
    const QCommandLineOption quiet({QStringLiteral("quiet")},
                                   QStringLiteral("No line per request."));
    p.addOptions({port, level, plugged, charging, autoStart, demo, rate, delay, climate, zero,
                  mileage, login, password, vin, fault, quiet});
    p.process(app);

    carsim::CarSim sim;
    auto& s = sim.settings();
    s.demo = p.isSet(demo);
    if (p.isSet(login)) {
        s.loginId = p.value(login);
    }
    if (p.isSet(password)) {
        s.password = p.value(password);
    }
    if (p.isSet(vin)) {
        s.vin = p.value(vin);
    }
    auto& car = sim.car();
    car.settings().chargeRatePerMinute = p.value(rate).toDouble();
    car.settings().commandDelaySeconds = p.value(delay).toDouble();
    car.settings().climateSeconds = p.value(climate).toDouble();
    car.settings().autoStartWhenPlugged = p.isSet(autoStart);
    car.settings().remainingZeroWhenPaused = p.isSet(zero);
    car.setLevel(p.value(level).toDouble());
    car.setMileage(p.value(mileage).toInt());
    if (p.isSet(plugged) || p.isSet(charging)) {
        car.plugIn();
    }
    if (p.isSet(charging)) {
        car.startCharging();
    }

    for (const QString& f : p.values(fault)) {
        const auto gelesen = parseFault(f);
        if (!gelesen) {
            std::fprintf(stderr, "carsim: cannot read fault \"%s\"\n", qPrintable(f));
            return 2;
        }
        sim.inject(gelesen->first, gelesen->second.first, gelesen->second.second);
    }

    QTextStream out(stdout);
    if (!p.isSet(quiet)) {
        // Endpoint and status only: the requests carry passwords, keys and tokens.
        sim.onRequest = [&out](const carsim::JournalEntry& e) {
            out << e.time.toString(QStringLiteral("HH:mm:ss")) << ' ' << e.method << ' '
                << carsim::endpointName(e.endpoint) << " -> "
                << (e.dropped ? QStringLiteral("dropped") : QString::number(e.status)) << Qt::endl;
        };
    }
    if (!sim.start(quint16(p.value(port).toUInt()))) {
        std::fprintf(stderr, "carsim: cannot listen on 127.0.0.1:%s\n", qPrintable(p.value(port)));
        return 1;
    }
    out << "carsim listening on " << sim.baseUrl() << Qt::endl;
    out << "login " << (s.demo ? QStringLiteral("(any, demo)") : s.loginId) << ", VIN "
        << (s.demo ? QStringLiteral("(any, demo)") : s.vin) << Qt::endl;
    return app.exec();
}
