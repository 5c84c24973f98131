/*
 * Parses cron schedules into bit sets and runs a cycle at the minutes they name. Each alarm plans
 * its successor and then starts the cycle, or notes the minute if one is still running. Alarms and
 * cycles can outlive the MinutenTakt, so both hold a shared flag that tells them whether it still
 * exists.
 */
#include "cycle/minutentakt.h"

#include <QStringList>

#include "core/async.h"
#include "core/ausgabe.h"
#include "core/clock.h"

namespace {

// Lowest and highest value per field, in the order of the text; the weekday accepts both 0 and 7.
constexpr std::array<std::pair<int, int>, 5> bereiche{{{0, 59}, {0, 23}, {1, 31}, {1, 12}, {0, 7}}};

bool liesFeld(const QString& feld, int min, int max, std::bitset<60>& bits) {
    for (const QString& teil : feld.split(QLatin1Char(','))) {
        QString bereich = teil;
        int schritt = 1;
        const qsizetype strich = teil.indexOf(QLatin1Char('/'));
        if (strich >= 0) {
            bool ok = false;
            schritt = teil.mid(strich + 1).toInt(&ok);
            if (!ok || schritt < 1) {
                return false;
            }
            bereich = teil.left(strich);
        }
        int von = min;
        int bis = max;
        if (bereich != QLatin1String("*")) {
            const QStringList grenzen = bereich.split(QLatin1Char('-'));
            bool ok1 = false;
            bool ok2 = true;
            von = grenzen[0].toInt(&ok1);
            // A start with a step runs to the field's end: "5/15" as minutes gives 5, 20, 35 and
            // 50, while a plain "5" gives only 5.
            bis = grenzen.size() == 2 ? grenzen[1].toInt(&ok2) : (strich >= 0 ? max : von);
            if (!ok1 || !ok2 || grenzen.size() > 2 || von < min || bis > max || von > bis) {
                return false;
            }
        }
        for (int w = von; w <= bis; w += schritt) {
            bits.set(size_t(w));
        }
    }
    return true;
}

}  // namespace

std::optional<Zeitplan> Zeitplan::lies(const QString& text) {
    const QStringList felder = text.simplified().split(QLatin1Char(' '));
    if (felder.size() != 5) {
        return std::nullopt;
    }
    Zeitplan p;
    for (size_t i = 0; i < 5; ++i) {
        if (!liesFeld(felder[qsizetype(i)], bereiche[i].first, bereiche[i].second, p.felder_[i])) {
            return std::nullopt;
        }
    }
    if (p.felder_[4].test(7)) {
        p.felder_[4].set(0);  // 7 is Sunday as well
    }
    p.tagEingeschraenkt_ = !felder[2].startsWith(QLatin1Char('*'));
    p.wochentagEingeschraenkt_ = !felder[4].startsWith(QLatin1Char('*'));
    return p;
}

bool Zeitplan::passt(const QDateTime& t) const {
    const QDate d = t.date();
    const bool tag = felder_[2].test(size_t(d.day()));
    // Qt numbers Sunday 7, and the remainder makes it 0, the bit that lies() sets for either
    // spelling.
    const bool wochentag = felder_[4].test(size_t(d.dayOfWeek() % 7));
    // Classic cron: with both day fields restricted, either one suffices.
    const bool tagPasst =
        tagEingeschraenkt_ && wochentagEingeschraenkt_ ? (tag || wochentag) : (tag && wochentag);
    return felder_[0].test(size_t(t.time().minute())) && felder_[1].test(size_t(t.time().hour())) &&
           felder_[3].test(size_t(d.month())) && tagPasst;
}

QDateTime Zeitplan::naechster(const QDateTime& nach) const {
    // Dropping the seconds keeps the search on full minutes: from 10:15:30 the first candidate is
    // 10:16.
    QDateTime t(nach.date(), QTime(nach.time().hour(), nach.time().minute()), nach.timeSpec());
    // Five years cover every valid schedule (29 February on a given weekday included).
    for (int i = 0; i < 5 * 366 * 24 * 60; ++i) {
        t = t.addSecs(60);
        if (passt(t)) {
            return t;
        }
    }
    // Reached by a schedule such as "0 0 31 2 *", whose date does not exist; plane() then sets no
    // further alarm.
    return {};
}

MinutenTakt::MinutenTakt(Zeitplan plan, std::function<QCoro::Task<>()> zyklus)
    : plan_(plan), zyklus_(std::move(zyklus)), lebt_(std::make_shared<bool>(true)) {}

MinutenTakt::~MinutenTakt() {
    *lebt_ = false;
}

// Call it once: each call begins a chain of alarms of its own.
void MinutenTakt::starte() {
    plane();
}

void MinutenTakt::plane() {
    // A timer may fire a hair early; never plan the same minute twice.
    const QDateTime ab = geplant_.isValid() ? std::max(jetzt(), geplant_) : jetzt();
    const QDateTime wann = plan_.naechster(ab);
    if (!wann.isValid()) {
        return;
    }
    geplant_ = wann;
    uhr().weckeUm(wann, [this, lebt = lebt_] {
        if (*lebt) {
            // Planned first, because the cycle may run up to its first wait inside faellig() and
            // nothing here may rely on the object after that.
            plane();
            faellig();
        }
    });
}

void MinutenTakt::faellig() {
    if (laeuft_) {
        nachholen_ = true;
        return;
    }
    ohneWarten(fuehreAus());
}

QCoro::Task<> MinutenTakt::fuehreAus() {
    // This copy keeps the flag readable after the object is destroyed during the wait.
    const auto lebt = lebt_;
    do {
        // Cleared before the cycle starts, so that a minute falling due during it is still seen by
        // the loop condition.
        nachholen_ = false;
        laeuft_ = true;
        try {
            co_await zyklus_();
        } catch (const std::exception& e) {
            // An error ends only this cycle.
            diagnose(QStringLiteral("Zyklus abgebrochen: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            diagnose(QStringLiteral("Zyklus abgebrochen"));
        }
        // Members may be touched only after this check, since the destructor could have run while
        // the cycle was suspended.
        if (!*lebt) {
            co_return;
        }
        laeuft_ = false;
    } while (nachholen_);
}
