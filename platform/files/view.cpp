#include "platform/files/view.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/core/text.h"
#include "platform/files/record.h"
#include "platform/files/sql/connection.h"
#include "platform/files/sql/sql_table.h"
#include "platform/files/view_cursor.h"
#include "platform/files/view_query.h"

namespace rt {

using expr::Fragment;
using expr::Type;
using expr::Value;
using sql::Dialect;
using namespace view_sql;

namespace {

enum PivotKind : int { kNoPivot, kPivotItems, kPivotRecord };

constexpr std::size_t kStatementCache = 16;

}  // namespace

ViewManager::ViewManager()
    : query_(std::make_unique<ViewQuery>([this] { invalidate(); })), cursor_(std::make_unique<ViewCursor>()) {}
ViewManager::~ViewManager() = default;

void ViewManager::invalidate() {
    ready_ = false;
    parts_.reset();
    cursor_->Clear();
}

void ViewManager::Init(File& primary) {
    Teardown();
    query_->Init(primary);
}

// Closing a view succeeds: the error state of its last read (the end of the rows) does
// not outlive it.
void ViewManager::Teardown() {
    invalidate();
    statements_.clear();
    known_totals_.clear();
    conn_.reset();
    query_->Clear();
    ClearError();
}

// ---- Definition ------------------------------------------------------------------------

std::string ViewManager::AddJoin(File& joined, int key, const std::vector<std::string>& fields,
                                 JoinKind kind) {
    return query_->AddJoin(joined, key, fields, kind);
}

std::string ViewManager::AddJoin(File& joined, const std::vector<FieldLink>& links, JoinKind kind) {
    return query_->AddJoin(joined, links, kind);
}

std::string ViewManager::Project(const std::vector<std::string>& fields) { return query_->Project(fields); }

int ViewManager::DefineSortOrder(int key) { return query_->DefineSortOrder(key); }

int ViewManager::DefineSortOrder(std::string_view key_name) { return query_->DefineSortOrder(key_name); }

int ViewManager::SetSort(int n) { return query_->SetSort(n); }

std::string ViewManager::SetOrder(std::string_view text) { return query_->SetOrder(text); }

std::string ViewManager::AppendOrder(std::string_view text) { return query_->AppendOrder(text); }

std::string ViewManager::LimitToRelation(File& parent, const std::vector<FieldLink>& links) {
    return query_->LimitToRelation(parent, links);
}

std::string ViewManager::LimitToRelation(std::string_view field, RelationManager& parent) {
    return query_->LimitToRelation(field, parent);
}

std::string ViewManager::LimitToValue(std::string_view field, std::function<Value()> value) {
    return query_->LimitToValue(field, std::move(value));
}

std::string ViewManager::LimitToValue(std::string_view field, File& source, std::string_view source_field) {
    return query_->LimitToValue(field, source, source_field);
}

std::string ViewManager::LimitToCurrent(const std::vector<std::string>& fields) {
    return query_->LimitToCurrent(fields);
}

void ViewManager::ClearRange() { query_->ClearRange(); }

std::string ViewManager::DefineFilter(std::string_view text, std::string_view id) {
    return query_->DefineFilter(text, id);
}

std::string ViewManager::ComposeFilter() { return query_->ComposeFilter(conn_); }

std::string ViewManager::SetFilter(std::string_view text, std::string_view id) {
    std::string err = DefineFilter(text, id);
    return err.empty() ? ComposeFilter() : err;
}

std::string ViewManager::FilterText() const { return query_->FilterText(); }

// ---- Reading ---------------------------------------------------------------------------

int ViewManager::effective_page() const {
    int n = page_size_ > 0 ? page_size_ : kDefaultPageSize;
    return quick_scan_ ? std::max(n, kQuickScanPageSize) : n;
}

int ViewManager::connect() {
    const auto& tables = query_->tables();
    if (tables.empty()) return query_->fail(kFileNotOpen);
    ClearError();
    memory_ = tables[0]->file->def().driver == Driver::Flat;
    if (memory_) {
        if (tables.size() > 1)
            return query_->driver_fail("VIEW", tables[0]->file->Label() + " cannot be joined: it is no SQL table");
        return kNoError;
    }
    auto conn = sql::ConnectionOf(*tables[0]->file);
    if (!conn) return ErrorCode() != kNoError ? ErrorCode() : query_->fail(kFileNotOpen);
    for (std::size_t i = 1; i < tables.size(); ++i) {
        if (sql::ConnectionOf(*tables[i]->file) != conn)
            return query_->driver_fail("VIEW", tables[i]->file->Label() + " is not in the database of " +
                                                   tables[0]->file->Label());
    }
    if (conn != conn_) {
        statements_.clear();
        known_totals_.clear();
        conn_ = std::move(conn);
        query_->SetDialect(conn_->dialect());
    }
    return kNoError;
}

int ViewManager::start(int pivot, std::size_t items) {
    invalidate();
    int rc = connect();
    if (rc != kNoError) return rc;
    auto q = std::make_unique<ViewQueryParts>();
    rc = query_->build_query(*q, memory_ ? Dialect::Sqlite : conn_->dialect(), memory_);
    if (rc != kNoError) return rc;
    if (memory_) {
        parts_ = std::move(q);
        rc = load_memory(pivot, items, nullptr);
        if (rc != kNoError) {
            invalidate();
            return rc;
        }
        ready_ = true;
        ClearError();
        return kNoError;
    }
    if (pivot != kNoPivot) {
        std::size_t m = pivot == kPivotRecord ? q->items.size()
                                              : (items == 0 ? q->sort_items : std::min(items, q->sort_items));
        auto buffers = [this](std::string_view n) { return query_->resolve_buffer(n); };
        for (std::size_t i = 0; i < m; ++i) {
            Fragment f;
            std::string err = q->items[i].expr.CompileValue(q->dialect, buffers, f);
            if (!err.empty()) return query_->driver_fail("VIEW", "Order: " + err);
            q->pivot.push_back(std::move(f));
        }
        q->has_pivot = m > 0;
    }
    parts_ = std::move(q);
    cursor_->Start();
    ready_ = true;
    ClearError();
    return kNoError;
}

int ViewManager::Reset() { return start(kNoPivot, 0); }
int ViewManager::ResetFrom(std::size_t items) { return start(kPivotItems, items); }
int ViewManager::ResetToRecord() { return start(kPivotRecord, 0); }

sql::Statement* ViewManager::statement(const std::string& text) {
    auto it = statements_.find(text);
    if (it != statements_.end()) return it->second.get();
    auto st = conn_->Prepare(text);
    if (!st) return nullptr;
    if (statements_.size() >= kStatementCache) statements_.clear();
    return statements_.emplace(text, std::move(st)).first->second.get();
}

int ViewManager::read_page(const Fragment& text, std::deque<ViewRow>& into) {
    sql::Statement* st = statement(text.sql);
    if (!st) return query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
    st->Reset();
    expr::Bind(*st, 0, text.params);
    const ViewQueryParts& q = *parts_;
    const auto& tables = query_->tables();
    for (;;) {
        int r = st->Step();
        if (r == 0) break;
        if (r < 0) {
            int rc = query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
            st->Reset();
            return rc;
        }
        ViewRow row;
        int col = 0;
        for (std::size_t i = 0; i < q.items.size(); ++i, ++col) {
            if (st->IsNull(col))
                row.keys.emplace_back();
            else if (q.values[i].type == Type::Text)
                row.keys.push_back(Value::Text(st->Text(col)));
            else
                row.keys.push_back(Value::Real(st->Double(col)));
        }
        for (std::size_t t = 0; t < tables.size(); ++t) {
            const RecordLayout& L = tables[t]->layout();
            std::vector<unsigned char> image(L.record_size);
            bool matched = true;
            if (tables[t]->joined) matched = !st->IsNull(col++);
            for (std::size_t i = 0; i < L.fields.size(); ++i) {
                if (!q.reads[t][i]) continue;
                for (std::size_t e = 0; e < L.fields[i].dim; ++e, ++col)
                    if (matched) sql::ReadField(*st, col, L.fields[i], image.data(), e);
            }
            row.images.push_back(std::move(image));
            row.matched.push_back(matched ? 1 : 0);
        }
        into.push_back(std::move(row));
    }
    st->Reset();
    return kNoError;
}

int ViewManager::fetch(bool forward, long* got) {
    *got = 0;
    if (memory_) return kNoError;  // every row is held already
    const ViewQueryParts& q = *parts_;
    const int n = effective_page();
    std::vector<Fragment> rhs;
    bool inclusive = false;
    const bool from_pivot = cursor_->empty() && q.has_pivot;
    if (!cursor_->empty()) {
        for (const Value& v : cursor_->edge(forward).keys) rhs.push_back(param(v, Type::Text));
    } else if (from_pivot) {
        rhs = q.pivot;
        inclusive = forward;
    }
    std::deque<ViewRow> page;
    int rc = read_page(q.page(rhs, forward, inclusive, n), page);
    if (rc != kNoError) return rc;
    *got = static_cast<long>(page.size());
    const bool full = static_cast<int>(page.size()) == n;
    cursor_->Join(page, forward, full, from_pivot, static_cast<std::size_t>(n) * 3);
    return kNoError;
}

namespace {

int compare_values(const Value& a, const Value& b, bool nocase) {
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null)
        return (a.kind != Value::Kind::Null) - (b.kind != Value::Kind::Null);
    if (a.kind == Value::Kind::Text && b.kind == Value::Kind::Text) {
        if (nocase) return compare_nocase(a.s, b.s);
        int c = clip(a.s).compare(clip(b.s));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    double x = a.kind == Value::Kind::Int ? static_cast<double>(a.i) : a.d;
    double y = b.kind == Value::Kind::Int ? static_cast<double>(b.i) : b.d;
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

// A table without SQL (a flat file) is read whole, as its driver holds it in memory
// anyway, and ranges, filters and the order are applied to the records here with the
// meaning they have in SQL.
int ViewManager::load_memory(int pivot, std::size_t items, long* count,
                             const std::function<void(const unsigned char*)>& each) {
    File& f = *query_->tables()[0]->file;
    const RecordLayout& L = f.layout();
    ViewQueryParts& q = *parts_;
    std::vector<unsigned char> saved(f.bytes(), f.bytes() + L.record_size);
    std::vector<std::vector<unsigned char>> images;
    int rc = f.SetPhysical();
    while (rc == kNoError && (rc = f.Next()) == kNoError)
        images.emplace_back(f.bytes(), f.bytes() + L.record_size);
    std::memcpy(f.bytes(), saved.data(), L.record_size);
    if (rc != kRecordNotAvailable) return rc;

    const ViewQuery::Order& o = query_->order();
    const KeyDef* okey = o.key >= 0 ? &L.keys[static_cast<std::size_t>(o.key)] : nullptr;
    struct Want {
        const FieldDef* field;
        std::size_t element;
        bool nocase;
        Value value;
    };
    std::vector<Want> ranges;
    for (const ViewQuery::Range& r : o.ranges) {
        int t;
        std::size_t e;
        const FieldDef* fd = query_->field_of(r.field, &t, &e);
        bool nocase = false;
        if (okey && okey->nocase() && fd->is_text())
            for (std::size_t fi : okey->fields) nocase = nocase || &L.fields[fi] == fd;
        ranges.push_back({fd, e, nocase, r.value()});
    }
    std::vector<expr::Expression> filters;
    for (const auto& [id, text] : query_->filters()) {
        expr::Expression e;
        std::string err = e.Parse(text);
        if (!err.empty()) return query_->driver_fail("FILTER", "Filter " + id + ": " + err);
        filters.push_back(std::move(e));
    }
    auto nocase = [&](std::size_t i) { return q.items[i].nocase || q.items[i].ordered; };
    auto keys_of = [&](const expr::Resolver& values, std::size_t n, std::vector<Value>& out) -> std::string {
        for (std::size_t i = 0; i < n; ++i) {
            Value v;
            std::string err = q.items[i].expr.EvaluateValue(values, v);
            if (!err.empty()) return err;
            out.push_back(std::move(v));
        }
        return {};
    };

    std::vector<ViewRow> rows;
    for (auto& image : images) {
        const unsigned char* rec = image.data();
        bool in = true;
        for (const Want& w : ranges)
            in = in && compare_values(field_value(*w.field, rec, w.element), w.value, w.nocase) == 0;
        auto values = [&](std::string_view name) -> std::optional<Fragment> {
            int t;
            std::size_t e;
            const FieldDef* fd = query_->field_of(name, &t, &e);
            if (!fd) return std::nullopt;
            return param(field_value(*fd, rec, e), fd->is_text() ? Type::Text : Type::Number);
        };
        for (std::size_t i = 0; in && i < filters.size(); ++i) {
            bool yes = false;
            std::string err = filters[i].EvaluateCondition(values, yes);
            if (!err.empty()) return query_->driver_fail("FILTER", "Filter: " + err);
            in = yes;
        }
        if (!in) continue;
        if (count) {
            ++*count;
            if (each) each(rec);
            continue;
        }
        ViewRow row;
        std::string err = keys_of(values, q.items.size(), row.keys);
        if (!err.empty()) return query_->driver_fail("VIEW", "Order: " + err);
        row.images.push_back(std::move(image));
        row.matched.push_back(1);
        rows.push_back(std::move(row));
    }
    if (count) return kNoError;

    // Row a before row b in the order, over the first n items.
    auto cmp = [&](const std::vector<Value>& a, const std::vector<Value>& b, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            int c = compare_values(a[i], b[i], nocase(i));
            if (c) return q.items[i].desc ? -c : c;
        }
        return 0;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ViewRow& a, const ViewRow& b) { return cmp(a.keys, b.keys, q.items.size()) < 0; });
    std::size_t start = rows.size();  // where Previous starts; Next starts before it
    if (pivot != kNoPivot) {
        std::size_t m = pivot == kPivotRecord ? q.items.size()
                                              : (items == 0 ? q.sort_items : std::min(items, q.sort_items));
        std::vector<Value> at;
        std::string err = keys_of([this](std::string_view n) { return query_->resolve_buffer(n); }, m, at);
        if (!err.empty()) return query_->driver_fail("VIEW", "Order: " + err);
        std::size_t i = 0;
        while (i < rows.size() && cmp(rows[i].keys, at, m) < 0) ++i;
        start = i;
    }
    cursor_->Hold(std::move(rows), pivot == kNoPivot ? -1 : static_cast<long>(start) - 1,
                  static_cast<long>(start));
    return kNoError;
}

void ViewManager::apply(const ViewRow& row) {
    const ViewQueryParts& q = *parts_;
    const auto& tables = query_->tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const RecordLayout& L = tables[t]->layout();
        unsigned char* buf = tables[t]->file->bytes();
        if (!row.matched[t]) {
            clear_record(L, buf);
            continue;
        }
        const unsigned char* img = row.images[t].data();
        for (std::size_t i = 0; i < L.fields.size(); ++i)
            if (q.reads[t][i])
                std::memcpy(buf + L.fields[i].offset, img + L.fields[i].offset, L.fields[i].total_size());
    }
}

int ViewManager::Next() {
    if (!ready_) {
        int rc = Reset();
        if (rc != kNoError) return rc;
    }
    const ViewRow* row = nullptr;
    int rc = cursor_->Next([this](bool forward, long* got) { return fetch(forward, got); }, row);
    if (rc != kNoError) return rc;
    if (!row) return query_->fail(kRecordNotAvailable);
    apply(*row);
    ClearError();
    return kNoError;
}

int ViewManager::Previous() {
    if (!ready_) {
        int rc = Reset();
        if (rc != kNoError) return rc;
    }
    const ViewRow* row = nullptr;
    int rc = cursor_->Previous([this](bool forward, long* got) { return fetch(forward, got); }, row);
    if (rc != kNoError) return rc;
    if (!row) return query_->fail(kRecordNotAvailable);
    apply(*row);
    ClearError();
    return kNoError;
}

long ViewManager::Records() {
    std::vector<double> none;
    return Totals({}, none);
}

int ViewManager::Exists() {
    if (connect() != kNoError) return -1;
    if (memory_) {
        const long n = Records();
        return n < 0 ? -1 : n > 0;
    }
    ViewQueryParts q;
    if (query_->build_query(q, conn_->dialect(), false) != kNoError) return -1;
    Fragment text = query_->exists_text(q);
    // Totals known for the same rows on the same mark answer it without reading: a
    // locator's text taken back asks again about rows it has counted already.
    const std::optional<sql::ChangeMark> mark = conn_->Changes();
    if (mark)
        for (const KnownTotals& k : known_totals_)
            if (k.mark == *mark && k.rows_sql == text.sql && k.params == text.params) {
                ClearError();
                return k.rows > 0 ? 1 : 0;
            }
    ++exists_read_;
    sql::Statement* st = statement(text.sql);
    if (!st) {
        query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
        return -1;
    }
    st->Reset();
    expr::Bind(*st, 0, text.params);
    const int r = st->Step();
    st->Reset();
    if (r < 0) {
        query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
        return -1;
    }
    ClearError();
    return r == 1 ? 1 : 0;
}

long ViewManager::Totals(const std::vector<std::string>& fields, std::vector<double>& sums) {
    sums.assign(fields.size(), 0.0);
    int rc = connect();
    if (rc != kNoError) return -1;
    using Summed = ViewQuery::Summed;
    std::vector<Summed> summed;
    for (const std::string& name : fields) {
        Summed s{};
        s.field = query_->field_of(name, &s.table, &s.element);
        if (!s.field || s.field->is_text()) {
            query_->driver_fail("VIEW", "Totals: " + name + " is no numeric field of the view");
            return -1;
        }
        summed.push_back(s);
    }
    if (memory_) {
        auto q = std::make_unique<ViewQueryParts>();
        rc = query_->build_query(*q, Dialect::Sqlite, true);
        if (rc != kNoError) return -1;
        ++totals_read_;
        std::swap(q, parts_);  // the reading's own stays as it was
        long n = 0;
        rc = load_memory(kNoPivot, 0, &n, [&](const unsigned char* rec) {
            for (std::size_t i = 0; i < summed.size(); ++i) {
                Value v = field_value(*summed[i].field, rec, summed[i].element);
                sums[i] += v.kind == Value::Kind::Int ? static_cast<double>(v.i) : v.d;
            }
        });
        std::swap(q, parts_);
        if (rc != kNoError) {
            sums.assign(fields.size(), 0.0);
            return -1;
        }
        return n;
    }
    ViewQueryParts q;
    rc = query_->build_query(q, conn_->dialect(), false);
    if (rc != kNoError) return -1;
    Fragment text = query_->totals_text(q, summed);
    // The same question about the rows alone, as Exists asks it.
    std::string rows_sql = query_->exists_text(q).sql;
    // The mark is taken before the reading: a change that comes between them shows at
    // the next call.
    // Answers from another mark are stale.
    const std::optional<sql::ChangeMark> mark = conn_->Changes();
    std::erase_if(known_totals_, [&](const KnownTotals& k) { return !mark || !(k.mark == *mark); });
    for (const KnownTotals& k : known_totals_)
        if (k.sql == text.sql && k.params == text.params) {
            sums = k.sums;
            ClearError();
            return k.rows;
        }
    ++totals_read_;
    sql::Statement* st = statement(text.sql);
    if (!st) {
        query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
        return -1;
    }
    st->Reset();
    expr::Bind(*st, 0, text.params);
    int r = st->Step();
    if (r < 0) {
        query_->driver_fail(conn_->ErrorCodeText(), conn_->ErrorText());
        st->Reset();
        return -1;
    }
    long n = 0;
    if (r == 1) {
        n = static_cast<long>(st->Int(0));
        for (std::size_t i = 0; i < summed.size(); ++i)
            if (!st->IsNull(static_cast<int>(i) + 1)) sums[i] = st->Double(static_cast<int>(i) + 1);
    }
    st->Reset();
    ClearError();
    if (mark) {
        constexpr std::size_t kKnownTotals = 16;
        if (known_totals_.size() >= kKnownTotals) known_totals_.pop_front();
        known_totals_.push_back(
            KnownTotals{std::move(text.sql), std::move(rows_sql), std::move(text.params), *mark, n, sums});
    }
    return n;
}

}  // namespace rt
