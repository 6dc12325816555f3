// The row two workstations share in the station tests: the test process and the helper
// station process define its table alike from here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files/file.h"
#include "platform/files/layout.h"
#include "platform/files/record.h"

namespace kvtest {

struct StationRow {
    rt::CString<11> KOD;
    rt::Long N;
    rt::Long A;
    rt::Long B;
    rt::CString<31> NAME;
};

// The table STATIONS of the database `owner` names, keyed by KOD.
inline rt::TableDef StationRowDef(const std::string& owner) {
    rt::TableDef t;
    t.name = "STATIONS";
    t.owner = owner;
    t.create = true;
    auto& L = t.layout;
    L.prefix = "S";
    L.record_size = sizeof(StationRow);
    L.fields = {rt::field_for<decltype(StationRow::KOD)>("S:KOD", offsetof(StationRow, KOD)),
                rt::field_for<decltype(StationRow::N)>("S:N", offsetof(StationRow, N)),
                rt::field_for<decltype(StationRow::A)>("S:A", offsetof(StationRow, A)),
                rt::field_for<decltype(StationRow::B)>("S:B", offsetof(StationRow, B)),
                rt::field_for<decltype(StationRow::NAME)>("S:NAME", offsetof(StationRow, NAME))};
    L.keys.push_back(rt::make_key(L, "S:Po_kodu", {"S:KOD"}, rt::kKeyPrimary | rt::kKeyNoCase));
    return t;
}

}  // namespace kvtest
