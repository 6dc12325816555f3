// Filling an empty table with many rows in one transaction on the embedded store. Its
// indexes that admit duplicates are dropped for the time of the filling and built again
// from the rows before the commit: rows that come in an order random for those indexes
// would otherwise cost a search down each index and, once the indexes outgrow the page
// cache, pages written out and read back. Building an index sorts its keys once. The
// primary key and the indexes that refuse duplicates stay, so a row the table refuses is
// refused as it comes. The page cache is larger while the filling lasts. Dropping and
// building belong to the open transaction: when it is rolled back, the table has its
// indexes as before. On SQL Server, or outside a transaction, it does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files/file.h"

namespace rt::sql {

class Connection;

class BulkLoad {
public:
    // On an open table, in a transaction begun on its database.
    explicit BulkLoad(File& table);
    ~BulkLoad();  // the page cache as it was
    BulkLoad(const BulkLoad&) = delete;
    BulkLoad& operator=(const BulkLoad&) = delete;

    // Builds the dropped indexes again; false on an error (the driver's error is set), and
    // the transaction must then be rolled back.
    bool Finish();

private:
    std::shared_ptr<Connection> conn_;
    std::string label_;
    std::vector<std::string> rebuild_;  // the CREATE INDEX statements of the dropped indexes
    std::string cache_;                 // the page cache setting to restore
};

}  // namespace rt::sql
