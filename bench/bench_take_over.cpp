// The take-over of N ledger postings (--postings N, 100,000 unless given) from the previous
// program's postings file into an empty firm database on the embedded store, against raw
// sqlite3 in the same run writing the very rows the take-over wrote (every column, its
// RECNO values), in the order it wrote them, with one prepared insert in one transaction
// into the same empty table with its indexes, on a connection with the program's collation
// and settings. The take-over also reads the old file and does its own work (the record
// copy, the posting numbers, the progress window, the summary); the raw side only writes.
// One of each first (the rows for the raw side are taken from it), then pairs, the side
// that goes first alternating. Prints each pair, the medians and the time per 100,000
// postings of each side, the median of the pairs' ratios and the machine's load.
//
// With --against M the take-over of M postings runs in the same rounds, which size goes
// first alternating too, and the growth from N to M is the median of the rounds' ratios:
// both sizes meet the same state of the machine, which two separate runs do not.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/raw_sqlite.h"
#include "data/access.h"
#include "data/globals.h"
#include "data/oldfiles.h"
#include "data/tables.h"
#include "platform/files/sql/connection.h"
#include "shell/housekeeping.h"
#include "tests/data/old_file_writer.h"

namespace {

namespace fs = std::filesystem;
using kvadrin::OldFileId;
using kvadrin::TableId;
constexpr int kPairs = 3;

// The bench's folder: the firm's database and, per size, the old program's folder.
const fs::path& root() {
    static const fs::path p = [] {
        char tmpl[] = "/tmp/kv_bench_takeover_XXXXXX";
        const char* d = mkdtemp(tmpl);
        fs::path dir = d ? d : "/tmp";
        setenv("KVADRIN_LOCALDB", (dir / "localdb").c_str(), 1);
        kvadrin::ResetProcessData();
        kvadrin::OWNERFIRME = "(localdb)\\bench,FIRMA_2024,,;TrustedConnection=True";
        // The firm's database, as a firm that has been worked with has one.
        if (!rt::sql::CreateEmbeddedDatabase(kvadrin::OWNERFIRME.view())) std::abort();
        return dir;
    }();
    return p;
}

// One size of the take-over: its old postings file, and the rows its first take-over wrote
// with an empty database holding the table and its indexes, for the raw side.
struct Workload {
    int postings = 0;
    fs::path old;  // the old program's folder
    kvbench::TableRows rows;
    fs::path raw_empty, raw_file;
    std::vector<double> take_over, raw, ratios;

    explicit Workload(int n) : postings(n) {
        const std::string tag = std::to_string(n);
        old = root() / ("STARI_" + tag);
        raw_empty = root() / ("RAW_EMPTY_" + tag + ".sqlite");
        raw_file = root() / ("RAW_" + tag + ".sqlite");
        // The old postings: accounts, sides and amounts varied, texts with OEM letters.
        kvtest::OldFileWriter writer(old);
        std::vector<std::string> records;
        records.reserve(n);
        const char* accounts[] = {"204", "433", "202", "240", "100"};
        for (int i = 0; i < n; ++i) {
            char analitika[16], nalog[16];
            std::snprintf(analitika, sizeof analitika, "%05d", i % 3000);
            std::snprintf(nalog, sizeof nalog, "N%05d", (i / 50) % 100000);
            records.push_back(kvtest::OldFileWriter::Record(OldFileId::INSKP,
                                                            {{"SINTETIKA", accounts[i % 5]},
                                                             {"ANALITIKA", analitika},
                                                             {"NALOG", nalog},
                                                             {"DATUM", std::to_string(80000 + i % 365)},
                                                             {"DUGPOT", i % 3 ? "P" : "D"},
                                                             {"IZNOS", std::to_string(1000 + i % 997)},
                                                             {"OPIS", i % 7 ? "Uplata" : "Račun čekom"}}));
        }
        writer.Write(OldFileId::INSKP, records);
    }
};

// An empty firm database for the next round.
void FreshDatabase() {
    kvadrin::Files::SKPROMET().Close();
    rt::sql::CloseThreadConnections();
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"})
        fs::remove(root() / "localdb" / (std::string("FIRMA_2024") + suffix));
    if (!rt::sql::CreateEmbeddedDatabase(kvadrin::OWNERFIRME.view())) std::abort();
}

long Postings() {
    rt::File& f = kvadrin::Files::SKPROMET();
    f.Open();
    const long n = f.Records();
    f.Close();
    return n;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One take-over of the workload's old file into a fresh database: its seconds, or a
// negative number when postings are missing.
double TakeOver(Workload& w) {
    FreshDatabase();
    kvadrin::BACKUPPATH = w.old.string();
    const auto t = Clock::now();
    kvadrin::PreuzmiPodatke();
    const double seconds = since(t);
    if (Postings() != w.postings) return -1;
    if (w.rows.rows.empty()) {
        rt::sql::CloseThreadConnections();
        sqlite3* src = kvbench::raw_open(root() / "localdb" / "FIRMA_2024.sqlite", true);
        sqlite3* empty = kvbench::raw_open(w.raw_empty);
        w.rows = kvbench::copy_rows(src, "SKPROMET", "", empty);
        sqlite3_close(src);
        sqlite3_close(empty);
    }
    return seconds;
}

// The same rows written by raw sqlite3 into an empty copy of the table with its indexes.
double RawInserts(Workload& w) {
    fs::remove(w.raw_file);
    fs::copy_file(w.raw_empty, w.raw_file);
    sqlite3* db = kvbench::raw_open(w.raw_file);
    const auto t = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::string error = kvbench::insert_rows(db, w.rows);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = since(t);
    sqlite3_close(db);
    fs::remove(w.raw_file);
    if (!error.empty()) {
        std::fprintf(stderr, "raw sqlite3: %s\n", error.c_str());
        return -1;
    }
    return seconds;
}

// A take-over and its raw side, the side that goes first alternating by round.
bool Pair(Workload& w, int round) {
    double t = 0, r = 0;
    if (round % 2 == 0) {
        t = TakeOver(w);
        r = RawInserts(w);
    } else {
        r = RawInserts(w);
        t = TakeOver(w);
    }
    if (t < 0 || r < 0) {
        std::fprintf(stderr, "the take-over's postings or the raw rows are missing\n");
        return false;
    }
    w.take_over.push_back(t);
    w.raw.push_back(r);
    w.ratios.push_back(t / r);
    return true;
}

using kvbench::Load;
using kvbench::Median;

void Summary(const Workload& w) {
    const double per = 100000.0 / w.postings;
    std::printf("take-over of %d: median %.2f s, %.2f s per 100,000 postings\n", w.postings, Median(w.take_over),
                Median(w.take_over) * per);
    std::printf("raw sqlite3 writing the same %d rows (every column, the take-over's RECNO) into the indexed "
                "table in one transaction: median %.2f s, %.2f s per 100,000\n",
                w.postings, Median(w.raw), Median(w.raw) * per);
    std::printf("take-over / raw sqlite3 at %d: median of the pairs' ratios %.2f\n", w.postings, Median(w.ratios));
}

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--postings N] [--against M]\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int postings = 100000, against = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int* into = a.rfind("--postings", 0) == 0 ? &postings : a.rfind("--against", 0) == 0 ? &against : nullptr;
        if (!into) return Usage(argv[0]);
        const std::size_t eq = a.find('=');
        if (eq != std::string::npos)
            *into = std::atoi(a.c_str() + eq + 1);
        else if (i + 1 < argc)
            *into = std::atoi(argv[++i]);
        else
            return Usage(argv[0]);
    }
    if (postings < 1 || against < 0) return Usage(argv[0]);
    root();
    std::vector<std::unique_ptr<Workload>> sizes;
    sizes.push_back(std::make_unique<Workload>(postings));
    if (against > 0) sizes.push_back(std::make_unique<Workload>(against));
    int status = 0;
    // One of each first: the rows for the raw side are taken from it.
    for (auto& w : sizes)
        if (TakeOver(*w) < 0 || RawInserts(*w) < 0) {
            std::fprintf(stderr, "the take-over's postings or the raw rows are missing\n");
            status = 1;
        }
    std::printf("take-over of %d postings from the old postings file into an empty firm database", postings);
    if (against > 0) std::printf(", and of %d in the same rounds", against);
    std::printf(", %d pairs (load before: %s)\n", kPairs, Load().c_str());
    std::vector<double> growth, raw_growth;
    for (int i = 0; i < kPairs && status == 0; ++i) {
        // With two sizes, which size goes first alternates too.
        for (std::size_t k = 0; k < sizes.size() && status == 0; ++k)
            if (!Pair(*sizes[i % 2 ? sizes.size() - 1 - k : k], i)) status = 1;
        if (status != 0) break;
        for (auto& w : sizes)
            std::printf("  pair %d, %d postings: take-over %.2f s, raw sqlite3 %.2f s, ratio %.2f (load %s)\n", i + 1,
                        w->postings, w->take_over.back(), w->raw.back(), w->ratios.back(), Load().c_str());
        if (sizes.size() == 2) {
            growth.push_back(sizes[1]->take_over.back() / sizes[0]->take_over.back());
            raw_growth.push_back(sizes[1]->raw.back() / sizes[0]->raw.back());
            std::printf("  round %d: %d postings take %.2fx the time of %d (raw sqlite3 %.2fx)\n", i + 1, against,
                        growth.back(), postings, raw_growth.back());
        }
    }
    if (status == 0) {
        for (auto& w : sizes) Summary(*w);
        if (sizes.size() == 2)
            std::printf("%d postings against %d: median of the rounds' ratios %.2fx (raw sqlite3 %.2fx, linear "
                        "%.2fx)\n",
                        against, postings, Median(growth), Median(raw_growth), double(against) / postings);
        std::printf("load after: %s\n", Load().c_str());
    }
    sizes.clear();
    FreshDatabase();
    fs::remove_all(root());
    return status;
}
