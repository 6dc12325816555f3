#include "platform/files/view_query.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/text.h"
#include "platform/files/record.h"
#include "platform/files/relation.h"
#include "platform/files/sql/sql_table.h"

namespace rt {

using expr::Fragment;
using expr::Type;
using expr::Value;
using sql::Dialect;

namespace view_sql {

Value field_value(const FieldDef& f, const unsigned char* record, std::size_t element) {
    const unsigned char* p = record + f.offset + element * f.size;
    switch (f.type) {
        case FieldType::Byte: return Value::Int(*p);
        case FieldType::Short: {
            std::int16_t v;
            std::memcpy(&v, p, sizeof v);
            return Value::Int(v);
        }
        case FieldType::Long: {
            std::int32_t v;
            std::memcpy(&v, p, sizeof v);
            return Value::Int(v);
        }
        case FieldType::Real: {
            double v;
            std::memcpy(&v, p, sizeof v);
            return Value::Real(v);
        }
        case FieldType::CString: {
            const char* s = reinterpret_cast<const char*>(p);
            return Value::Text(std::string(s, ::strnlen(s, f.size > 0 ? f.size - 1 : 0)));
        }
        case FieldType::String: {
            std::size_t n = f.size;
            while (n > 0 && p[n - 1] == ' ') --n;
            return Value::Text(std::string(reinterpret_cast<const char*>(p), n));
        }
        case FieldType::Group: break;
    }
    return {};
}

Fragment param(Value v, Type t) {
    Fragment f;
    f.sql = "?";
    f.params.push_back(std::move(v));
    f.type = t;
    return f;
}

void append(Fragment& to, const Fragment& x) {
    to.sql += x.sql;
    to.params.insert(to.params.end(), x.params.begin(), x.params.end());
}

void append(Fragment& to, std::string_view s) { to.sql += s; }

void and_with(Fragment& to, const Fragment& x) {
    if (x.sql.empty()) return;
    if (!to.sql.empty()) to.sql += " AND ";
    append(to, x);
}

}  // namespace view_sql

using namespace view_sql;

namespace {

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

ViewQuery::ViewQuery(std::function<void()> changed) : changed_(std::move(changed)) {}
ViewQuery::~ViewQuery() = default;

void ViewQuery::Init(File& primary) {
    Clear();
    auto t = std::make_unique<Table>();
    t->file = &primary;
    t->alias = "t0";
    t->read.assign(primary.layout().fields.size(), false);
    tables_.push_back(std::move(t));
    orders_.push_back(std::make_unique<Order>());
    current_ = 0;
}

void ViewQuery::Clear() {
    tables_.clear();
    orders_.clear();
    filters_.clear();
    current_ = 0;
    dialect_ = Dialect::Sqlite;
}

// ---- Names -----------------------------------------------------------------------------

int ViewQuery::table_of(std::string_view name) const {
    auto colon = name.find(':');
    if (colon == std::string_view::npos) return tables_.empty() ? -1 : 0;
    std::string_view prefix = name.substr(0, colon);
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (equal_nocase(tables_[i]->layout().prefix, prefix)) return static_cast<int>(i);
    return -1;
}

const FieldDef* ViewQuery::field_of(std::string_view name, int* table, std::size_t* element) const {
    int t = table_of(name);
    if (t < 0) return nullptr;
    *table = t;
    const FieldDef* f = tables_[static_cast<std::size_t>(t)]->layout().field_or_element(name, element);
    if (!f) return nullptr;
    if (f->type == FieldType::Group) return nullptr;
    return f;
}

std::string ViewQuery::column_sql(int table, const FieldDef& f, std::size_t element, bool raw) const {
    const Table& t = *tables_[static_cast<std::size_t>(table)];
    const Dialect d = dialect_;
    std::string column(f.column());
    if (f.dim > 1) column += "_" + std::to_string(element + 1);
    std::string s = t.alias + "." + sql::QuoteIdent(d, column);
    // A joined table without a match reads as its cleared buffer.
    if (!raw && t.nullable()) s = "COALESCE(" + s + (f.is_text() ? ", '')" : ", 0)");
    return s;
}

std::optional<Fragment> ViewQuery::resolve_column(std::string_view name) const {
    int t;
    std::size_t e;
    const FieldDef* f = field_of(name, &t, &e);
    if (!f) return std::nullopt;
    Fragment x;
    x.sql = column_sql(t, *f, e, false);
    x.type = f->is_text() ? Type::Text : Type::Number;
    return x;
}

std::optional<Fragment> ViewQuery::resolve_buffer(std::string_view name) const {
    int t;
    std::size_t e;
    const FieldDef* f = field_of(name, &t, &e);
    if (!f) return std::nullopt;
    const File& file = *tables_[static_cast<std::size_t>(t)]->file;
    return param(field_value(*f, file.bytes(), e), f->is_text() ? Type::Text : Type::Number);
}

// ---- Definition ------------------------------------------------------------------------

std::string ViewQuery::AddJoin(File& joined, int key, const std::vector<std::string>& fields,
                                 JoinKind kind) {
    const RecordLayout& L = joined.layout();
    if (key < 0 || key >= static_cast<int>(L.keys.size()))
        return "No key " + std::to_string(key) + " in " + joined.Label();
    const KeyDef& k = L.keys[static_cast<std::size_t>(key)];
    if (fields.empty() || fields.size() > k.fields.size())
        return "Join through " + k.name + " needs 1 to " + std::to_string(k.fields.size()) + " fields";
    std::vector<FieldLink> links;
    for (std::size_t i = 0; i < fields.size(); ++i) links.push_back({L.fields[k.fields[i]].name, fields[i]});
    std::string err = AddJoin(joined, links, kind);
    if (!err.empty()) return err;
    Table& t = *tables_.back();
    t.links_nocase = k.nocase();
    t.to_one = k.unique() && fields.size() == k.fields.size();
    return {};
}

std::string ViewQuery::AddJoin(File& joined, const std::vector<FieldLink>& links, JoinKind kind) {
    if (tables_.empty()) return "The view has no primary table";
    for (const auto& t : tables_)
        if (t->file == &joined || equal_nocase(t->layout().prefix, joined.layout().prefix))
            return joined.Label() + " is in the view already";
    if (links.empty()) return "A join needs linking fields";
    auto t = std::make_unique<Table>();
    t->file = &joined;
    t->alias = "t" + std::to_string(tables_.size());
    t->joined = true;
    t->kind = kind;
    t->to_one = false;
    t->read.assign(joined.layout().fields.size(), false);
    for (const FieldLink& l : links) {
        int i = joined.layout().field_index(l.field);
        int ot;
        std::size_t oe;
        if (i < 0 || joined.layout().fields[static_cast<std::size_t>(i)].type == FieldType::Group)
            return "Unknown field " + l.field;
        if (!field_of(l.other, &ot, &oe)) return "Unknown field " + l.other;
        t->links.emplace_back(static_cast<std::size_t>(i), l.other);
    }
    invalidate();
    tables_.push_back(std::move(t));
    return {};
}

std::string ViewQuery::Project(const std::vector<std::string>& fields) {
    for (const std::string& name : fields) {
        int t;
        std::size_t e;
        const FieldDef* f = field_of(name, &t, &e);
        if (!f) return "Unknown field " + name;
        Table& tab = *tables_[static_cast<std::size_t>(t)];
        tab.projected = true;
        tab.read[static_cast<std::size_t>(f - tab.layout().fields.data())] = true;
    }
    invalidate();
    return {};
}

std::vector<ViewQuery::Item> ViewQuery::key_items(int key, std::size_t table) const {
    std::vector<Item> out;
    const RecordLayout& L = tables_[table]->layout();
    if (key < 0 || key >= static_cast<int>(L.keys.size())) return out;
    const KeyDef& k = L.keys[static_cast<std::size_t>(key)];
    for (std::size_t fi : k.fields) {
        Item it;
        it.expr.Parse(L.fields[fi].name);
        it.nocase = k.nocase() && L.fields[fi].is_text();
        out.push_back(std::move(it));
    }
    return out;
}

int ViewQuery::DefineSortOrder(int key) {
    if (tables_.empty()) return 0;
    if (key < -1 || key >= static_cast<int>(tables_[0]->layout().keys.size())) return 0;
    auto o = std::make_unique<Order>();
    o->key = key;
    o->items = key_items(key);
    if (!orders_defined_) orders_.clear();
    orders_defined_ = true;
    orders_.push_back(std::move(o));
    current_ = static_cast<int>(orders_.size()) - 1;
    invalidate();
    return current_ + 1;
}

int ViewQuery::DefineSortOrder(std::string_view key_name) {
    if (tables_.empty()) return 0;
    int k = tables_[0]->layout().key_index(key_name);
    return k < 0 ? 0 : DefineSortOrder(k);
}

int ViewQuery::SetSort(int n) {
    if (n < 1 || n > static_cast<int>(orders_.size())) return fail(kRecordNotAvailable);
    if (n - 1 != current_) {
        current_ = n - 1;
        invalidate();
    }
    ClearError();
    return kNoError;
}

std::string ViewQuery::parse_order(std::string_view text, std::vector<Item>& out) const {
    // Items are separated by commas outside parentheses and quotes.
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '\'') quoted = !quoted;
        if (!quoted) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0) {
                parts.push_back(cur);
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    parts.push_back(cur);
    if (parts.size() == 1 && trim(parts[0]).empty()) return {};
    for (std::size_t n = 0; n < parts.size(); ++n) {
        std::string p = trim(parts[n]);
        Item it;
        it.ordered = true;
        if (!p.empty() && (p[0] == '+' || p[0] == '-')) {
            it.desc = p[0] == '-';
            p = trim(std::string_view(p).substr(1));
        }
        std::string err = it.expr.Parse(p);
        if (err.empty() && it.expr.empty()) err = "The item is empty";
        if (err.empty()) {
            for (const std::string& name : it.expr.Names()) {
                int t;
                std::size_t e;
                if (!field_of(name, &t, &e)) {
                    err = "Unknown field " + name;
                    break;
                }
            }
        }
        if (!err.empty()) return "Order item " + std::to_string(n + 1) + ": " + err;
        out.push_back(std::move(it));
    }
    return {};
}

std::string ViewQuery::SetOrder(std::string_view text) {
    if (orders_.empty()) return "The view has no primary table";
    std::vector<Item> items;
    std::string err = parse_order(text, items);
    if (!err.empty()) return err;
    Order& o = *orders_[static_cast<std::size_t>(current_)];
    o.items = trim(text).empty() ? key_items(o.key) : std::move(items);
    invalidate();
    return {};
}

std::string ViewQuery::AppendOrder(std::string_view text) {
    if (orders_.empty()) return "The view has no primary table";
    std::vector<Item> items;
    std::string err = parse_order(text, items);
    if (!err.empty()) return err;
    Order& o = *orders_[static_cast<std::size_t>(current_)];
    for (Item& it : items) o.items.push_back(std::move(it));
    invalidate();
    return {};
}

// ---- Ranges ----------------------------------------------------------------------------

std::string ViewQuery::add_range(std::string_view field, std::function<Value()> value) {
    if (orders_.empty()) return "The view has no primary table";
    int t;
    std::size_t e;
    if (!field_of(field, &t, &e) || t != 0) return "Unknown field " + std::string(field);
    orders_[static_cast<std::size_t>(current_)]->ranges.push_back({std::string(field), std::move(value)});
    invalidate();
    return {};
}

std::string ViewQuery::LimitToRelation(File& parent, const std::vector<FieldLink>& links) {
    for (const FieldLink& l : links) {
        const FieldDef* pf = parent.layout().field(l.other);
        if (!pf || pf->type == FieldType::Group) return "Unknown field " + l.other;
        File* p = &parent;
        std::string err = add_range(l.field, [p, pf] { return field_value(*pf, p->bytes(), 0); });
        if (!err.empty()) return err;
    }
    return {};
}

std::string ViewQuery::LimitToRelation(std::string_view field, RelationManager& parent) {
    if (tables_.empty() || !parent.HasMe()) return "No relation to the view's table";
    const RecordLayout& child = tables_[0]->layout();
    const int fi = child.field_index(field);
    for (const Relation& r : parent.Relations()) {
        if (!r.other || !r.other->HasMe() || r.other->Me().FILE != tables_[0]->file) continue;
        auto last =
            std::find_if(r.links.begin(), r.links.end(), [&](const auto& l) { return l.second == fi; });
        if (last == r.links.end()) continue;
        std::vector<FieldLink> links;
        File& pf = *parent.Me().FILE;
        for (auto l = r.links.begin(); l <= last; ++l)
            links.push_back({child.fields[static_cast<std::size_t>(l->second)].name,
                             pf.layout().fields[static_cast<std::size_t>(l->first)].name});
        return LimitToRelation(pf, links);
    }
    return "No relation to " + tables_[0]->file->Label() + " links " + std::string(field);
}

std::string ViewQuery::LimitToValue(std::string_view field, std::function<Value()> value) {
    return add_range(field, std::move(value));
}

std::string ViewQuery::LimitToValue(std::string_view field, File& source, std::string_view source_field) {
    const FieldDef* sf = source.layout().field(source_field);
    if (!sf || sf->type == FieldType::Group) return "Unknown field " + std::string(source_field);
    File* s = &source;
    return add_range(field, [s, sf] { return field_value(*sf, s->bytes(), 0); });
}

std::string ViewQuery::LimitToCurrent(const std::vector<std::string>& fields) {
    for (const std::string& name : fields) {
        int t;
        std::size_t e;
        const FieldDef* f = field_of(name, &t, &e);
        if (!f || t != 0) return "Unknown field " + name;
        File* p = tables_[0]->file;
        std::string err = add_range(name, [p, f, e] { return field_value(*f, p->bytes(), e); });
        if (!err.empty()) return err;
    }
    return {};
}

void ViewQuery::ClearRange() {
    if (orders_.empty()) return;
    orders_[static_cast<std::size_t>(current_)]->ranges.clear();
    invalidate();
}

// ---- Filters ---------------------------------------------------------------------------

std::string ViewQuery::DefineFilter(std::string_view text, std::string_view id) {
    std::string key(id);
    invalidate();
    if (trim(text).empty()) {
        filters_.erase(key);
        return {};
    }
    filters_[key] = std::string(text);
    expr::Expression e;
    return e.Parse(text);
}

std::string ViewQuery::ComposeFilter(const std::shared_ptr<sql::Connection>& conn) const {
    if (tables_.empty()) return "The view has no primary table";
    if (tables_[0]->file->def().driver == Driver::Flat) {
        for (const auto& [id, text] : filters_) {
            expr::Expression e;
            std::string err = e.Parse(text);
            bool yes;
            if (err.empty())
                err = e.EvaluateCondition([this](std::string_view n) { return resolve_buffer(n); }, yes);
            if (!err.empty()) return "Filter " + id + ": " + err;
        }
        return {};
    }
    Dialect d = Dialect::Sqlite;
    if (auto c = conn ? conn : sql::ConnectionOf(*tables_[0]->file)) d = c->dialect();
    for (const auto& [id, text] : filters_) {
        expr::Expression e;
        std::string err = e.Parse(text);
        Fragment f;
        if (err.empty())
            err = e.CompileCondition(
                d, [this](std::string_view n) { return resolve_column(n); }, f);
        if (!err.empty()) return "Filter " + id + ": " + err;
    }
    return {};
}

std::string ViewQuery::FilterText() const {
    std::string s;
    for (const auto& [id, text] : filters_) {
        if (!s.empty()) s += " AND ";
        s += "(" + trim(text) + ")";
    }
    return s;
}

int ViewQuery::fail(int code) const {
    SetError(code, tables_.empty() ? std::string() : tables_[0]->file->Label());
    return code;
}

int ViewQuery::driver_fail(std::string_view code, std::string_view text) const {
    SetDriverError(tables_.empty() ? std::string() : tables_[0]->file->Label(), code, text);
    return kDriverError;
}

// ---- Statements ------------------------------------------------------------------------

Fragment ViewQueryParts::bound(const std::vector<Fragment>& rhs, bool forward, bool inclusive) const {
    Fragment f;
    if (rhs.empty()) return f;
    auto op = [&](std::size_t i, bool eq) {
        bool up = forward != items[i].desc;
        return std::string(up ? (eq ? " >= " : " > ") : (eq ? " <= " : " < "));
    };
    auto side = [&](std::size_t i, std::string_view o) {
        Fragment x;
        append(x, values[i]);
        append(x, collate[i]);
        append(x, o);
        append(x, rhs[i]);
        return x;
    };
    // The first item alone narrows the rows an index can seek.
    append(f, "(");
    append(f, side(0, op(0, true)));
    append(f, " AND (");
    for (std::size_t j = 0; j < rhs.size(); ++j) {
        if (j) append(f, " OR ");
        append(f, "(");
        for (std::size_t i = 0; i < j; ++i) {
            append(f, side(i, " = "));
            append(f, " AND ");
        }
        append(f, side(j, op(j, inclusive && j + 1 == rhs.size())));
        append(f, ")");
    }
    append(f, "))");
    return f;
}

Fragment ViewQueryParts::order_by(bool forward) const {
    Fragment f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        append(f, i ? ", " : " ORDER BY ");
        append(f, values[i]);
        append(f, collate[i]);
        append(f, forward != items[i].desc ? " ASC" : " DESC");
    }
    return f;
}

Fragment ViewQueryParts::page(const std::vector<Fragment>& rhs, bool forward, bool inclusive, int n) const {
    Fragment condition = where;
    and_with(condition, bound(rhs, forward, inclusive));
    Fragment text;
    append(text, dialect == Dialect::SqlServer ? "SELECT TOP (" + std::to_string(n) + ") " : "SELECT ");
    append(text, cols);
    append(text, " ");
    append(text, from);
    if (!condition.sql.empty()) {
        append(text, " WHERE ");
        append(text, condition);
    }
    append(text, order_by(forward));
    if (dialect == Dialect::Sqlite) append(text, " LIMIT " + std::to_string(n));
    return text;
}

int ViewQuery::build_query(Parts& q, Dialect d, bool memory) const {
    q.dialect = d;
    const Order& o = *orders_[static_cast<std::size_t>(current_)];
    auto columns = [this](std::string_view n) { return resolve_column(n); };

    // Sort items, then the keys that make the order total: the primary key, and the keys
    // of tables that may match more than once.
    q.items = o.items;
    q.sort_items = q.items.size();
    std::vector<Item> keys;
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        if (t > 0 && tables_[t]->to_one) continue;
        const KeyDef* pk = tables_[t]->layout().primary_key();
        if (!pk) continue;
        int k = static_cast<int>(pk - tables_[t]->layout().keys.data());
        for (Item& it : key_items(k, t)) keys.push_back(std::move(it));
    }
    q.values.clear();
    q.collate.clear();
    std::vector<Item> all;
    auto add_item = [&](const Item& it, bool appended) -> std::string {
        if (memory) {
            all.push_back(it);
            return {};
        }
        Fragment f;
        std::string err = it.expr.CompileValue(d, columns, f);
        if (!err.empty()) return err;
        const bool nocase = it.nocase || (it.ordered && f.type == Type::Text);
        std::string coll = nocase ? sql::CollateClause(d) : std::string();
        if (appended)
            for (std::size_t i = 0; i < q.values.size(); ++i)
                if (q.values[i].sql == f.sql && q.collate[i] == coll) return {};
        q.values.push_back(std::move(f));
        q.collate.push_back(std::move(coll));
        all.push_back(it);
        return {};
    };
    for (const Item& it : q.items) {
        std::string err = add_item(it, false);
        if (!err.empty()) return driver_fail("VIEW", "Order: " + err);
    }
    for (const Item& it : keys) add_item(it, true);
    q.items = std::move(all);
    if (q.items.empty())
        return driver_fail("VIEW", tables_[0]->file->Label() + " has no primary key to read it in order");

    // What each table reads: its projected fields (all when none is), its key and its
    // linking fields.
    q.reads.clear();
    for (const auto& t : tables_) {
        std::vector<bool> r(t->layout().fields.size());
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = t->reads(i);
        if (const KeyDef* pk = t->layout().primary_key())
            for (std::size_t fi : pk->fields) r[fi] = true;
        for (const auto& l : t->links) r[l.first] = true;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (t->layout().fields[i].type == FieldType::Group) r[i] = false;
        q.reads.push_back(std::move(r));
    }
    for (const auto& t : tables_)
        for (const auto& l : t->links) {
            int ot;
            std::size_t oe;
            if (const FieldDef* f = field_of(l.second, &ot, &oe))
                q.reads[static_cast<std::size_t>(ot)][static_cast<std::size_t>(
                    f - tables_[static_cast<std::size_t>(ot)]->layout().fields.data())] = true;
        }

    if (memory) return kNoError;

    q.cols = Fragment{};
    for (std::size_t i = 0; i < q.values.size(); ++i) {
        append(q.cols, i ? ", " : "");
        append(q.cols, q.values[i]);
    }
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const Table& tab = *tables_[t];
        const auto& fields = tab.layout().fields;
        if (tab.joined)
            append(q.cols, ", " + column_sql(static_cast<int>(t), fields[tab.links[0].first], 0, true));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!q.reads[t][i]) continue;
            for (std::size_t e = 0; e < fields[i].dim; ++e)
                append(q.cols, ", " + column_sql(static_cast<int>(t), fields[i], e, true));
        }
    }

    q.from = from_clause(d, std::vector<bool>(tables_.size(), true));

    // Ranges with their values of now, then the filters.
    q.where = Fragment{};
    const KeyDef* okey = o.key >= 0 ? &tables_[0]->layout().keys[static_cast<std::size_t>(o.key)] : nullptr;
    for (const Range& r : o.ranges) {
        int t;
        std::size_t e;
        const FieldDef* f = field_of(r.field, &t, &e);
        bool nocase = false;
        if (okey && okey->nocase() && f->is_text())
            for (std::size_t fi : okey->fields)
                if (&tables_[0]->layout().fields[fi] == f) nocase = true;
        Fragment c;
        append(c,
               "(" + column_sql(t, *f, e, true) + (nocase ? sql::CollateClause(d) : std::string()) + " = ");
        append(c, param(r.value(), Type::Text));
        append(c, ")");
        and_with(q.where, c);
    }
    for (const auto& [id, text] : filters_) {
        expr::Expression e;
        std::string err = e.Parse(text);
        Fragment f;
        if (err.empty()) err = e.CompileCondition(d, columns, f);
        if (!err.empty()) return driver_fail("FILTER", "Filter " + id + ": " + err);
        and_with(q.where, f);
    }
    return kNoError;
}

Fragment ViewQuery::from_clause(Dialect d, const std::vector<bool>& included) const {
    Fragment from;
    append(from, "FROM " + sql::QuotedTableName(*tables_[0]->file) + " " + tables_[0]->alias);
    for (std::size_t t = 1; t < tables_.size(); ++t) {
        if (!included[t]) continue;
        const Table& tab = *tables_[t];
        append(from, tab.kind == JoinKind::Inner ? " INNER JOIN " : " LEFT OUTER JOIN ");
        append(from, sql::QuotedTableName(*tab.file) + " " + tab.alias + " ON (");
        for (std::size_t i = 0; i < tab.links.size(); ++i) {
            const FieldDef& f = tab.layout().fields[tab.links[i].first];
            int ot;
            std::size_t oe;
            const FieldDef* of = field_of(tab.links[i].second, &ot, &oe);
            append(from, i ? " AND " : "");
            append(from, column_sql(static_cast<int>(t), f, 0, true));
            if (tab.links_nocase && f.is_text()) append(from, sql::CollateClause(d));
            append(from, " = " + column_sql(ot, *of, oe, true));
        }
        append(from, ")");
    }
    return from;
}

// The tables that decide which rows pass and how many: the primary table; a table joined
// inner or one that may match more than once; one whose fields `used` names (summed); one
// that a range or filter of the current order names; and every table such a table is
// joined through. A table joined outer through a unique key names at most one row for
// each row before it, so without it the rows and their count stay the same.
std::vector<bool> ViewQuery::counted_tables(const std::vector<int>& used) const {
    std::vector<bool> need(tables_.size(), false);
    need[0] = true;
    for (std::size_t t = 1; t < tables_.size(); ++t)
        need[t] = tables_[t]->kind == JoinKind::Inner || !tables_[t]->to_one;
    for (int t : used)
        if (t >= 0) need[static_cast<std::size_t>(t)] = true;
    auto name = [&](std::string_view n) {
        const int t = table_of(n);
        if (t >= 0) need[static_cast<std::size_t>(t)] = true;
    };
    for (const Range& r : orders_[static_cast<std::size_t>(current_)]->ranges) name(r.field);
    for (const auto& [id, text] : filters_) {
        expr::Expression e;
        if (!e.Parse(text).empty()) return std::vector<bool>(tables_.size(), true);  // fails as it will
        for (const std::string& n : e.Names()) name(n);
    }
    for (std::size_t t = tables_.size(); t-- > 1;)
        if (need[t])
            for (const auto& l : tables_[t]->links) name(l.second);
    return need;
}

Fragment ViewQuery::exists_text(const Parts& q) const {
    Fragment text;
    append(text, q.dialect == Dialect::SqlServer ? "SELECT TOP 1 1 " : "SELECT 1 ");
    append(text, from_clause(q.dialect, counted_tables({})));
    if (!q.where.sql.empty()) {
        append(text, " WHERE ");
        append(text, q.where);
    }
    if (q.dialect == Dialect::Sqlite) append(text, " LIMIT 1");
    return text;
}

Fragment ViewQuery::totals_text(const Parts& q, const std::vector<Summed>& summed) const {
    std::vector<int> used;
    for (const Summed& s : summed) used.push_back(s.table);
    Fragment text;
    append(text, "SELECT COUNT(*)");
    for (const Summed& s : summed)
        append(text, ", SUM(" + column_sql(s.table, *s.field, s.element, false) + ")");
    append(text, " ");
    append(text, from_clause(q.dialect, counted_tables(used)));
    if (!q.where.sql.empty()) {
        append(text, " WHERE ");
        append(text, q.where);
    }
    return text;
}

}  // namespace rt
