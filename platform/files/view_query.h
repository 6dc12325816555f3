// The query side of a view: its definition (the tables and how they are joined, the
// sort orders with their ranges, the filters), what the names of its fields mean, and
// the SQL that reads it: the parts compiled for one reading, a page's statement, the
// statements that count and sum its rows or ask whether it has any.
#pragma once

#include <cstdint>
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
#include "platform/files/view.h"

namespace rt {

class RelationManager;

// Fragments of SQL and the values of fields, as the view's parts build them.
namespace view_sql {
// A field's value as the SQL driver stores it: CSTRING up to its terminator, STRING
// without trailing blanks.
expr::Value field_value(const FieldDef& f, const unsigned char* record, std::size_t element);
expr::Fragment param(expr::Value v, expr::Type t);
void append(expr::Fragment& to, const expr::Fragment& x);
void append(expr::Fragment& to, std::string_view s);
// "a AND b" of conditions, either of which may be empty.
void and_with(expr::Fragment& to, const expr::Fragment& x);
}  // namespace view_sql

struct ViewQueryParts;

class ViewQuery {
public:
    struct Table {
        File* file = nullptr;
        std::string alias;
        bool joined = false;
        JoinKind kind = JoinKind::LeftOuter;
        // (field index of this table, the field of an earlier table it equals)
        std::vector<std::pair<std::size_t, std::string>> links;
        bool links_nocase = false;  // joined through a key without case
        bool to_one = true;         // at most one match per row of the tables before it
        bool projected = false;
        std::vector<bool> read;  // per field, when projected
        const RecordLayout& layout() const { return file->layout(); }
        bool nullable() const { return joined && kind == JoinKind::LeftOuter; }
        bool reads(std::size_t i) const {
            if (layout().fields[i].type == FieldType::Group) return false;
            return !projected || read[i];
        }
    };

    struct Item {
        expr::Expression expr;
        bool desc = false;
        bool nocase = false;   // a text field of a key without case
        bool ordered = false;  // from an order text: texts sort as the columns do, without case
    };

    struct Range {
        std::string field;
        std::function<expr::Value()> value;
    };

    struct Order {
        int key = -1;
        std::vector<Item> items;
        std::vector<Range> ranges;
    };

    using Parts = ViewQueryParts;

    // A numeric field that Totals sums.
    struct Summed {
        int table;
        const FieldDef* field;
        std::size_t element;
    };

    // `changed` is called whenever the definition changes what a reading reads.
    explicit ViewQuery(std::function<void()> changed);
    ~ViewQuery();
    ViewQuery(const ViewQuery&) = delete;
    ViewQuery& operator=(const ViewQuery&) = delete;

    // The definition, as ViewManager's calls of the same names describe it.
    void Init(File& primary);
    void Clear();
    std::string AddJoin(File& joined, int key, const std::vector<std::string>& fields, JoinKind kind);
    std::string AddJoin(File& joined, const std::vector<FieldLink>& links, JoinKind kind);
    std::string Project(const std::vector<std::string>& fields);
    int DefineSortOrder(int key);
    int DefineSortOrder(std::string_view key_name);
    // Makes order `n` current; 0, or kRecordNotAvailable for no such order.
    int SetSort(int n);
    std::string SetOrder(std::string_view text);
    std::string AppendOrder(std::string_view text);
    std::string LimitToRelation(File& parent, const std::vector<FieldLink>& links);
    std::string LimitToRelation(std::string_view field, RelationManager& parent);
    std::string LimitToValue(std::string_view field, std::function<expr::Value()> value);
    std::string LimitToValue(std::string_view field, File& source, std::string_view source_field);
    std::string LimitToCurrent(const std::vector<std::string>& fields);
    void ClearRange();
    std::string DefineFilter(std::string_view text, std::string_view id);
    // Compiles the filters for the view, in the dialect of `conn` (the primary table's
    // connection when null); "" or the first error.
    std::string ComposeFilter(const std::shared_ptr<sql::Connection>& conn) const;
    std::string FilterText() const;

    const std::vector<std::unique_ptr<Table>>& tables() const { return tables_; }
    const Order& order() const { return *orders_[static_cast<std::size_t>(current_)]; }
    const std::map<std::string, std::string>& filters() const { return filters_; }
    // The dialect the names of columns are written in (of the view's connection).
    void SetDialect(sql::Dialect d) { dialect_ = d; }

    // Names of fields ("PRE:NAME", the primary table's without a prefix).
    int table_of(std::string_view name) const;
    const FieldDef* field_of(std::string_view name, int* table, std::size_t* element) const;
    std::string column_sql(int table, const FieldDef& f, std::size_t element, bool raw) const;
    std::optional<expr::Fragment> resolve_column(std::string_view name) const;
    std::optional<expr::Fragment> resolve_buffer(std::string_view name) const;

    // Compiles the current order, ranges and filters; `memory` for a table read whole
    // (its sort items are only collected). 0, or the error code set.
    int build_query(Parts& q, sql::Dialect d, bool memory) const;
    // The FROM clause over the tables `included` marks (the primary table always).
    expr::Fragment from_clause(sql::Dialect d, const std::vector<bool>& included) const;
    std::vector<bool> counted_tables(const std::vector<int>& used) const;
    // Whether any row passes: one row at most.
    expr::Fragment exists_text(const Parts& q) const;
    // The count of the rows that pass and the sums of `summed` over them.
    expr::Fragment totals_text(const Parts& q, const std::vector<Summed>& summed) const;

    // The error of a failed reading, for the primary table.
    int fail(int code) const;
    int driver_fail(std::string_view code, std::string_view text) const;

private:
    std::vector<Item> key_items(int key, std::size_t table = 0) const;
    std::string parse_order(std::string_view text, std::vector<Item>& out) const;
    std::string add_range(std::string_view field, std::function<expr::Value()> value);
    void invalidate() { changed_(); }

    std::function<void()> changed_;
    std::vector<std::unique_ptr<Table>> tables_;
    std::vector<std::unique_ptr<Order>> orders_;
    int current_ = 0;
    bool orders_defined_ = false;                 // Init's order is replaced by the first one defined
    std::map<std::string, std::string> filters_;  // id -> text
    sql::Dialect dialect_ = sql::Dialect::Sqlite;
};

// The parts of the view's statements, compiled for one reading.
struct ViewQueryParts {
    sql::Dialect dialect = sql::Dialect::Sqlite;
    std::vector<ViewQuery::Item> items;   // sort items, then the appended keys
    std::size_t sort_items = 0;           // how many of them the order itself has
    std::vector<expr::Fragment> values;   // per item: its SQL value
    std::vector<std::string> collate;
    expr::Fragment cols, from, where;
    // Where Next and Previous start while no row is held: the buffers' values of the
    // first `pivot_items` items.
    bool has_pivot = false;
    std::vector<expr::Fragment> pivot;
    // Per table and field: read into the buffer.
    std::vector<std::vector<bool>> reads;

    std::string lhs(std::size_t i) const { return values[i].sql + collate[i]; }

    // Rows after (forward) or before the values `rhs` of the first rhs.size() items;
    // `inclusive` lets rows equal to them through.
    expr::Fragment bound(const std::vector<expr::Fragment>& rhs, bool forward, bool inclusive) const;
    expr::Fragment order_by(bool forward) const;
    // A page of at most `n` rows after (forward) or before `rhs` (see bound), in the
    // order of reading.
    expr::Fragment page(const std::vector<expr::Fragment>& rhs, bool forward, bool inclusive, int n) const;
};

}  // namespace rt
