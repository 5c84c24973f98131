/*
 * Feeds liesJson texts around its nesting limit and its size cap, then stores documents beyond
 * these limits and reads them back through DBservice. The first test works on plain strings; the
 * second needs the KelvaroTest fixture for a store. A refused text gives an empty optional, a
 * refused stored document the record's defaults.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/json.h"
#include "store/dbservice.h"
#include "testumgebung.h"

namespace {

// The outer object counts as a level too: tiefe brackets give a depth of tiefe + 1, so
// maxJsonTiefe - 1 lands exactly on the limit. danach must bring its own leading comma.
std::string verschachtelt(int tiefe, const std::string& danach = {}) {
    return "{\"a\":" + std::string(size_t(tiefe), '[') + std::string(size_t(tiefe), ']') + danach +
           "}";
}

TEST(Json, DepthAndSizeLimits) {
    struct Fall {
        const char* name;
        std::string text;
        bool lesbar;
    };
    const Fall faelle[] = {
        {"flat", R"({"id":1,"x":[1,2,{"y":"z"}]})", true},
        {"at the limit", verschachtelt(maxJsonTiefe - 1), true},
        {"one deeper", verschachtelt(maxJsonTiefe), false},
        {"70,000 deep", verschachtelt(70000), false},
        {"deep member followed by a key", verschachtelt(70000, ",\"b\":1"), false},
        {"brackets inside texts do not count", "{\"a\":\"" + std::string(100000, '[') + "\"}",
         true},
        {"escaped quote inside a text", R"({"a":"\"[[[[","b":[]})", true},
        {"not JSON", "<html>", false},
        {"cut off", R"({"id":1,"x":[1,)", false},
        {"empty", "", false},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(liesJson(f.text).has_value(), f.lesbar) << f.name;
    }
    // 2008 bytes in all, between the two caps below.
    const std::string gross = "{\"a\":\"" + std::string(2000, 'x') + "\"}";
    EXPECT_TRUE(liesJson(gross, 4096));
    EXPECT_FALSE(liesJson(gross, 1024)) << "longer than the cap";
}

class JsonImSpeicher : public KelvaroTest {};

// A stored document that cannot be read yields the record's defaults, at every start.
TEST_F(JsonImSpeicher, DeepOrHugeStoredDocumentsReadAsDefaults) {
    // The readable zyklus after the deep member must not reach the record either.
    DBservice::schreibeText(sammlungen::ConfigDB, verschachtelt(70000, ",\"zyklus\":3"));
    EXPECT_EQ(DBservice::lies<Config>(sammlungen::ConfigDB), Config::create());
    DBservice::schreibeText(sammlungen::LoggingDB, "{\"id\":1,\"verbindungen\":[\"" +
                                                       std::string(maxJsonGroesse, 'x') + "\"]}");
    EXPECT_TRUE(DBservice::lies<Logging>(sammlungen::LoggingDB).verbindungen.isEmpty());
}

}  // namespace
