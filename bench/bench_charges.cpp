// Charge creation on the embedded store against raw sqlite3 in the same process: 2,000
// units and 12 services give 24,000 charge lines, 2,000 invoices, 2,000 postings and a
// voucher header. The raw side writes exactly the rows the creation wrote (read back from
// its database) with prepared statements in one transaction, after the same deletions,
// into tables of the same schema. Each iteration is a pair, the creation and the raw run
// one after the other (which goes first alternates), so that both meet the same state of
// the machine; prints the median of each side, the median of the pairs' ratios and the
// machine's load.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/raw_sqlite.h"
#include "billing/kvd005_browse_obracuni.h"
#include "data/access.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "data/program_objects.h"
#include "data/tables.h"
#include "data/thread_data.h"
#include "platform/core/text.h"
#include "platform/files/sql/connection.h"

namespace {

namespace fs = std::filesystem;
using namespace kvadrin;

constexpr int kUnits = 2000;
constexpr int kServices = 12;
constexpr int kRun = 5;
// The tables and the run's rows in them.
const char* const kTables[][2] = {{"SPROM", "OBRACUN=5"},
                                  {"SFAKT", "OBRACUN=5"},
                                  {"SKPROMET", "NALOG='KVD-05'"},
                                  {"NALOZIS", "BROJ='KVD-05'"}};

fs::path& store_dir() {
    static fs::path p = [] {
        char tmpl[] = "/tmp/kv_bench_charges_XXXXXX";
        const char* d = mkdtemp(tmpl);
        fs::path dir = d ? d : "/tmp";
        setenv("KVADRIN_LOCALDB", dir.c_str(), 1);
        return dir;
    }();
    return p;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void add(TableId id, const std::function<void()>& fill) {
    rt::File& f = Files::Of(id);
    f.Clear();
    fill();
    f.Add();
}

// The firm: every unit its own customer with one earlier posting; services of every
// method and column; the run's price rows.
void build_firm() {
    store_dir();
    MainModuleInit();
    OWNERFIRME = "(localdb)\\bench,FIRMA_2024,,;TrustedConnection=True";
    // The firm's database, as a firm that has been worked with has one.
    if (!rt::sql::CreateEmbeddedDatabase(kvadrin::OWNERFIRME.view())) std::abort();
    MainThreadFilesInit();
    RecnikPostavi();
    for (TableId id :
         {TableId::KVADRIN, TableId::OBAVEZE, TableId::OBRAC, TableId::CENE, TableId::SKPROMET}) {
        Access::Of(id)->Open();
        Access::Of(id)->UseTable(rt::kUseOpen);
    }
    Files::KVADRIN().BeginTransaction();
    for (int i = 0; i < kUnits; ++i)
        add(TableId::KVADRIN, [i] {
            char code[16], broj[16];
            std::snprintf(code, sizeof code, "%05d", i + 1);
            std::snprintf(broj, sizeof broj, "S%d", i + 1);
            KVD.BROJ = broj;
            KVD.SHKORISNIKA = code;
            KVD.POVRSINA = 40 + i % 50;
            KVD.POVRSINAGR = 30 + i % 40;
            KVD.BROJOSOBA = 1 + i % 5;
            KVD.VODOMER = i % 3 ? "Ne" : "Da";
            KVD.KOEFICIJENT = 1;
        });
    const char* methods[] = {"Površina", "Grejna površina", "Stan", "Osoba", "Fiksno", "Osoba"};
    const char* columns[] = {"Održavanje", "El. energija", "Voda", "Ostalo"};
    for (int s = 0; s < kServices; ++s) {
        add(TableId::OBAVEZE, [s, &methods, &columns] {
            OBA.SIFRA = "U" + std::to_string(s + 1);
            OBA.NAZIV = "Usluga " + std::to_string(s + 1);
            OBA.NACIN = rt::utf8_to_cp1250(methods[s % 6]);
            OBA.KOLONA = rt::utf8_to_cp1250(columns[s % 4]);
        });
        add(TableId::CENE, [s] {
            CEN.OBRACUN = kRun;
            CEN.SIFRA = "U" + std::to_string(s + 1);
            CEN.KOLICINA = 1;
            CEN.UKUPNO = 10000 + s;
            CEN.CENA = CEN.CENAPOVR = CEN.CENAGRPOVRS = CEN.CENAOSOBA = 3.17 + s;
            CEN.CENAFIKSNO = CEN.CENASTAN = CEN.CENAVODA = 250.5 + s;
        });
    }
    // Earlier postings: one per customer.
    for (int i = 0; i < kUnits; ++i)
        add(TableId::SKPROMET, [i] {
            char code[16];
            std::snprintf(code, sizeof code, "%05d", i + 1);
            SKP.SINTETIKA = "204";
            SKP.ANALITIKA = code;
            SKP.DATUM = 88000;
            SKP.DUGPOT = i % 2 ? "D" : "P";
            SKP.IZNOS = 100 + i;
            SKP.RECNO = "OLD" + std::to_string(i);
            SKP.NALOG = "IZV-1";
        });
    add(TableId::OBRAC, [] {
        OBR.OBRACUN = kRun;
        OBR.NAZIV = "Maj";
        OBR.DATUM = 88888;
        OBR.VALUTA = 88900;
    });
    Files::KVADRIN().Commit();
    Files::OBRAC().Clear();
    OBR.OBRACUN = kRun;
    Files::OBRAC().Get(0);
}

// One charge creation; its seconds, or -1 (with the reason in `error`).
double Creation(std::string& error) {
    ChargeProgress progress;
    const auto t = Clock::now();
    const ChargeOutcome out = CreateCharges(progress);
    const double seconds = since(t);
    if (!out.created) {
        error = rt::cp1250_to_utf8(out.message);
        return -1;
    }
    if (out.lines != kUnits * kServices || out.invoices != kUnits || out.postings != kUnits) {
        error = "unexpected row counts";
        return -1;
    }
    return seconds;
}

// --- raw sqlite3 ----------------------------------------------------------------------

using kvbench::TableRows;
std::vector<TableRows>& written() {
    static std::vector<TableRows> w;
    return w;
}

// The raw side's database, with the rows the creation wrote copied out of the firm's
// once (after the first creation).
sqlite3* g_raw = nullptr;
sqlite3* raw_db() {
    sqlite3*& db = g_raw;
    if (db) return db;
    const fs::path firm = store_dir() / "FIRMA_2024.sqlite";
    const fs::path rawfile = store_dir() / "RAW.sqlite";
    sqlite3* src = kvbench::raw_open(firm, true);
    sqlite3* dst = kvbench::raw_open(rawfile);
    for (const auto& [t, where] : kTables) written().push_back(kvbench::copy_rows(src, t, where, dst));
    sqlite3_close(src);
    sqlite3_close(dst);
    db = kvbench::raw_open(rawfile);
    return db;
}

// The same deletions and rows written by raw sqlite3 in one transaction; its seconds, or -1.
double Raw(std::string& error) {
    sqlite3* db = raw_db();
    const auto t = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const char* del :
         {"DELETE FROM SFAKT WHERE OBRACUN= 5", "DELETE FROM SPROM WHERE OBRACUN= 5",
          "DELETE FROM SKPROMET WHERE NALOG='KVD-05'", "DELETE FROM NALOZIS WHERE BROJ='KVD-05'"})
        sqlite3_exec(db, del, nullptr, nullptr, nullptr);
    for (const TableRows& tr : written())
        if (std::string e = kvbench::insert_rows(db, tr); !e.empty()) error = e;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = since(t);
    return error.empty() ? seconds : -1;
}

std::vector<double>& ratios() {
    static std::vector<double> r;
    return r;
}
// The pairs' ratios of the thread's processor time, which does not count the waits for a
// processor that a loaded machine adds to either side.
std::vector<double>& cpu_ratios() {
    static std::vector<double> r;
    return r;
}
// Both sides start with their database's write-ahead log emptied, outside the time: a
// run that happened to push its log over the automatic checkpoint's threshold would pay
// for rows the runs before it wrote.
void checkpoint(sqlite3* db) { sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }
sqlite3* g_firm = nullptr;  // the firm's database, for its checkpoint only
void checkpoint_firm() {
    if (!g_firm) g_firm = kvbench::raw_open(store_dir() / "FIRMA_2024.sqlite");
    checkpoint(g_firm);
}

double thread_cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One pair an iteration; the creation goes first in the first pair (the raw side needs
// its rows), then the order alternates. The time reported is the creation's.
void Pairs(benchmark::State& state) {
    bool creation_first = true;
    for (auto _ : state) {
        std::string error;
        double c = 0, r = 0, cc = 0, rc = 0;
        auto creation = [&] {
            checkpoint_firm();
            const double t = thread_cpu();
            c = Creation(error);
            cc = thread_cpu() - t;
        };
        auto raw = [&] {
            checkpoint(raw_db());
            const double t = thread_cpu();
            r = Raw(error);
            rc = thread_cpu() - t;
        };
        if (creation_first) {
            creation();
            if (c > 0) raw();
        } else {
            raw();
            if (r > 0) creation();
        }
        creation_first = !creation_first;
        if (c <= 0 || r <= 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        kvbench::runs_ms()["creation"].push_back(c * 1e3);
        kvbench::runs_ms()["raw"].push_back(r * 1e3);
        ratios().push_back(c / r);
        if (rc > 0) cpu_ratios().push_back(cc / rc);
        state.SetIterationTime(c);
    }
}

BENCHMARK(Pairs)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    build_firm();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double creation = kvbench::median_ms("creation"), raw = kvbench::median_ms("raw");
    if (!ratios().empty()) {
        std::vector<double> r = ratios();
        std::sort(r.begin(), r.end());
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) < 1) load[0] = -1;
        std::printf(
            "charge creation for %d units x %d services (%d lines, %d invoices, %d postings): median %.1f ms\n",
            kUnits, kServices, kUnits * kServices, kUnits, kUnits, creation);
        std::printf("raw sqlite3 deleting and writing the same rows (every column) in one transaction: median %.1f ms\n",
                    raw);
        std::printf("creation / raw sqlite3: median ratio of %zu pairs %.2f (from %.2f to %.2f); load average %.1f on %ld processors\n",
                    r.size(), r[r.size() / 2], r.front(), r.back(), load[0], sysconf(_SC_NPROCESSORS_ONLN));
        std::vector<double> p = cpu_ratios();
        std::sort(p.begin(), p.end());
        if (!p.empty())
            std::printf("processor time of the thread, creation / raw sqlite3: median ratio of %zu pairs %.2f (from %.2f to %.2f)\n",
                        p.size(), p[p.size() / 2], p.front(), p.back());
    }
    sqlite3_close(g_raw);
    sqlite3_close(g_firm);
    written().clear();
    MainThreadFilesTerm();
    rt::sql::CloseThreadConnections();
    fs::remove_all(store_dir());
    return 0;
}
