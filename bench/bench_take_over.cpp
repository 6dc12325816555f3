// The take-over of N ledger postings (--postings N, 100,000 unless given) from the previous
// program's postings file into an empty firm database on the embedded store, against raw
// sqlite3 in the same run writing the very rows the take-over wrote (every column, its
// RECNO values), in the order it wrote them, with one prepared insert in one transaction
// into the same empty table with its indexes, on a connection with the program's collation
// and settings. The take-over
// also reads the old file and does its own work (the record copy, the posting numbers, the
// progress window, the summary); the raw side only writes. One of each first (the rows for
// the raw side are taken from it), then pairs, the side that goes first alternating. Prints
// each pair, the medians and the time per 100,000 postings of each side, the median of the
// pairs' ratios and the machine's load.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
int kPostings = 100000;
constexpr int kPairs = 3;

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
        kvadrin::BACKUPPATH = (dir / "STARI").string();
        // The old postings: accounts, sides and amounts varied, texts with OEM letters.
        kvtest::OldFileWriter old(dir / "STARI");
        std::vector<std::string> records;
        records.reserve(kPostings);
        const char* accounts[] = {"204", "433", "202", "240", "100"};
        for (int i = 0; i < kPostings; ++i) {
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
        old.Write(OldFileId::INSKP, records);
        return dir;
    }();
    return p;
}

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

// The rows of the first take-over, and an empty database with the table and its indexes.
kvbench::TableRows& taken_over() {
    static kvbench::TableRows rows;
    return rows;
}
fs::path raw_empty() { return root() / "RAW_EMPTY.sqlite"; }
fs::path raw_file() { return root() / "RAW.sqlite"; }

// One take-over into a fresh database: its seconds, or a negative number when postings
// are missing.
double TakeOver() {
    FreshDatabase();
    const auto t = Clock::now();
    kvadrin::PreuzmiPodatke();
    const double seconds = since(t);
    if (Postings() != kPostings) return -1;
    if (taken_over().rows.empty()) {
        rt::sql::CloseThreadConnections();
        sqlite3* src = kvbench::raw_open(root() / "localdb" / "FIRMA_2024.sqlite", true);
        sqlite3* empty = kvbench::raw_open(raw_empty());
        taken_over() = kvbench::copy_rows(src, "SKPROMET", "", empty);
        sqlite3_close(src);
        sqlite3_close(empty);
    }
    return seconds;
}

// The same rows written by raw sqlite3 into an empty copy of the table with its indexes.
double RawInserts() {
    fs::remove(raw_file());
    fs::copy_file(raw_empty(), raw_file());
    sqlite3* db = kvbench::raw_open(raw_file());
    const auto t = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::string error = kvbench::insert_rows(db, taken_over());
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = since(t);
    sqlite3_close(db);
    if (!error.empty()) {
        std::fprintf(stderr, "raw sqlite3: %s\n", error.c_str());
        return -1;
    }
    return seconds;
}

using kvbench::Load;
using kvbench::Median;

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--postings" && i + 1 < argc)
            kPostings = std::atoi(argv[++i]);
        else if (a.rfind("--postings=", 0) == 0)
            kPostings = std::atoi(a.c_str() + 11);
        else {
            std::fprintf(stderr, "usage: %s [--postings N]\n", argv[0]);
            return 2;
        }
    }
    if (kPostings < 1) kPostings = 100000;
    root();
    int status = 0;
    std::vector<double> take_over, raw, ratios;
    if (TakeOver() < 0 || RawInserts() < 0) {
        std::fprintf(stderr, "the take-over's postings or the raw rows are missing\n");
        status = 1;
    }
    std::printf("take-over of %d postings from the old postings file into an empty firm database, %d pairs "
                "(load before: %s)\n",
                kPostings, kPairs, Load().c_str());
    for (int i = 0; i < kPairs && status == 0; ++i) {
        double t = 0, r = 0;
        if (i % 2 == 0) {
            t = TakeOver();
            r = RawInserts();
        } else {
            r = RawInserts();
            t = TakeOver();
        }
        if (t < 0 || r < 0) {
            std::fprintf(stderr, "the take-over's postings or the raw rows are missing\n");
            status = 1;
            break;
        }
        take_over.push_back(t);
        raw.push_back(r);
        ratios.push_back(t / r);
        std::printf("  pair %d: take-over %.2f s, raw sqlite3 %.2f s, ratio %.2f (load %s)\n", i + 1, t, r,
                    ratios.back(), Load().c_str());
    }
    if (status == 0) {
        const double per = 100000.0 / kPostings;
        std::printf("take-over: median %.2f s, %.2f s per 100,000 postings\n", Median(take_over),
                    Median(take_over) * per);
        std::printf("raw sqlite3 writing the same %d rows (every column, the take-over's RECNO) into the indexed "
                    "table in one transaction: median %.2f s, %.2f s per 100,000\n",
                    kPostings, Median(raw), Median(raw) * per);
        std::printf("take-over / raw sqlite3: median of the pairs' ratios %.2f; load after: %s\n", Median(ratios),
                    Load().c_str());
    }
    taken_over() = {};
    FreshDatabase();
    fs::remove_all(root());
    return status;
}
