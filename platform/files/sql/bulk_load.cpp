#include "platform/files/sql/bulk_load.h"

#include <utility>

#include "platform/files/sql/connection.h"
#include "platform/files/sql/sql_driver.h"
#include "platform/files/sql/sql_table.h"

namespace rt::sql {

namespace {

// The page cache while a table is filled: 256 MiB (a negative size is in KiB).
constexpr const char* kBulkCache = "-262144";

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

BulkLoad::BulkLoad(File& table) : conn_(ConnectionOf(table)), label_(table.Label()) {
    if (!conn_ || conn_->dialect() != Dialect::Sqlite || !conn_->InTransaction()) {
        conn_.reset();
        return;
    }
    if (auto st = conn_->Prepare("PRAGMA cache_size"); st && st->Step() == 1) cache_ = st->Text(0);
    if (!cache_.empty()) conn_->Execute(std::string("PRAGMA cache_size=") + kBulkCache);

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
    for (const std::string& sql : rebuild_)
        if (!conn_->Execute(sql)) {
            SetDriverError(label_, conn_->ErrorCodeText(), conn_->ErrorText());
            return false;
        }
    rebuild_.clear();
    return true;
}

BulkLoad::~BulkLoad() {
    if (conn_ && !cache_.empty()) conn_->Execute("PRAGMA cache_size=" + cache_);
}

}  // namespace rt::sql
