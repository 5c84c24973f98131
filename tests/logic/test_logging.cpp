/*
 * Writes log lines through insertElement and checks both the list in memory and the one in the
 * store, then checks how steuerzeichenMaskiert renders control characters. Lines are kept newest
 * first, with the date and minute in front. Times come from the fixture's clock, which stands at
 * 10.03 12:00 until a test moves it.
 */
#include <gtest/gtest.h>

#include "core/ausgabe.h"
#include "store/dbservice.h"
#include "store/ladedaten.h"
#include "store/logeintrag.h"
#include "testumgebung.h"

namespace {

class Log : public KelvaroTest {
  protected:
    QStringList zeilen() { return globals::logging->verbindungen; }
    void log(const char* text) { warte(insertElement(QString::fromUtf8(text))); }
    // Reads afresh from the store, so comparing it with zeilen() shows that an entry was saved and
    // not just held in memory.
    QStringList gespeichert() {
        return DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen;
    }
};

TEST_F(Log, FirstEntryBringsTheStartMarker) {
    // Seven seconds show up only in the start marker, which carries seconds; the entry itself
    // stops at the minute.
    uhr().vorstellen(7);
    log("gigya2 Anmeldung OK");
    EXPECT_EQ(zeilen(),
              (QStringList{"10.03 12:00 gigya2 Anmeldung OK", "10.03 12:00:07 Log beginnt"}));
    EXPECT_EQ(gespeichert(), zeilen());
}

TEST_F(Log, RepeatOfTheNewestLineWithinAMinuteIsDropped) {
    log("A");
    log("A");
    // One line "A" and the start marker.
    EXPECT_EQ(zeilen().size(), 2);
    uhr().vorstellen(60);
    log("A");
    EXPECT_EQ(zeilen().size(), 3);
    // B is now the newest line, so the A after it is kept although the same text already stands in
    // this minute.
    log("B");
    log("A");
    EXPECT_EQ(zeilen().mid(0, 3), (QStringList{"10.03 12:01 A", "10.03 12:01 B", "10.03 12:01 A"}));
}

TEST_F(Log, KeepsAtMostLoglaengeLines) {
    globals::config->loglaenge = 3;
    log("1");
    log("2");
    EXPECT_EQ(zeilen().size(), 3);
    // The list is already full with the marker, 1 and 2, so this entry pushes out the oldest line,
    // the marker.
    log("3");
    EXPECT_EQ(zeilen(), (QStringList{"10.03 12:00 3", "10.03 12:00 2", "10.03 12:00 1"}));
    EXPECT_EQ(gespeichert(), zeilen());
}

TEST_F(Log, UnreadableStoredLogStartsAgain) {
    // Without the key verbindungen the document reads as an empty log, and the next entry brings
    // the start marker again.
    DBservice::schreibeText(sammlungen::LoggingDB, R"({"id":1})");
    warte(ladeDaten(QStringLiteral("logging")));
    EXPECT_TRUE(zeilen().isEmpty());
    log(" beginnt mit Blank\nund bricht um");
    EXPECT_EQ(zeilen().size(), 2);
    EXPECT_EQ(zeilen().first(), "10.03 12:00  beginnt mit Blank\nund bricht um");
    EXPECT_TRUE(zeilen().last().endsWith(" Log beginnt"));
}

TEST_F(Log, DeleteLastelementTrimsOldest) {
    Logging l{{"c", "b", "a"}};
    // The argument is the length to keep, not the number to remove: 5 leaves three lines as they
    // are, 1 leaves only the newest.
    l.deleteLastelement(5);
    EXPECT_EQ(l.verbindungen.size(), 3);
    l.deleteLastelement(1);
    EXPECT_EQ(l.verbindungen, QStringList{"c"});
}

// Lines reach a terminal or the journal: nothing in them acts there, and
// nothing written as an escape can pass for one the program wrote.
TEST(Ausgabe, SteuerzeichenErscheinenMaskiert) {
    struct Fall {
        QString text;
        const char* geschrieben;
    };
    // The expected texts are raw strings, so \x1b there is four visible characters. A backslash
    // already in the text is doubled, which keeps it apart from an escape written by the function.
    // A lone surrogate is escaped, while the complete pair of the emoji passes unchanged, as do
    // umlauts and markup.
    const Fall faelle[] = {
        {QStringLiteral("Farbe \x1b[31mrot\x1b[0m"), R"(Farbe \x1b[31mrot\x1b[0m)"},
        {QStringLiteral("Titel \x1b]0;x\x07 Ende"), R"(Titel \x1b]0;x\x07 Ende)"},
        {QStringView(u"a\0b", 3).toString(), R"(a\x00b)"},
        {QStringLiteral("zwei\r\nZeilen\tund\x7f"), R"(zwei\r\nZeilen\tund\x7f)"},
        {QString(QChar(0x9b)) + QStringLiteral("2J"), R"(\x9b2J)"},
        {QStringLiteral("a \u202egnirts\u2028b\u200dc"), R"(a \u{202e}gnirts\u{2028}b\u{200d}c)"},
        {QString(QChar(0xd800)) + QStringLiteral("z"), R"(\u{d800}z)"},
        {QStringLiteral(R"(schon \x1b maskiert)"), R"(schon \\x1b maskiert)"},
        {QStringLiteral("Ladung 80 % ä € \U0001F697 <b>"), "Ladung 80 % ä € \U0001F697 <b>"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(steuerzeichenMaskiert(f.text).toStdString(), std::string(f.geschrieben));
    }
}

}  // namespace
