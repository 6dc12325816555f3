#include "platform/files/sql/bulk_load.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/files/sql/connection.h"
#include "platform/files/sql/sql_driver.h"
#include "platform/files/sql/sql_table.h"

namespace rt::sql {

namespace {

// The page cache while a table is filled, in KiB: 256 MiB.
constexpr long kBulkCacheKiB = 262144;
// While its indexes are built: the piece of the keys sorted at a time, in KiB, and the
// worker threads that sort the pieces.
constexpr long kSortPieceKiB = 4096;
constexpr unsigned kSortWorkers = 4;

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

// A setting of the connection as text, empty when it cannot be read.
std::string Setting(Connection& conn, const char* pragma) {
    auto st = conn.Prepare(std::string("PRAGMA ") + pragma);
    return st && st->Step() == 1 ? st->Text(0) : std::string();
}

}  // namespace

BulkLoad::BulkLoad(File& table) : conn_(ConnectionOf(table)), label_(table.Label()) {
    if (!conn_ || conn_->dialect() != Dialect::Sqlite || !conn_->InTransaction()) {
        conn_.reset();
        return;
    }
    cache_ = Setting(*conn_, "cache_size");
    if (!cache_.empty()) conn_->Execute("PRAGMA cache_size=-" + std::to_string(kBulkCacheKiB));

    std::string name = DriverTableName(table);
    if (name.empty()) name = table.Name();
    std::vector<std::pair<std::string, std::string>> indexes;  // name, CREATE statement
    auto st = conn_->Prepare(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND "
        "sql IS NOT NULL");
    if (!st) return;
    st->BindText(0, name);
    int rc;
    while ((rc = st->Step()) == 1) {
        std::string sql = st->Text(1);
        // The statement as stored begins with its keywords; a UNIQUE index stays.
        if (StartsWith(sql, "CREATE INDEX") || StartsWith(sql, "create index"))
            indexes.emplace_back(st->Text(0), std::move(sql));
    }
    if (rc < 0) return;
    st.reset();
    for (const auto& [index, sql] : indexes) {
        // One that cannot be dropped stays and is kept up as the rows come.
        if (conn_->Execute("DROP INDEX " + QuoteIdent(Dialect::Sqlite, index))) rebuild_.push_back(sql);
    }
}

bool BulkLoad::Finish() {
    if (!conn_) return true;
    // Building an index sorts its keys. The sort goes in pieces as large as the page cache,
    // each sorted on a worker thread, then merged: the cache is made small for the building,
    // and the pages the filling wrote stay in memory all the same (they are not written out
    // before the bulk cache's size is reached).
    std::string threads, spill;
    if (!rebuild_.empty()) {
        threads = Setting(*conn_, "threads");
        spill = Setting(*conn_, "cache_spill");
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned workers = std::min(kSortWorkers, cores > 1 ? cores - 1 : 0);
        if (!threads.empty()) conn_->Execute("PRAGMA threads=" + std::to_string(workers));
        // The cache is made small only where the written pages can be held in it whole.
        const long page = std::atol(Setting(*conn_, "page_size").c_str());
        if (!spill.empty() && !cache_.empty() && page > 0 &&
            conn_->Execute("PRAGMA cache_spill=" + std::to_string(kBulkCacheKiB * 1024 / page)))
            conn_->Execute("PRAGMA cache_size=-" + std::to_string(kSortPieceKiB));
    }
    bool ok = true;
    for (const std::string& sql : rebuild_)
        if (!conn_->Execute(sql)) {
            SetDriverError(label_, conn_->ErrorCodeText(), conn_->ErrorText());
            ok = false;
            break;
        }
    if (!threads.empty()) conn_->Execute("PRAGMA threads=" + threads);
    if (!spill.empty()) conn_->Execute("PRAGMA cache_spill=" + spill);
    if (!cache_.empty()) conn_->Execute(std::string("PRAGMA cache_size=-") + std::to_string(kBulkCacheKiB));
    if (ok) rebuild_.clear();
    return ok;
}

BulkLoad::~BulkLoad() {
    if (conn_ && !cache_.empty()) conn_->Execute("PRAGMA cache_size=" + cache_);
}

}  // namespace rt::sql
