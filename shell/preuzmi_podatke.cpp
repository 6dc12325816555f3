// The take-over of the previous program's data: twelve old files copied, each into its
// table while that table is still empty, then two accounts renumbered in the postings.
// Each table's copy is one transaction; what was copied, left alone or could not be read
// is reported at the end, table by table.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/access.h"
#include "data/globals.h"
#include "data/oldfiles.h"
#include "data/tables.h"
#include "platform/core/datetime.h"
#include "platform/core/numeric.h"
#include "platform/core/path.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/files/flat/flat_file.h"
#include "platform/files/record.h"
#include "platform/files/sql/bulk_load.h"
#include "platform/files/sql/sql_table.h"
#include "platform/files/transaction.h"
#include "platform/ui/window.h"
#include "shell/housekeeping.h"

namespace kvadrin {

std::int32_t (*TakeOverClock)() = &rt::clock;

namespace {

std::string Cp(const std::string& utf8) { return rt::utf8_to_cp1250(utf8); }

// What became of one table.
struct Outcome {
    enum class Kind { Copied, HadRows, NoOldFile, TwoOldFiles, Damaged, Failed };
    std::string shown;
    Kind kind = Kind::Copied;
    long total = 0;    // records in the old file
    long copied = 0;   // rows added
    long refused = 0;  // rows the table refused (a key it already holds)
    std::string table;  // the table's name
    std::string detail;
    std::vector<std::string> left_out;  // records not copied or cut, with the reason (UTF-8)
    std::vector<std::string> old_files;  // TwoOldFiles: the names on disk (UTF-8)
};

// The progress window and its three values; it has no event loop of its own and is
// redrawn as the values change (at most every 50 ms while records are copied).
class Progress {
public:
    Progress() : w_(PreuzmiPodatkeWindow()) {
        w_.SetProcedureName("PreuzmiPodatke");
        w_.Use(w_.Feq("?COUNT"), rt::ui::Binding::OfLong(&count_));
        w_.Use(w_.Feq("?UKUPNO"), rt::ui::Binding::OfLong(&total_));
        w_.Use(w_.Feq("?IMEDAT"), rt::ui::Binding::OfText(&name_));
        w_.Open();
        w_.Display();
    }
    ~Progress() { w_.Close(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Start(const char* shown) {
        count_ = 0;
        total_ = 0;
        name_ = shown;
        Redraw();
    }
    void Total(long total) {
        total_ = static_cast<std::int32_t>(total);
        Redraw();
    }
    void Added() {
        ++count_;
        const auto now = std::chrono::steady_clock::now();
        if (now - shown_ >= std::chrono::milliseconds(50)) Redraw();
    }
    void Redraw() {
        w_.Display();
        shown_ = std::chrono::steady_clock::now();
    }

private:
    rt::ui::Window w_;
    std::int32_t count_ = 0;  // COUNT
    std::int32_t total_ = 0;  // UKUPNO
    std::string name_;        // IMEDAT
    std::chrono::steady_clock::time_point shown_{};
};

// One field of the old record and the field of the same name in the new one.
struct FieldCopy {
    const rt::FieldDef* from;
    const rt::FieldDef* to;
};

// The same-named fields, in the old layout's order; groups go through their members.
std::vector<FieldCopy> SameNamed(const rt::RecordLayout& from, const rt::RecordLayout& to) {
    std::vector<FieldCopy> out;
    for (const rt::FieldDef& f : from.fields) {
        if (f.type == rt::FieldType::Group) continue;
        if (const rt::FieldDef* t = to.field(f.column())) out.push_back({&f, t});
    }
    return out;
}

// A STRING(n) goes whole, trailing blanks included, into its CSTRING (as much as it
// holds); numbers go unchanged.
void CopyField(const FieldCopy& c, const unsigned char* from, unsigned char* to) {
    const unsigned char* src = from + c.from->offset;
    unsigned char* dst = to + c.to->offset;
    if (c.to->type == rt::FieldType::CString) {
        const std::size_t n = std::min(c.from->size, c.to->size - 1);
        std::memcpy(dst, src, n);
        std::memset(dst + n, 0, c.to->size - n);
    } else {
        std::memcpy(dst, src, std::min(c.from->size, c.to->size));
    }
}

// A text that does not fit its CSTRING without losing more than blanks.
bool TooLong(const FieldCopy& c, const unsigned char* from) {
    const std::string_view text(reinterpret_cast<const char*>(from + c.from->offset), c.from->size);
    return c.to->type == rt::FieldType::CString && rt::clip(text).size() > c.to->size - 1;
}

// 2047 as "2.047", -32768 as "-32.768".
std::string WithThousands(long long n) {
    std::string digits = std::to_string(n < 0 ? -static_cast<unsigned long long>(n) : n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ".");
    return n < 0 ? "-" + digits : digits;
}

// The range of a number field, as the summary names it.
std::string RangeOf(const rt::FieldDef& f) {
    switch (f.type) {
        case rt::FieldType::Byte: return "od 0 do 255";
        case rt::FieldType::Short: return "od -32.768 do 32.767";
        default: return "od -2.147.483.648 do 2.147.483.647";
    }
}

// Why an old record cannot be taken as it stands: a value its layout cannot hold (a
// number past its field's range or a text wider than its field, as the keyed file may
// store them), or an amount that is no number; empty when it can.
std::string Unheld(const rt::RecordLayout& layout, const unsigned char* rec) {
    std::vector<std::string> why;
    for (const rt::sql::UnheldValue& v : rt::sql::UnheldValues()) {
        const rt::FieldDef* f = layout.field(v.field);
        const std::string name = rt::cp1250_to_utf8(f ? f->column() : v.field);
        if (v.text)
            why.push_back(name + " ima " + WithThousands(v.value) + " znakova, a polje prima " +
                          WithThousands(static_cast<long long>(f ? f->size : 0)));
        else
            why.push_back(name + " je " + WithThousands(v.value) + ", a polje prima " +
                          (f ? RangeOf(*f) : std::string("manje")));
    }
    for (const rt::FieldDef& f : layout.fields) {
        if (f.type != rt::FieldType::Real) continue;
        double x;
        std::memcpy(&x, rec + f.offset, sizeof x);
        if (std::isnan(x))
            why.push_back(rt::cp1250_to_utf8(f.column()) + " nije broj (NaN)");
        else if (std::isinf(x))
            why.push_back(rt::cp1250_to_utf8(f.column()) + " je beskonačan");
    }
    std::string out;
    for (const std::string& w : why) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// A field's value in a record as the summary shows it: a text without its trailing
// blanks, in quotes; a number as it is.
std::string ValueOf(const rt::FieldDef& f, const unsigned char* rec) {
    const unsigned char* at = rec + f.offset;
    switch (f.type) {
        case rt::FieldType::Byte: return std::to_string(*at);
        case rt::FieldType::Short: {
            std::int16_t v;
            std::memcpy(&v, at, sizeof v);
            return std::to_string(v);
        }
        case rt::FieldType::Long: {
            std::int32_t v;
            std::memcpy(&v, at, sizeof v);
            return std::to_string(v);
        }
        case rt::FieldType::Real: {
            double v;
            std::memcpy(&v, at, sizeof v);
            return rt::plain_number(v);
        }
        case rt::FieldType::CString:
        case rt::FieldType::String: {
            std::string_view text(reinterpret_cast<const char*>(at), f.size);
            if (f.type == rt::FieldType::CString) text = text.substr(0, text.find('\0'));
            return "\"" + rt::cp1250_to_utf8(rt::clip(text)) + "\"";
        }
        case rt::FieldType::Group: break;
    }
    return {};
}

// The fields of the table's primary key with the record's values: "BROJ \"1\"".
std::string KeyOf(const rt::RecordLayout& layout, const unsigned char* rec) {
    std::string out;
    for (const rt::KeyDef& k : layout.keys) {
        if (!k.primary()) continue;
        for (std::size_t i : k.fields) {
            const rt::FieldDef& f = layout.fields[i];
            out += (out.empty() ? "" : ", ") + rt::cp1250_to_utf8(f.column()) + " " + ValueOf(f, rec);
        }
        break;
    }
    return out;
}

// The take-over of one table: its table, the old file, the old file's name after the
// folder and the name shown.
struct Step {
    TableId table;
    OldFileId old;
    const char* file;
    const char* shown;
};

// The record copy of one table: fills the table's buffer from the old record; false when
// the record is left out (the reason in `why`).
using Kopiraj = bool (*)(const std::vector<FieldCopy>& fields, long count, std::string& why);

bool CopySameNamed(const std::vector<FieldCopy>& fields, TableId table, OldFileId old) {
    const auto* from = static_cast<const unsigned char*>(old_file_buffer(old));
    auto* to = static_cast<unsigned char*>(record_buffer(table));
    for (const FieldCopy& c : fields) CopyField(c, from, to);
    return true;
}

bool KopirajCene(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::CENE, OldFileId::INCEN);
}
bool KopirajObaveze(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::OBAVEZE, OldFileId::INOBA);
}
bool KopirajObrac(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::OBRAC, OldFileId::INOBR);
}
bool KopirajSfakt(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::SFAKT, OldFileId::INSFA);
}
bool KopirajSprom(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::SPROM, OldFileId::INSPR);
}
bool KopirajKvadrin(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::KVADRIN, OldFileId::INKVD);
}
bool KopirajNalozis(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::NALOZIS, OldFileId::INNLS);
}
// The ten fields of the old record; the others stay empty.
bool KopirajNazivi(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::NAZIVI, OldFileId::INNAZ);
}
bool KopirajSintetik(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::SINTETIK, OldFileId::INSIN);
}
bool KopirajSkmatic(const std::vector<FieldCopy>& f, long, std::string&) {
    return CopySameNamed(f, TableId::SKMATIC, OldFileId::INSKM);
}

// A clause text of 2,048 characters keeps its first 2,047, as its column holds; the
// clause is named as cut so that its text can be looked at.
bool KopirajSklauzul(const std::vector<FieldCopy>& fields, long, std::string& why) {
    const auto* from = reinterpret_cast<const unsigned char*>(&INSKL);
    for (const FieldCopy& c : fields) {
        if (!TooLong(c, from)) continue;
        const bool flats = c.from->column() == "TEKSTKLAUZULE";
        if (!why.empty()) why += "\n    ";
        why += "klauzula " + std::to_string(INSKL.SIFRA.get()) + ": " +
               (flats ? "tekst za stanove" : "tekst za poslovni prostor") + " je skraćen na " +
               WithThousands(static_cast<long long>(c.to->size - 1)) + " znakova";
    }
    return CopySameNamed(fields, TableId::SKLAUZUL, OldFileId::INSKL);
}

// The accounts renumbered in the postings once the tables are copied.
struct Renumbering {
    const char* from;
    const char* to;
    const char* sql;
    const char* tag;
};
constexpr Renumbering kRenumberings[] = {
    {"433", "435", "UPDATE SKPROMET SET SINTETIKA='435' WHERE SINTETIKA='433'", "#433 "},
    {"202", "204", "UPDATE SKPROMET SET SINTETIKA='204' WHERE SINTETIKA='202'", "#202 "},
};

// The posting's debit or credit by its side ("D", a capital, is debit), and a number of
// its own: the day, the clock and the postings added before it, at least five digits. A
// posting copied comes with its account already renumbered, as the renumbering after the
// copy would leave it, so that those rows are not written a second time (the postings
// copied are the table's only rows and their numbers differ, so none can clash).
bool KopirajSkpromet(const std::vector<FieldCopy>& fields, long count, std::string&) {
    CopySameNamed(fields, TableId::SKPROMET, OldFileId::INSKP);
    for (const Renumbering& r : kRenumberings)
        if (SKP.SINTETIKA.view() == r.from) SKP.SINTETIKA = r.to;
    const double amount = INSKP.IZNOS;
    const bool debit = INSKP.DUGPOT.view() == "D";
    SKP.DUGUJE = debit ? amount : 0.0;
    SKP.POTRAZUJE = debit ? 0.0 : amount;
    SKP.TM = "000000";
    SKP.RECNO = TakeOverRecno(rt::today(), TakeOverClock(), count);
    return true;
}

std::string DriverText() {
    const std::string text = rt::FileError().empty() ? rt::Error() : rt::FileError();
    return rt::FileErrorCode().empty() ? text : text + " (" + rt::FileErrorCode() + ")";
}

// Why an old file that is there could not be opened, from the driver's error. The keyed
// file is an SQLite file: its codes say what was found in its place.
std::string NotReadable(const std::string& path) {
    const std::string code = rt::FileErrorCode();
    if (code == "26") return path + " nije datoteka podataka sa ključevima";  // not a database
    if (code == "11") return path + " je oštećena datoteka";                   // malformed
    if (code == "14") return path + " se ne može otvoriti";                    // cannot open
    return path + ": " + rt::cp1250_to_utf8(DriverText());
}

}  // namespace

std::string TakeOverRecno(std::int32_t day, std::int32_t clock, long count) {
    std::string number = std::to_string(count);
    if (number.size() < 5) number.insert(0, 5 - number.size(), '0');
    std::string time = std::to_string(clock);
    // The clock is at most 8,640,001: seven digits.
    if (count >= 100000 && time.size() < 7) time.insert(0, 7 - time.size(), '0');
    return "PREUZETO" + rt::format(static_cast<double>(day), "@N05") + time + number;
}

namespace {

// The name of the old file this thread reads: PREUZMIFAJL as this thread set it, so that
// a second take-over running meanwhile cannot turn it to another file.
thread_local std::string t_old_file;

// The old file's structure on this thread.
rt::File& OldFile(OldFileId id) {
    thread_local std::unique_ptr<rt::File> files[kOldFileCount];
    auto& f = files[static_cast<int>(id)];
    if (!f) {
        f = std::make_unique<rt::File>(old_file_def(id), old_file_buffer(id));
        f->BindName([] { return t_old_file; });
    }
    return *f;
}

// The old file's name as it was looked for on disk (UTF-8): a flat file's with ".DAT".
std::string LookedFor(OldFileId id) {
    std::string path = rt::native_path(t_old_file);
    if (old_file_def(id).driver == rt::Driver::Flat && std::filesystem::path(path).extension().empty())
        path += ".DAT";
    return path;
}

// The rows written to a table at a time in the order of its key: enough for the key's
// index to grow at neighbouring places (some 30,000 postings), little enough to hold.
constexpr std::size_t kBatchBytes = std::size_t{8} << 20;

// The texts of a record's fields in a key, in the key's order: a C string up to its end.
// Sorting a batch compares each row many times; its texts are measured once.
void KeyTexts(const rt::RecordLayout& layout, const rt::KeyDef& key, const unsigned char* rec,
              std::vector<std::string_view>& out) {
    for (std::size_t fi : key.fields) {
        const rt::FieldDef& f = layout.fields[fi];
        if (f.type != rt::FieldType::CString && f.type != rt::FieldType::String) continue;
        const std::string_view v(reinterpret_cast<const char*>(rec + f.offset), f.size);
        out.push_back(f.type == rt::FieldType::CString ? v.substr(0, v.find('\0')) : v);
    }
}

// Two records in the order of a key, texts (as KeyTexts gives them) without regard to case
// or trailing blanks: keys the table holds as equal are equal here too.
int KeyOrder(const rt::RecordLayout& layout, const rt::KeyDef& key, const unsigned char* a,
             const unsigned char* b, const std::string_view* a_texts, const std::string_view* b_texts) {
    for (std::size_t fi : key.fields) {
        const rt::FieldDef& f = layout.fields[fi];
        const unsigned char* x = a + f.offset;
        const unsigned char* y = b + f.offset;
        int c = 0;
        switch (f.type) {
            case rt::FieldType::Byte: c = (*x > *y) - (*x < *y); break;
            case rt::FieldType::Short: {
                std::int16_t u, v;
                std::memcpy(&u, x, sizeof u);
                std::memcpy(&v, y, sizeof v);
                c = (u > v) - (u < v);
                break;
            }
            case rt::FieldType::Long: {
                std::int32_t u, v;
                std::memcpy(&u, x, sizeof u);
                std::memcpy(&v, y, sizeof v);
                c = (u > v) - (u < v);
                break;
            }
            case rt::FieldType::Real: {
                double u, v;
                std::memcpy(&u, x, sizeof u);
                std::memcpy(&v, y, sizeof v);
                c = (u > v) - (u < v);
                break;
            }
            case rt::FieldType::CString:
            case rt::FieldType::String: c = rt::compare_nocase(*a_texts++, *b_texts++); break;
            case rt::FieldType::Group: break;
        }
        if (c != 0) return c;
    }
    return 0;
}

// Another station's take-over waits until this table's copy is done: on the embedded
// store the transaction holds the write lock from its start, on SQL Server the table is
// locked for the rest of the transaction. False when the lock cannot be had.
bool LockForCopy(rt::File& table) {
    std::shared_ptr<rt::sql::Connection> conn = rt::sql::ConnectionOf(table);
    if (!conn || conn->dialect() != rt::sql::Dialect::SqlServer) return true;
    auto st = conn->Prepare("SELECT COUNT(*) FROM " + rt::sql::QuotedTableName(table) +
                            " WITH (TABLOCKX, HOLDLOCK)");
    if (st && st->Step() >= 0) return true;
    rt::SetDriverError(table.Label(), conn->ErrorCodeText(), conn->ErrorText());
    return false;
}

// `out` as a failed copy, with the driver's text of the moment.
Outcome Failed(Outcome out) {
    out.kind = Outcome::Kind::Failed;
    out.detail = rt::cp1250_to_utf8(DriverText());
    out.copied = out.refused = 0;
    out.left_out.clear();
    return out;
}

// The copy into the open table: one transaction, and the look at the table is part of it.
// Whatever way the copy ends, its guard rolls back what was not committed before the
// caller closes the table.
Outcome CopyInto(rt::File& table, const Step& step, Kopiraj copy, Progress& progress) {
    Outcome out;
    out.shown = step.shown;
    rt::Transaction transaction;
    if (!transaction.Begin(table) || !LockForCopy(table)) return Failed(out);
    out.table = table_name(step.table);
    auto leave = [&](Outcome::Kind kind) {
        out.kind = kind;
        return out;
    };
    if (table.Records() > 0) return leave(Outcome::Kind::HadRows);

    progress.Start(step.shown);
    // The old file's name after the folder begins with "\": with no folder given it names
    // the file from the root folder.
    const std::string folder = rt::clip(BACKUPPATH.view());
    PREUZMIFAJL = folder + step.file;
    t_old_file = folder.empty() ? "/" + std::string(step.file + 1) : folder + step.file;
    // Two old files whose names differ only by case (copied from a system that tells
    // them apart): which one the old program used cannot be known, so neither is taken.
    {
        std::string relative = rt::native_path(step.file);
        if (old_file_def(step.old).driver == rt::Driver::Flat &&
            std::filesystem::path(relative).extension().empty())
            relative += ".DAT";
        const std::string in =
            folder.empty() ? std::string("/") : rt::existing_path_nocase(rt::native_path(folder));
        out.old_files = rt::existing_paths_nocase(in, relative);
        if (out.old_files.size() > 1) return leave(Outcome::Kind::TwoOldFiles);
        out.old_files.clear();
    }
    rt::File& old = OldFile(step.old);
    // Only read: an old program's folder on a medium that cannot be written serves too.
    const int opened = old.Open(rt::kReadOnly | rt::kDenyNone);
    if (opened != rt::kNoError) {
        const bool missing = opened == rt::kFileNotFound || opened == rt::kPathNotFound;
        if (missing)
            out.detail = LookedFor(step.old);
        else if (opened == rt::kInvalidDataFile && !rt::FlatFileError().empty())
            out.detail = rt::cp1250_to_utf8(rt::FlatFileError());
        else
            out.detail = NotReadable(LookedFor(step.old));
        return leave(missing ? Outcome::Kind::NoOldFile : Outcome::Kind::Damaged);
    }
    out.total = old.Records();
    progress.Total(out.total);

    // The rows come in the old file's order: the table's indexes are built once they are in.
    rt::sql::BulkLoad bulk(table);
    const std::vector<FieldCopy> fields =
        SameNamed(old_file_def(step.old).layout, table_def(step.table).layout);
    const rt::RecordLayout& old_layout = old_file_def(step.old).layout;
    // The rows are written a batch at a time in the order of the primary key, so that its
    // index grows at neighbouring places rather than all over; rows of equal keys keep the
    // old file's order, so the first of them stays and the others are refused as before.
    // Where another key refuses duplicates, which of two rows stays goes by the old file's
    // order alone: such a table is written in that order.
    const rt::RecordLayout& layout = table_def(step.table).layout;
    const rt::KeyDef* primary = layout.primary_key();
    bool by_key = primary != nullptr;
    for (const rt::KeyDef& k : layout.keys)
        if (k.unique() && &k != primary) by_key = false;
    const std::size_t record_size = layout.record_size;
    auto* buffer = static_cast<unsigned char*>(record_buffer(step.table));
    std::vector<unsigned char> batch;
    std::vector<std::size_t> order;
    std::vector<long> numbers;  // each batched row's number in the old file
    std::vector<std::string_view> texts;  // the key's texts of each batched row
    long reached = 0;  // rows that went to the table so far (the posting numbers count them)
    auto write = [&]() -> bool {
        const std::size_t n = batch.size() / record_size;
        order.resize(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        if (by_key) {
            texts.clear();
            for (std::size_t i = 0; i < n; ++i)
                KeyTexts(layout, *primary, batch.data() + i * record_size, texts);
            const std::size_t per_row = texts.size() / std::max<std::size_t>(n, 1);
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return KeyOrder(layout, *primary, batch.data() + a * record_size,
                                batch.data() + b * record_size, texts.data() + a * per_row,
                                texts.data() + b * per_row) < 0;
            });
        }
        // A refused row is named by its number in the old file and its key's values; the
        // batch's refusals are told in the old file's order.
        std::vector<std::pair<long, std::string>> refused;
        for (std::size_t i : order) {
            std::memcpy(buffer, batch.data() + i * record_size, record_size);
            const int added = table.Add();
            if (added == rt::kDuplicateKey) {
                ++out.refused;
                refused.emplace_back(numbers[i], "zapis " + std::to_string(numbers[i]) + ": ključ " +
                                                     KeyOf(layout, buffer) + " već postoji; zapis nije preuzet");
            } else if (added != rt::kNoError)
                return false;
            else
                ++out.copied;
            progress.Added();
        }
        std::sort(refused.begin(), refused.end());
        for (auto& r : refused) out.left_out.push_back(std::move(r.second));
        batch.clear();
        numbers.clear();
        return true;
    };
    bool ok = old.SetPhysical() == rt::kNoError;
    long read = 0;
    while (ok) {
        rt::sql::SetUnheldValues({});
        const int rc = old.Next();
        if (rc == rt::kRecordNotAvailable) break;
        if (rc != rt::kNoError) {
            ok = false;
            break;
        }
        ++read;
        // A value changed on its way in would be a wrong row: the record is left out.
        const std::string unheld =
            Unheld(old_layout, static_cast<const unsigned char*>(old_file_buffer(step.old)));
        if (!unheld.empty()) {
            out.left_out.push_back("zapis " + std::to_string(read) + ": " + unheld + "; zapis nije preuzet");
            continue;
        }
        table.Clear();
        std::string why;
        const bool copied = copy(fields, reached, why);
        if (!why.empty()) out.left_out.push_back(why);
        if (!copied) continue;
        ++reached;
        batch.insert(batch.end(), buffer, buffer + record_size);
        numbers.push_back(read);
        if (batch.size() >= kBatchBytes) ok = write();
    }
    if (ok) ok = write();
    if (ok) ok = bulk.Finish() && transaction.Commit();
    Outcome broken = ok ? Outcome{} : Failed(out);  // the error before anything else clears it
    progress.Redraw();
    old.Close();
    return ok ? out : broken;
}

// The take-over routine of one table: nothing is copied into a table that has rows.
Outcome Preuzmi(const Step& step, Kopiraj copy, Progress& progress) {
    rt::File& table = Files::Of(step.table);
    if (table.Open() != rt::kNoError) {
        Outcome out;
        out.shown = step.shown;
        return Failed(out);
    }
    Outcome out = CopyInto(table, step, copy, progress);
    table.Close();
    return out;
}

// The twelve take-over routines, in the order of the copy.
Outcome PreuzmiCene(Progress& p) {
    return Preuzmi({TableId::CENE, OldFileId::INCEN, "\\KVD\\Cene", "Cene"}, &KopirajCene, p);
}
Outcome PreuzmiObaveze(Progress& p) {
    return Preuzmi({TableId::OBAVEZE, OldFileId::INOBA, "\\KVD\\Obaveze", "Obaveze"}, &KopirajObaveze, p);
}
Outcome PreuzmiObrac(Progress& p) {
    return Preuzmi({TableId::OBRAC, OldFileId::INOBR, "\\KVD\\Obrac", "Obrac"}, &KopirajObrac, p);
}
Outcome PreuzmiSfakt(Progress& p) {
    return Preuzmi({TableId::SFAKT, OldFileId::INSFA, "\\KVD\\Sfakt", "Sfakt"}, &KopirajSfakt, p);
}
Outcome PreuzmiSklauzul(Progress& p) {
    return Preuzmi({TableId::SKLAUZUL, OldFileId::INSKL, "\\KVD\\Sklauzul", "Sklauzul"}, &KopirajSklauzul, p);
}
Outcome PreuzmiSprom(Progress& p) {
    return Preuzmi({TableId::SPROM, OldFileId::INSPR, "\\KVD\\Sprom", "Sprom"}, &KopirajSprom, p);
}
Outcome PreuzmiKvadrin(Progress& p) {
    return Preuzmi({TableId::KVADRIN, OldFileId::INKVD, "\\KVD\\Kvadrin", "Kvadrin"}, &KopirajKvadrin, p);
}
Outcome PreuzmiNalozis(Progress& p) {
    return Preuzmi({TableId::NALOZIS, OldFileId::INNLS, "\\VRK\\NALOZIS", "Nalozis"}, &KopirajNalozis, p);
}
Outcome PreuzmiNazivi(Progress& p) {
    return Preuzmi({TableId::NAZIVI, OldFileId::INNAZ, "\\VRK\\Nazivi", "Nazivi"}, &KopirajNazivi, p);
}
Outcome PreuzmiSintetik(Progress& p) {
    return Preuzmi({TableId::SINTETIK, OldFileId::INSIN, "\\QAV\\Sintetik", "Sintetik"}, &KopirajSintetik, p);
}
Outcome PreuzmiSkmatic(Progress& p) {
    return Preuzmi({TableId::SKMATIC, OldFileId::INSKM, "\\VRK\\Skmatic", "Skmatic"}, &KopirajSkmatic, p);
}
Outcome PreuzmiSkpromet(Progress& p) {
    return Preuzmi({TableId::SKPROMET, OldFileId::INSKP, "\\VRK\\Skpromet", "Skpromet"}, &KopirajSkpromet, p);
}

constexpr Outcome (*kRoutines[])(Progress&) = {
    &PreuzmiCene,    &PreuzmiObaveze, &PreuzmiObrac,  &PreuzmiSfakt,    &PreuzmiSklauzul, &PreuzmiSprom,
    &PreuzmiKvadrin, &PreuzmiNalozis, &PreuzmiNazivi, &PreuzmiSintetik, &PreuzmiSkmatic,  &PreuzmiSkpromet,
};

std::string Line(const Outcome& o) {
    using K = Outcome::Kind;
    std::string s = o.shown + ": ";
    switch (o.kind) {
        case K::HadRows: return s + "nije preuzeto, tabela već ima podatke";
        case K::NoOldFile: return s + "nema starog fajla " + o.detail;
        case K::TwoOldFiles: {
            s += "ništa nije preuzeto, tabela " + o.table + " je izostavljena\n    stari fajl postoji pod " +
                 std::to_string(o.old_files.size()) + " imena koja se razlikuju samo po velikim i malim slovima:";
            for (const std::string& f : o.old_files) s += "\n    " + f;
            return s + "\n    ostavite samo pravi fajl i ponovite preuzimanje";
        }
        case K::Damaged: return s + "stari fajl nije čitljiv, ništa nije preuzeto (" + o.detail + ")";
        case K::Failed: return s + "ništa nije preuzeto, greška baze: " + o.detail;
        case K::Copied: break;
    }
    s += "preuzeto " + std::to_string(o.copied) + " od " + std::to_string(o.total) + " zapisa";
    if (o.refused > 0) s += ", " + std::to_string(o.refused) + " baza nije primila (taj ključ već postoji)";
    for (const std::string& why : o.left_out) s += "\n    " + why;
    return s;
}

// The two account renumberings of the postings, older rows included; each failure is
// shown with the driver's code and text.
void RenumberAccounts() {
    rt::File& sintetik = Files::SINTETIK();
    for (const Renumbering& u : kRenumberings)
        if (sintetik.SendSql(u.sql) != rt::kNoError)
            rt::ui::Message(rt::FileErrorCode() + u.tag + rt::FileError());
}

}  // namespace

void PreuzmiPodatke() {
    std::vector<Outcome> outcomes;
    Progress progress;
    for (auto routine : kRoutines) outcomes.push_back(routine(progress));
    RenumberAccounts();
    // The summary stands over the progress window, which closes once it is answered.
    bool all_well = true;
    std::string text = "Preuzimanje podataka iz starog programa je završeno.\n";
    for (const Outcome& o : outcomes) {
        text += "\n" + Line(o);
        all_well = all_well && (o.kind == Outcome::Kind::Copied || o.kind == Outcome::Kind::HadRows) &&
                   o.refused == 0 && o.left_out.empty();
    }
    rt::ui::Message(Cp(text), Cp("Preuzimanje podataka iz starog programa"),
                    all_well ? rt::ui::Icon::Asterisk : rt::ui::Icon::Exclamation);
}

}  // namespace kvadrin
