// Two workstations on one firm: real processes (the kv_station helper) working at once on
// one row (of the embedded store and over ODBC), one firms list and one settings file. Nothing written is
// lost, the loser of a race for one record is answered 89, and no temporary copy stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/ini.h"
#include "platform/files/file.h"
#include "platform/files/layout.h"
#include "platform/files/sql/connection.h"
#include "platform/files/view.h"
#include "tests/station/station_process.h"
#include "tests/station/station_row.h"

namespace {

namespace fs = std::filesystem;

// A kv_station process: a second workstation on the same rows and files.
class Station : public kvtest::StationProcess {
public:
    explicit Station(const std::vector<std::string>& args) : StationProcess(KV_STATION, args) {}
};

// The number after `word` in a station's last line ("conflicts 12").
int count_after(const std::string& line, const std::string& word) {
    if (line.rfind(word + " ", 0) != 0) return -1;
    return std::stoi(line.substr(word.size() + 1));
}

void race_start(Station& a, Station& b) {
    EXPECT_EQ(a.line(), "ready");
    EXPECT_EQ(b.line(), "ready");
    a.send("go");
    b.send("go");
}

// Two hammers, set up, started at once; their last lines.
std::pair<std::string, std::string> race(Station& a, Station& b) {
    race_start(a, b);
    return {a.line(), b.line()};
}

class Stations : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv_stations_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Names of the temporary copies beside the files of the folder.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".~") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir_;
};

// The stores one row lives in: the embedded store, and a database over ODBC.
std::vector<std::string> row_stores(const fs::path& dir) {
    return {(dir / "localdb").string(), "odbc:" + (dir / "STATIONS.sqlite").string()};
}

// One row, two stations: both read it, the first writes, the second is answered 89 and
// keeps being answered so until it reads the row again; then its write goes through.
TEST_F(Stations, TheSecondWriterOfARowReadByBothIsAnswered89) {
    for (const std::string& store : row_stores(dir_)) {
        SCOPED_TRACE(store);
        Station a({"row-step", store}), b({"row-step", store});
        ASSERT_TRUE(a.started() && b.started());
        EXPECT_EQ(a.ask("read"), "0 0 0");
        EXPECT_EQ(b.ask("read"), "0 0 0");
        EXPECT_EQ(a.ask("inc A"), "0");
        EXPECT_EQ(b.ask("inc B"), "89");
        EXPECT_EQ(b.ask("inc B"), "89");
        EXPECT_EQ(b.ask("read"), "1 1 0");
        EXPECT_EQ(b.ask("inc B"), "0");
        EXPECT_EQ(a.ask("read"), "2 1 1");
        EXPECT_EQ(a.finish(), 0);
        EXPECT_EQ(b.finish(), 0);
    }
}

// Two stations increment one row a thousand times between them: every increment arrives.
TEST_F(Stations, TwoProcessesHammeringOneRowLoseNothing) {
    constexpr int kEach = 1000;
    for (const std::string& store : row_stores(dir_)) {
        SCOPED_TRACE(store);
        Station a({"row-hammer", store, "A", std::to_string(kEach)});
        Station b({"row-hammer", store, "B", std::to_string(kEach)});
        ASSERT_TRUE(a.started() && b.started());
        const auto [la, lb] = race(a, b);
        ASSERT_EQ(a.finish(), 0) << la;
        ASSERT_EQ(b.finish(), 0) << lb;
        Station check({"row-step", store});
        const std::string stored = check.ask("read");  // "N A B"
        EXPECT_EQ(check.finish(), 0);
        std::printf(
            "[ numbers  ] one row (%s): %d increments by two processes; stored (all, A, B): %s; %d PUTs "
            "answered 89 and done again after a new read\n",
            store.rfind("odbc:", 0) == 0 ? "over ODBC" : "embedded store", 2 * kEach, stored.c_str(),
            count_after(la, "conflicts") + count_after(lb, "conflicts"));
        EXPECT_EQ(stored, std::to_string(2 * kEach) + " " + std::to_string(kEach) + " " + std::to_string(kEach));
    }
}

// The same race on a firms list: the first writer of the shared firm wins, the second is
// answered 89 until it reads the firm again.
TEST_F(Stations, TheSecondWriterOfAFirmReadByBothIsAnswered89) {
    const std::string file = (dir_ / "FIRMS.DAT").string();
    Station a({"firms-step", file}), b({"firms-step", file});
    ASSERT_TRUE(a.started() && b.started());
    EXPECT_EQ(a.ask("read"), "0");
    EXPECT_EQ(b.ask("read"), "0");
    EXPECT_EQ(a.ask("inc"), "0");
    EXPECT_EQ(b.ask("inc"), "89");
    EXPECT_EQ(b.ask("inc"), "89");
    EXPECT_EQ(b.ask("read"), "1");
    EXPECT_EQ(b.ask("inc"), "0");
    EXPECT_EQ(a.ask("read"), "2");
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
}

// Two stations add firms to one firms list and both count in one shared firm: every firm
// and every count arrives, and no temporary copy is left.
TEST_F(Stations, TwoProcessesAddingToOneFirmsListLoseNothing) {
    constexpr int kEach = 100;
    const std::string file = (dir_ / "FIRMS.DAT").string();
    Station a({"firms-hammer", file, "a", std::to_string(kEach)});
    Station b({"firms-hammer", file, "b", std::to_string(kEach)});
    ASSERT_TRUE(a.started() && b.started());
    const auto [la, lb] = race(a, b);
    ASSERT_EQ(a.finish(), 0) << la;
    ASSERT_EQ(b.finish(), 0) << lb;
    Station check({"firms-step", file});
    const std::string shared = check.ask("read"), firms = check.ask("count");
    EXPECT_EQ(check.finish(), 0);
    std::printf(
        "[ numbers  ] firms list: %d firms and %d counts in one shared firm by two processes; "
        "stored: %s firms (the shared one too), count %s; %d PUTs answered 89 and done again\n",
        2 * kEach, 2 * kEach, firms.c_str(), shared.c_str(),
        count_after(la, "conflicts") + count_after(lb, "conflicts"));
    EXPECT_EQ(firms, std::to_string(2 * kEach + 1));
    EXPECT_EQ(shared, std::to_string(2 * kEach));
    // A firm of a station is there: adding it again is refused.
    Station again({"firms-hammer", file, "a", "1"});
    EXPECT_EQ(again.line(), "ready");
    EXPECT_EQ(again.ask("go"), "<no answer>");
    EXPECT_EQ(again.finish(), 1);  // "a-0" is there already
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Two stations write their own entries into one settings file: every entry arrives.
TEST_F(Stations, TwoProcessesWritingOneSettingsFileLoseNothing) {
    constexpr int kEach = 200;
    const std::string file = (dir_ / "KVD.INI").string();
    Station a({"ini-hammer", file, "A", std::to_string(kEach)});
    Station b({"ini-hammer", file, "B", std::to_string(kEach)});
    ASSERT_TRUE(a.started() && b.started());
    const auto [la, lb] = race(a, b);
    ASSERT_EQ(a.finish(), 0) << la;
    ASSERT_EQ(b.finish(), 0) << lb;
    rt::IniManager ini;
    ini.Init(file);
    int found = 0;
    for (const char* section : {"A", "B"})
        for (int i = 0; i < kEach; ++i) found += ini.Fetch(section, "K" + std::to_string(i), -1L) == i;
    std::printf("[ numbers  ] settings file: %d entries by two processes, %d found, %d writes retried\n",
                2 * kEach, found, count_after(la, "retries") + count_after(lb, "retries"));
    EXPECT_EQ(found, 2 * kEach);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Writers killed while they rewrite the settings file or the firms list, and copies left
// by writers that died before their rename (one of them by an earlier process that had
// this process's id): the next write removes them, and its file reads whole. A young copy
// of a process that still runs is left alone.
TEST_F(Stations, CopiesOfDeadWritersAreRemovedByTheNextWrite) {
    const std::string ini_file = (dir_ / "KVD.INI").string();
    const std::string firms_file = (dir_ / "FIRMS.DAT").string();
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        Station ini({"ini-hammer", ini_file, "K" + std::to_string(round), "100000"});
        Station firms({"firms-hammer", firms_file, "f" + std::to_string(round), "100000"});
        race_start(ini, firms);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 80));
        ini.kill_now();
        firms.kill_now();
    }
    for (const std::string& f : {ini_file, firms_file}) {
        Station died({"leave", f});
        EXPECT_EQ(died.finish(), 0);
    }
    // This process writes the settings, the station the firms list: each finds a copy
    // named with its own process id, as an earlier process with that id left it.
    Station firms({"firms-step", firms_file});
    ASSERT_TRUE(firms.started());
    std::ofstream(ini_file + ".~" + std::to_string(::getpid()) + "-1") << "an earlier process with this id";
    std::ofstream(firms_file + ".~" + std::to_string(firms.pid()) + "-1")
        << "an earlier process with this id";
    const std::string young = ini_file + ".~" + std::to_string(firms.pid()) + "-2-0";
    std::ofstream(young) << "a write of a process that runs";
    EXPECT_GE(temporaries().size(), 5u);

    rt::IniManager settings;
    settings.Init(ini_file);
    EXPECT_TRUE(settings.Update("After", "Key", "1"));
    const std::string count = firms.ask("read");
    EXPECT_EQ(firms.ask("inc"), "0");
    EXPECT_EQ(firms.ask("read"), std::to_string(std::stoi(count) + 1));
    EXPECT_EQ(temporaries(), std::vector<std::string>{fs::path(young).filename().string()});
    EXPECT_EQ(settings.Fetch("After", "Key"), "1");
    EXPECT_EQ(firms.finish(), 0);
}

// The shared row as the stations keep it, seen from this process.
using SharedRow = kvtest::StationRow;

// A view's totals follow every change of its rows: this station's own insert, change,
// delete and rolled-back insert, and another station's committed write; while nothing
// changed they are given again without reading the table, also for a filter set, taken
// away and set again.
TEST_F(Stations, TotalsAreReadAgainOnlyWhenTheRowsOrTheFilterChanged) {
    const fs::path store = dir_ / "localdb";
    ::setenv("KVADRIN_LOCALDB", store.c_str(), 1);
    const std::string owner = "(localdb)\\,STATIONS,,";
    Station other({"row-step", store.string()});
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.ask("read"), "0 0 0");  // the shared row R, added by the other station

    {
        const rt::TableDef def = kvtest::StationRowDef(owner);
        SharedRow rec{};
        rt::File f(def, &rec);
        ASSERT_EQ(f.Open(), rt::kNoError) << rt::FileError();
        rt::ViewManager v;
        v.Init(f);
        long reads = 0;
        // The count and the sums of N and A, and whether the table was read for them.
        auto totals = [&](long rows, double n, double a, bool read, const char* what) {
            SCOPED_TRACE(what);
            std::vector<double> sums;
            EXPECT_EQ(v.Totals({"S:N", "S:A"}, sums), rows);
            EXPECT_EQ(sums, (std::vector<double>{n, a}));
            EXPECT_EQ(v.TotalsRead(), reads + (read ? 1 : 0));
            reads = v.TotalsRead();
        };
        totals(1, 0, 0, true, "first");
        totals(1, 0, 0, false, "nothing changed");
        rec.KOD = "R";
        ASSERT_EQ(f.Get(0), rt::kNoError);  // a read changes nothing
        totals(1, 0, 0, false, "after a read");

        EXPECT_EQ(other.ask("inc A"), "0");
        totals(1, 1, 1, true, "the other station's increment");
        totals(1, 1, 1, false, "nothing changed since");

        f.Clear();
        rec.KOD = "X";
        rec.N = 5;
        ASSERT_EQ(f.Add(), rt::kNoError) << rt::FileError();
        totals(2, 6, 1, true, "this station's insert");
        totals(2, 6, 1, false, "nothing changed since");
        rec.N = 7;
        ASSERT_EQ(f.Put(), rt::kNoError) << rt::FileError();
        totals(2, 8, 1, true, "this station's change");

        EXPECT_EQ(v.SetFilter("S:N > 2"), "");
        totals(1, 7, 0, true, "a filter");
        totals(1, 7, 0, false, "the same filter");
        EXPECT_EQ(v.SetFilter(""), "");
        totals(2, 8, 1, false, "no filter again, nothing changed");
        EXPECT_EQ(v.SetFilter("S:N > 2"), "");
        totals(1, 7, 0, false, "the filter again, nothing changed");
        EXPECT_EQ(v.SetFilter(""), "");

        ASSERT_EQ(f.Delete(), rt::kNoError) << rt::FileError();
        totals(1, 1, 1, true, "this station's delete");
        EXPECT_EQ(v.SetFilter("S:N > 2"), "");
        totals(0, 0, 0, true, "a filter answered before the delete");
        EXPECT_EQ(v.SetFilter(""), "");
        totals(1, 1, 1, false, "no filter, nothing changed since the delete");

        ASSERT_EQ(f.BeginTransaction(), rt::kNoError);
        f.Clear();
        rec.KOD = "Y";
        rec.N = 50;
        ASSERT_EQ(f.Add(), rt::kNoError) << rt::FileError();
        totals(2, 51, 1, true, "an insert not yet committed");
        ASSERT_EQ(f.Rollback(), rt::kNoError);
        totals(1, 1, 1, true, "the insert rolled back");

        EXPECT_EQ(other.ask("inc B"), "0");
        totals(1, 2, 1, true, "the other station's second increment");
        totals(1, 2, 1, false, "nothing changed since");
        v.Teardown();
        f.Close();
    }
    EXPECT_EQ(other.finish(), 0);
    rt::sql::CloseThreadConnections();
    ::unsetenv("KVADRIN_LOCALDB");
}

}  // namespace
