// The SQLite form of pass-through SQL, and what both connection kinds share.
#include <cctype>
#include <filesystem>

#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/files/sql/connection_impl.h"
#include "platform/files/sql/sql_table.h"
#include "platform/files/transaction.h"

namespace rt::sql {
namespace {

bool ident_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}
bool ident_start(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == '@' || u >= 0x80;
}

// Copies a quoted span starting at s[i] (closing character `close`, doubled inside) and
// returns the position after it.
std::size_t copy_quoted(std::string_view s, std::size_t i, char close, std::string& out) {
    std::size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            ++j;
            break;
        }
        ++j;
    }
    out.append(s.substr(i, j - i));
    return j;
}

// The end of a quoted span starting at s[i] (closing character `close`, doubled inside),
// and its text with the doubled closers made single.
std::size_t quoted_end(std::string_view s, std::size_t i, char close, std::string& inner) {
    std::size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (j + 1 < s.size() && s[j + 1] == close) {
                inner += close;
                j += 2;
                continue;
            }
            return j + 1;
        }
        inner += s[j++];
    }
    return j;
}

// The length of ".dbo." at s[j] (also ".[dbo]." and ".\"dbo\"."), followed by the start of
// a table's name; 0 when there is none.
std::size_t dbo_at(std::string_view s, std::size_t j) {
    for (std::string_view form : {".DBO.", ".[DBO].", ".\"DBO\"."}) {
        const std::size_t e = j + form.size();
        if (e < s.size() && upper(s.substr(j, form.size())) == form &&
            (ident_char(s[e]) || s[e] == '"' || s[e] == '['))
            return form.size();
    }
    return 0;
}

}  // namespace

SqliteRewrite RewriteForSqlite(std::string_view s, std::string_view main_database) {
    SqliteRewrite r;
    r.sql.reserve(s.size() + 8);
    // X.dbo.T: the table T of the database X, which is the main one or one to attach.
    auto database = [&](const std::string& name) {
        if (equal_nocase(name, main_database)) {
            r.sql += "main.";
            return;
        }
        r.sql += QuoteIdent(Dialect::Sqlite, name);
        r.sql += '.';
        bool known = false;
        for (const auto& a : r.attach) known = known || equal_nocase(a, name);
        if (!known) r.attach.push_back(name);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const bool after_ident = i > 0 && (ident_char(s[i - 1]) || s[i - 1] == '.');
        std::string quoted;
        std::size_t quoted_to = 0, dbo = 0;
        if ((c == '[' || c == '"') && !after_ident) {
            quoted_to = quoted_end(s, i, c == '[' ? ']' : '"', quoted);
            dbo = dbo_at(s, quoted_to);
        }
        if (dbo) {
            // A quoted database name: "[a b_2024].dbo.T".
            database(quoted);
            i = quoted_to + dbo;
        } else if (c == '\'') {
            i = copy_quoted(s, i, '\'', r.sql);
        } else if (c == '"') {
            i = copy_quoted(s, i, '"', r.sql);
        } else if (c == '[') {
            i = copy_quoted(s, i, ']', r.sql);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            std::size_t e = s.find('\n', i);
            e = e == std::string_view::npos ? s.size() : e;
            r.sql.append(s.substr(i, e - i));
            i = e;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            e = e == std::string_view::npos ? s.size() : e + 2;
            r.sql.append(s.substr(i, e - i));
            i = e;
        } else if (c == '#' && !after_ident && i + 1 < s.size() && ident_char(s[i + 1])) {
            // A temporary table of the connection: a TEMP table whose name keeps the '#'.
            std::size_t j = i + 1;
            while (j < s.size() && ident_char(s[j])) ++j;
            r.sql += '"';
            r.sql.append(s.substr(i, j - i));
            r.sql += '"';
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && !after_ident) {
            std::size_t j = i;
            while (j < s.size() && (ident_char(s[j]) || s[j] == '.')) ++j;
            r.sql.append(s.substr(i, j - i));
            i = j;
        } else if (ident_start(c) && !after_ident) {
            std::size_t j = i;
            while (j < s.size() && ident_char(s[j])) ++j;
            const std::string_view word = s.substr(i, j - i);
            const std::string up = upper(word);
            if (up == "ISNULL" && j < s.size() && s[j] == '(') {
                r.sql += "IFNULL";
            } else if (const std::size_t n = dbo_at(s, j)) {
                database(std::string(word));
                j += n;
            } else {
                r.sql.append(word);
            }
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

namespace detail {

void BasicConnection::Fail(std::string code, std::string text, bool duplicate) {
    code_ = std::move(code);
    text_ = std::move(text);
    dup_ = duplicate;
}

bool BasicConnection::Begin() {
    if (depth_ == 0 && !DoBegin()) return false;
    ++depth_;
    return true;
}

bool BasicConnection::Commit() {
    if (depth_ == 0) {
        Fail("", "no transaction to commit");
        return false;
    }
    if (depth_ > 1) {
        --depth_;
        return true;
    }
    if (!DoCommit()) return false;  // still open: the caller may retry or roll back
    depth_ = 0;
    return true;
}

bool BasicConnection::Rollback() {
    if (depth_ == 0) {
        Fail("", "no transaction to roll back");
        return false;
    }
    depth_ = 0;
    return DoRollback();
}

namespace {

// The order of the collation KVCI that a SQLite database's indexes were built in, kept as
// the database's user_version: 0 (nothing recorded) the byte order of the upper-case
// form, 2 the Serbian alphabet of rt::compare_nocase.
constexpr int kCollationOrder = 2;

bool read_order(Connection& c, int& order) {
    auto st = c.Prepare("PRAGMA user_version");
    if (!st) return false;
    const int rc = st->Step();
    if (rc < 0) return false;
    order = rc == 1 ? static_cast<int>(st->Int(0)) : 0;
    return true;
}

}  // namespace

bool EnsureCollationOrder(Connection& c) {
    int order = 0;
    if (!read_order(c, order)) return false;
    if (order == kCollationOrder) return true;
    // One station rebuilds; one that waited finds the order recorded.
    Transaction transaction;  // rolled back unless committed
    if (!transaction.Begin(c)) return false;
    bool ok = read_order(c, order);
    if (ok && order != kCollationOrder)
        ok = c.Execute("REINDEX KVCI") &&
             c.Execute("PRAGMA user_version = " + std::to_string(kCollationOrder));
    if (ok && transaction.Commit()) return true;
    if (c.InTransaction()) {
        // Keep the failure's own text, not the rollback's.
        auto* b = dynamic_cast<BasicConnection*>(&c);
        const std::string code = c.ErrorCodeText(), text = c.ErrorText();
        transaction.Rollback();
        if (b) b->Fail(code, text);
    }
    return false;
}

bool BasicConnection::AttachDatabase(const std::string& name, const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path file =
        name.find_first_of("/\\") == std::string::npos ? FindDatabaseFile(folder, name) : "";
    if (file.empty()) {
        Fail("14", "baza podataka " + name + " ne postoji (nema datoteke " +
                       FromUtf8((fs::path(folder) / (ToUtf8(name) + ".sqlite")).string()) + ")");
        return false;
    }
    if (InTransaction()) {
        Fail("1",
             utf8_to_cp1250("baza podataka " + ToUtf8(name) + " ne može da se priključi usred transakcije"));
        return false;
    }
    // Opened once on its own first, so that its indexes follow the collation's order.
    if (!OpenSqlite(file.string(), name, true, false)) {
        Fail(FileErrorCode(),
             utf8_to_cp1250("baza podataka " + ToUtf8(name) + " ne može da se otvori: ") + FileError());
        return false;
    }
    auto st = Prepare("ATTACH DATABASE ? AS " + QuoteIdent(Dialect::Sqlite, name));
    if (!st) return false;
    st->BindText(0, FromUtf8(file.string()));
    return st->Step() == 0;
}

std::unique_ptr<Statement> BasicConnection::PreparePassThrough(std::string_view sql) {
    if (dialect() != Dialect::Sqlite) return Prepare(sql);
    // The main database's file: its folder holds the other databases, its name is the
    // main database's name.
    std::string main_file;
    if (auto st = Prepare("PRAGMA database_list")) {
        while (st->Step() == 1)
            if (st->Text(1) == "main") main_file = ToUtf8(st->Text(2));
    }
    namespace fs = std::filesystem;
    const fs::path main_path(main_file);
    SqliteRewrite rw = RewriteForSqlite(sql, utf8_to_cp1250(main_path.stem().string()));
    for (const auto& name : rw.attach) {
        const std::string key = upper(name);
        if (attached_.count(key)) continue;
        if (main_file.empty()) {
            Fail("14", "baza podataka " + name + " ne postoji uz bazu u memoriji");
            return nullptr;
        }
        if (!AttachDatabase(name, main_path.parent_path().string())) return nullptr;
        attached_.insert(key);
    }
    return Prepare(rw.sql);
}

}  // namespace detail
}  // namespace rt::sql
