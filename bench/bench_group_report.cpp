// The invoice group report of a run of 1,000 invoices (three items each) to a PDF file:
// the real procedure (set-up, the view over the run's items with their invoices, units,
// partners and services, the break per invoice, the pages laid out, the PDF written by the
// program's painter) over the embedded store, on a back end that answers the output choice
// (PDF) and the file name and draws no window. Two sides, alternated pair by pair: the
// report with a payment QR code on every invoice (the firm's account passes mod 97), and
// the same report without codes (the firm's account fails mod 97, so the slips print
// without them). Every PDF's QR images are counted (one per invoice on the one side, none
// on the other; the run fails otherwise). Prints both sides' times, each pair's ratio, the
// median of the pairs' ratios (goal at most 1.3) and the machine's load. With --pdf FILE
// the PDF of one more report with codes is kept in FILE.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_firm.h"
#include "bench/bench_stats.h"
#include "billing/kvd020_izbor_za_fakture.h"
#include "data/access.h"
#include "data/globals.h"
#include "data/keys.h"
#include "data/program_objects.h"
#include "data/tables.h"
#include "data/thread_data.h"
#include "platform/core/text.h"
#include "platform/files/sql/connection.h"
#include "platform/qt/report_painter.h"
#include "platform/report/output.h"
#include "platform/ui/backend.h"
#include "platform/ui/window.h"

namespace {

using namespace rt::ui;

std::string g_pdf;

int Feq(const WindowState& s, const std::string& label) {
    for (const ControlState& c : s.controls)
        if (c.def && c.def->label == label) return c.feq;
    return 0;
}

// Chooses PDF in the output choice and names the file; answers every message with its
// first button.
class AnsweringBackend : public Backend {
public:
    void OpenWindow(const WindowState& s) override {
        if (s.procedure == rt::report::kOutputWindowProcedure) {
            Input(s.id, Feq(s, "?OUTPUT"), "PDF");
            Input(s.id, Feq(s, "?OK"));
        } else if (s.procedure == rt::report::kPdfNameWindowProcedure) {
            Input(s.id, Feq(s, "?FILENAME"), g_pdf);
            Input(s.id, Feq(s, "?OK"));
        }
    }
    void SyncWindow(const WindowState&) override {}
    void CloseWindow(WindowId) override {}
    void ShowMessage(const MessageRequest& r) override {
        // The one message a side expects: the account that fails mod 97.
        if (r.text.find("nije ispravan broj") == std::string::npos)
            std::fprintf(stderr, "message: %s\n", rt::cp1250_to_utf8(r.text).c_str());
        DeliverAnswer(r.id, 1);
    }
    void Beep() override {}
    void PrinterSetup(int) override {}

private:
    static void Input(WindowId w, int feq, std::optional<std::string> text = std::nullopt) {
        InputEvent e;
        e.event = Event::Accepted;
        e.feq = feq;
        e.text = std::move(text);
        Deliver(w, e);
    }
};

// The preview printed at once; the PDF written by the program's painter.
class PdfDevice : public rt::report::ReportDevice {
public:
    rt::report::PreviewAnswer Preview(const rt::report::PreviewRequest&) override {
        rt::report::PreviewAnswer a;
        a.action = rt::report::PreviewAnswer::PrintAll;
        return a;
    }
    std::string Print(const rt::report::Document&, int, int, std::string_view) override {
        return "no printer";
    }
    std::string WritePdf(const rt::report::Document& d, const std::string& file,
                         const rt::report::DocumentInfo& info, bool) override {
        pages = static_cast<int>(d.pages.size());
        return rt::qt::WriteReportPdf(d, file, info);
    }
    int pages = 0;
};
PdfDevice* g_device = nullptr;

void Seed(int run, int invoices, int first) {
    using namespace kvadrin;
    rt::File& kvd = Files::KVADRIN();
    rt::File& naz = Files::NAZIVI();
    rt::File& sfa = Files::SFAKT();
    rt::File& spr = Files::SPROM();
    rt::File& oba = Files::OBAVEZE();
    for (rt::File* f : {&kvd, &naz, &sfa, &spr, &oba, &Files::OBRAC(), &Files::SKLAUZUL()}) f->Open();
    sfa.BeginTransaction();
    if (first == 1) {
        const char* services[][4] = {{"S01", "Održavanje zgrade", "m2", "Održavanje"},
                                     {"S02", "Voda", "osoba", "Voda"},
                                     {"S03", "Čišćenje", "stan", "Ostalo"}};
        for (const auto& s : services) {
            oba.Clear();
            OBA.SIFRA = s[0];
            OBA.NAZIV = rt::utf8_to_cp1250(s[1]);
            OBA.JM = s[2];
            OBA.KOLONA = rt::utf8_to_cp1250(s[3]);
            OBA.NACIN = "Fiksno";
            oba.Add();
        }
    }
    char code[16], unit[16], name[32];
    for (int i = first; i < first + invoices; ++i) {
        std::snprintf(code, sizeof code, "%05d", i);
        std::snprintf(unit, sizeof unit, "%d", i);
        std::snprintf(name, sizeof name, "Vlasnik %05d", i);
        kvd.Clear();
        KVD.BROJ = unit;
        KVD.SHKORISNIKA = code;
        KVD.SP = i % 5 ? "Stan" : "Garaza";
        KVD.VODOMER = i % 3 == 0 ? "Da" : "Ne";
        kvd.Add();
        naz.Clear();
        NAZ.ANALITIKA = code;
        NAZ.NAZIV1 = name;
        NAZ.ADRESA = "Ulica 1";
        naz.Add();
        const double totals[] = {1000.25 + i, 120.75, 55};
        const char* columns[] = {"Održavanje", "Voda", "Ostalo"};
        for (int k = 0; k < 3; ++k) {
            spr.Clear();
            SPR.OBRACUN = static_cast<std::int16_t>(run);
            SPR.SHKORISNIKA = code;
            SPR.BROJSTANA = unit;
            SPR.SIFRA = k == 0 ? "S01" : k == 1 ? "S02" : "S03";
            SPR.KOLICINA = 1;
            SPR.CENA = totals[k];
            SPR.UKUPNO = totals[k];
            SPR.KOLONA = rt::utf8_to_cp1250(columns[k]);
            spr.Add();
        }
        sfa.Clear();
        SFA.OBRACUN = static_cast<std::int16_t>(run);
        SFA.SHKORISNIKA = code;
        SFA.BROJSTANA = unit;
        SFA.ODRZAVANJE = totals[0];
        SFA.VODA = totals[1];
        SFA.OSTALO = totals[2];
        SFA.DUG = (i % 7) * 100.0 - 200.0;
        SFA.UKUPNO = 1176 + i;
        sfa.Add();
    }
    Files::OBRAC().Clear();
    OBR.OBRACUN = static_cast<std::int16_t>(run);
    OBR.NAZIV = "Obracun";
    OBR.SVRHA1 = "Racun za mesec";
    Files::OBRAC().Add();
    Files::SKLAUZUL().Clear();
    SKL.SIFRA = 1;
    SKL.OPIS = "Klauzula";
    SKL.TEKSTKLAUZULE = "{\\rtf1\\ansi Klauzula za stanove.\\par}";
    SKL.TEKSTPOSLOVNI = "{\\rtf1\\ansi Klauzula za poslovni prostor.\\par}";
    Files::SKLAUZUL().Add();
    sfa.Commit();
    for (rt::File* f : {&kvd, &naz, &sfa, &spr, &oba, &Files::OBRAC(), &Files::SKLAUZUL()}) f->Close();
}

// The group report of a run, as the invoice browse's "&GRUPA FAKTURA" calls it.
void GroupReport(int run) {
    kvadrin::OBR.OBRACUN = static_cast<std::int16_t>(run);
    kvadrin::CallRequest = 0;
    kvadrin::IspisFakturaM3();
}

// The image XObjects of a PDF and how many of them are JPEG (the painter writes every
// object's dictionary uncompressed).
struct Images {
    int count = 0, jpeg = 0;
};
Images ImagesIn(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Images out;
    for (std::size_t at = 0; (at = pdf.find("/Subtype /Image", at)) != std::string::npos; ++at) {
        ++out.count;
        const std::size_t end = pdf.find("stream", at);
        if (pdf.substr(at, end == std::string::npos ? std::string::npos : end - at).find("/DCTDecode") !=
            std::string::npos)
            ++out.jpeg;
    }
    return out;
}

constexpr int kInvoices = 1000;
std::string g_keep;  // --pdf FILE: a PDF with codes is kept there (or the one that lacks some)
constexpr int kPairs = 3;
const char* const kValidAccount = "160-123456-54";    // passes mod 97
const char* const kInvalidAccount = "160-123456-55";  // fails it: the slips print without a code

struct Side {
    const char* name;
    const char* account;
    int images;  // the QR images its PDF must hold
    std::vector<double> seconds;
    std::uintmax_t bytes = 0;
    Images found;
};

// One report of the side; false when its PDF does not hold the codes it must.
bool RunSide(Side& side, bool timed) {
    kvadrin::ZIRORAC1 = side.account;
    const auto t0 = std::chrono::steady_clock::now();
    GroupReport(5);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (timed) side.seconds.push_back(s);
    side.bytes = std::filesystem::file_size(g_pdf);
    side.found = ImagesIn(g_pdf);
    if (side.found.count != side.images || g_device->pages < kInvoices) {
        std::fprintf(stderr, "%s: %d pages, %d QR images in the PDF, %d expected\n", side.name, g_device->pages,
                     side.found.count, side.images);
        if (!g_keep.empty())
            std::filesystem::copy_file(g_pdf, g_keep, std::filesystem::copy_options::overwrite_existing);
        return false;
    }
    return true;
}

using kvbench::Load;
using kvbench::Median;

int g_status = 0;

void Measure() {
    g_pdf = (std::filesystem::current_path() / "grupa.pdf").string();
    Side with{"with their QR codes", kValidAccount, kInvoices, {}, 0, {}};
    Side without{"without QR codes", kInvalidAccount, 0, {}, 0, {}};
    // One of each warms the caches; then pairs, the side that goes first alternating.
    if (!RunSide(with, false) || !RunSide(without, false)) {
        g_status = 1;
        return;
    }
    std::vector<double> ratios;
    std::printf("the invoice group report of %d invoices to PDF, %d pairs (load before: %s)\n", kInvoices, kPairs,
                Load().c_str());
    for (int i = 0; i < kPairs; ++i) {
        Side& first = i % 2 ? without : with;
        Side& second = i % 2 ? with : without;
        if (!RunSide(first, true) || !RunSide(second, true)) {
            g_status = 1;
            return;
        }
        ratios.push_back(with.seconds.back() / without.seconds.back());
        std::printf("  pair %d: with codes %.2f s, without %.2f s, ratio %.2f (load %s)\n", i + 1,
                    with.seconds.back(), without.seconds.back(), ratios.back(), Load().c_str());
    }
    if (!g_keep.empty()) {
        RunSide(with, false);
        std::filesystem::copy_file(g_pdf, g_keep, std::filesystem::copy_options::overwrite_existing);
    }
    for (const Side* s : {&with, &without})
        std::printf("%s: median %.2f s, %.2f ms per invoice; PDF %ju bytes, %d pages, %d QR images (%d JPEG)\n",
                    s->name, Median(s->seconds), Median(s->seconds) * 1e3 / kInvoices, s->bytes, g_device->pages,
                    s->found.count, s->found.jpeg);
    std::printf("with codes / without: median of the pairs' ratios %.2f (goal at most 1.30); load after: %s\n",
                Median(ratios), Load().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--pdf" && i + 1 < argc) {
            g_keep = std::filesystem::absolute(argv[++i]).string();
        } else {
            std::fprintf(stderr, "usage: %s [--pdf FILE]\n", argv[0]);
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);  // fonts for the PDF
    AnsweringBackend backend;
    SetBackend(&backend);
    PdfDevice device;
    g_device = &device;
    rt::report::SetReportDevice(&device);
    kvbench::Firm firm("bench_group", "GRUPADB");
    // The reports' temporary folders in the firm's folder: no other program's clean-up of
    // the shared temporary folder can reach them.
    const std::filesystem::path tmp = std::filesystem::current_path() / "tmp";
    std::filesystem::create_directories(tmp);
    std::filesystem::permissions(tmp, std::filesystem::perms::owner_all);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    kvadrin::NAZIVFIRME = "Stambena zajednica";
    kvadrin::MESTO = "21000 Novi Sad";
    kvadrin::ZIRORAC1 = kValidAccount;
    kvadrin::RAD_GOD = 2026;
    kvadrin::IZABRANIOBRACUN = 1;
    rtl_start([] {
        Seed(5, kInvoices, 1);
        Measure();
    });
    WaitForThreads(24 * 60 * 60 * 1000);
    rt::report::SetReportDevice(nullptr);
    SetBackend(nullptr);
    return g_status;
}
