// Views: a primary table with joined tables, read row by row in a sort order within
// ranges and filters, each row into the record buffers of its tables. Browses, reports
// and processes read their rows through views.
//
// A view reads its SQL tables through their connection, a page of rows at a time: each
// page continues from the sort values of the last row read (never an offset, never all
// rows at once), so rows added or removed between pages neither repeat nor vanish.
//
// Sort orders: by a key (its fields, without case for a key without case) or by an order
// text such as "+UPPER(KVD:VLASNIK),-KVD:BROJ" ('+' ascending, the default, '-'
// descending, each item an expression of expr.h; texts sort as the store's text columns
// do, without case, in the code page's order). The primary key is always appended, so
// that rows that compare equal keep one order.
//
// A view of a table that is no SQL table (a flat file, held in memory by its driver)
// reads the whole table at each Reset and applies ranges, filters and order to it with the
// same meaning; such a view takes no joins.
//
// The definition and the SQL that reads it are ViewQuery's (view_query.h); the rows held
// around the reading position and the steps through them are ViewCursor's (view_cursor.h).
//
// Operations report as table operations do: 0 on success, else an error code that the
// calling thread's error state holds as well (ErrorCode(), FileError()). Next and
// Previous answer kRecordNotAvailable past either end; a filter that cannot be compiled
// makes reading fail with kDriverError and the filter's error as FileError(), so a
// broken filter never lets every row through.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/expr.h"
#include "platform/files/file.h"
#include "platform/files/sql/connection.h"

namespace rt {

namespace sql {
class Connection;
class Statement;
}  // namespace sql

class RelationManager;
class ViewCursor;
class ViewQuery;
struct ViewQueryParts;
struct ViewRow;

enum class JoinKind : std::uint8_t { LeftOuter, Inner };

// Two fields that must be equal: `field` of the table being defined and `other`, a field
// of another table of the view (prefixed names).
struct FieldLink {
    std::string field;
    std::string other;
};

class ViewManager {
public:
    static constexpr int kDefaultPageSize = 100;
    static constexpr int kQuickScanPageSize = 1000;

    ViewManager();
    ~ViewManager();
    ViewManager(const ViewManager&) = delete;
    ViewManager& operator=(const ViewManager&) = delete;

    // Starts the view afresh over a primary table: no joins, one sort order (physical
    // order with the primary key), no range, no filter.
    void Init(File& primary);
    // Forgets the definition and the position; the view must be Init'ed again.
    void Teardown();

    // Definition calls answer "" or what is wrong (an unknown field or key).

    // A table joined through one of its keys: its key's fields equal `fields` of tables
    // defined before it, in order. A left outer join keeps the rows without a match and
    // clears the joined buffer for them; an inner join drops them.
    std::string AddJoin(File& joined, int key, const std::vector<std::string>& fields,
                        JoinKind kind = JoinKind::LeftOuter);
    // A table joined through pairs of fields (`field` of the joined table).
    std::string AddJoin(File& joined, const std::vector<FieldLink>& links,
                        JoinKind kind = JoinKind::LeftOuter);
    // Fields to read. A table none of whose fields is named reads all its fields; of the
    // others only those named (and their key and linking fields) are read, and the rest of
    // their buffers keep their values.
    std::string Project(const std::vector<std::string>& fields);

    // Adds a sort order by a key of the primary table (-1: no key) and makes it current;
    // answers its number (1, 2, ...), or 0 for an unknown key. The first one defined takes
    // the place of Init's order.
    int DefineSortOrder(int key = -1);
    int DefineSortOrder(std::string_view key_name);
    // Makes order `n` current; answers 0, or kRecordNotAvailable for no such order.
    int SetSort(int n);
    // Replaces the current order's sorting by an order text; "" gives it back its key's.
    // Ranges stay.
    std::string SetOrder(std::string_view text);
    // Sorts the current order further by an order text, after what it sorts by already.
    std::string AppendOrder(std::string_view text);

    // Ranges of the current order; their values are taken at each Reset.
    // Rows whose `field`s equal the `other` fields of a parent's record buffer.
    std::string LimitToRelation(File& parent, const std::vector<FieldLink>& links);
    // Rows related to the parent's current record through the parent's relation to the
    // primary table: its linking fields up to and including `field`.
    std::string LimitToRelation(std::string_view field, RelationManager& parent);
    // Rows whose field equals a value.
    std::string LimitToValue(std::string_view field, std::function<expr::Value()> value);
    std::string LimitToValue(std::string_view field, File& source, std::string_view source_field);
    // Rows whose fields equal the values the primary buffer holds at the Reset.
    std::string LimitToCurrent(const std::vector<std::string>& fields);
    void ClearRange();

    // Filters by id, all ANDed with each other and with the range. Defining a blank text
    // removes the filter. The answer is a parse error ("" when the text parses); a filter
    // that does not parse still counts, and reading then fails.
    std::string DefineFilter(std::string_view text, std::string_view id = "1");
    // Compiles all filters for the view; "" or the first error.
    std::string ComposeFilter();
    // DefineFilter, then ComposeFilter.
    std::string SetFilter(std::string_view text, std::string_view id = "1");
    // The filters' texts ANDed, in order of their ids.
    std::string FilterText() const;

    // To the start of the current order (Next reads the first row, Previous the last),
    // the range values and filters taken now.
    int Reset();
    // As Reset, positioned at the buffers' values of the order's first `items` sort
    // items (0: all): Next reads the first row at or after them, Previous the last one
    // before them.
    int ResetFrom(std::size_t items = 0);
    // As ResetFrom with all sort items and the appended key: Next reads the row of the
    // record in the buffers (or the first after it when it is gone).
    int ResetToRecord();
    // The next or previous row into the buffers. A view whose definition changed since
    // its last Reset (or never reset) is reset first.
    int Next();
    int Previous();
    // Rows in the range and through the filters.
    long Records();
    // As Records, and the sums of the numeric `fields` over those rows into `sums` (a
    // joined table's field counts 0 for a row without a match); -1 on failure. Neither
    // limited to a page nor moving the reading position. Tables joined outer through a
    // unique key that no summed field, range or filter names are left out of the count.
    // The last answer is kept and given again, without reading, while the same question
    // (fields, range and filter values) meets a database that has not changed since (the
    // connection's change mark; a connection that cannot tell is always read).
    long Totals(const std::vector<std::string>& fields, std::vector<double>& sums);
    // How many times Totals (and Records) read the database.
    long TotalsRead() const { return totals_read_; }
    // Whether any row is in the range and through the filters: 1, 0, or -1 on failure.
    // Stops at the first row. Totals kept for the same rows on the same mark answer it
    // without reading.
    int Exists();
    // How many times Exists read the database.
    long ExistsRead() const { return exists_read_; }

    // Quick scan: the rows are read straight through, in larger pages.
    void SetQuickScan(bool on) { quick_scan_ = on; }
    // Rows per page (0: the default).
    void SetPageSize(int rows) { page_size_ = rows < 0 ? 0 : rows; }

private:
    int connect();
    int start(int pivot, std::size_t items);
    sql::Statement* statement(const std::string& text);
    int read_page(const expr::Fragment& text, std::deque<ViewRow>& into);
    int fetch(bool forward, long* got);
    // With `count`, only counts the rows that pass (and hands each to `each`).
    int load_memory(int pivot, std::size_t items, long* count,
                    const std::function<void(const unsigned char*)>& each = {});
    void apply(const ViewRow& row);
    int effective_page() const;
    void invalidate();

    // The definition and the statements that read it.
    std::unique_ptr<ViewQuery> query_;
    bool quick_scan_ = false;
    int page_size_ = 0;

    // Reading state, built by Reset.
    std::shared_ptr<sql::Connection> conn_;
    std::unique_ptr<ViewQueryParts> parts_;
    std::map<std::string, std::unique_ptr<sql::Statement>> statements_;
    std::unique_ptr<ViewCursor> cursor_;
    bool ready_ = false;
    bool memory_ = false;  // the primary table is no SQL table: its rows are held here

    // Totals' last answers (a locator's text typed and taken back again asks the same
    // questions), each for its statement and values on the connection's mark.
    struct KnownTotals {
        std::string sql;
        std::string rows_sql;  // Exists' statement for the same rows (the same parameters)
        std::vector<expr::Value> params;
        sql::ChangeMark mark;
        long rows = 0;
        std::vector<double> sums;
    };
    std::deque<KnownTotals> known_totals_;
    long totals_read_ = 0;
    long exists_read_ = 0;
};

}  // namespace rt
