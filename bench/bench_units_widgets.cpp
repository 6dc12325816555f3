// The units register with the real Qt widgets (QT_QPA_PLATFORM=offscreen): the program's
// start-up and GUI server, the real procedure (BrowseKvadrin) on its own thread. Measures
// the opening, from the start of the register's thread (the menu's choice starts it) to its
// list's first page painted, for a bare window of five controls (the baseline), for 5 and
// for 10,000 units; then every browse step over 100,000 units, from its input to its end:
// the register's thread done with it, the GUI having taken what it sent, and the list's
// page painted when the step changed it. Every step counts. Prints the median and the
// slowest of each kind, with the load, and the processor time the process spent on the
// steps: a slow step with little of it waited (for a processor, on a loaded machine).
// Between the steps it does a fixed piece of processor work, as long in all as the steps,
// and prints its median and slowest: the machine's own pauses in the same run (a virtual
// machine's processor may stop for tens of milliseconds that count as processor time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_firm.h"
#include "bench/bare_window.h"
#include "bench/units_seed.h"
#include "billing/kvd003_browse_kvadrin.h"
#include "billing/startup.h"
#include "data/globals.h"
#include "data/program_objects.h"
#include "platform/files/sql/connection.h"
#include "platform/qt/gui_server.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/events.h"
#include "platform/ui/window.h"
#include "shell/procedure.h"

namespace {

using namespace rt::ui;
using Clock = std::chrono::steady_clock;

constexpr int kOwners = 20000;
constexpr auto kQuiet = std::chrono::milliseconds(60);

// The processor time of the whole process (every thread) in milliseconds: besides the
// steps the benchmark's process does nothing, so a step's share is its work, and a step
// whose time on the clock is far above it was waiting (for a processor, mostly).
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Sees every paint of a list on the GUI thread: the paint is carried out inside the filter,
// so that its end is known.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || inside_ || !watched->isWidgetType()) return false;
        auto* view = qobject_cast<QTreeView*>(static_cast<QWidget*>(watched)->parentWidget());
        if (!view || view->viewport() != watched || view->objectName() != QStringLiteral("?BROWSE:1") ||
            !view->model() || view->model()->rowCount() == 0)
            return false;
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        {
            std::lock_guard lock(m_);
            ++paints_;
            last_ = Clock::now();
            last_cpu_ = process_cpu_ms();
        }
        cv_.notify_all();
        return true;
    }
    long paints() {
        std::lock_guard lock(m_);
        return paints_;
    }
    // The end of the first paint after `before` paints, then of the last one until the list
    // is quiet; false when none came.
    // `last_cpu`: the process's processor time at the end of the last paint.
    bool Wait(long before, Clock::time_point& first, Clock::time_point& last,
              std::chrono::milliseconds limit = std::chrono::seconds(60), double* last_cpu = nullptr) {
        std::unique_lock lock(m_);
        if (!cv_.wait_for(lock, limit, [&] { return paints_ > before; })) return false;
        first = last = last_;
        double cpu = last_cpu_;
        long seen = paints_;
        while (cv_.wait_for(lock, kQuiet, [&] { return paints_ > seen; })) {
            seen = paints_;
            last = last_;
            cpu = last_cpu_;
        }
        if (last_cpu) *last_cpu = cpu;
        return true;
    }

private:
    bool inside_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    long paints_ = 0;
    Clock::time_point last_;
    double last_cpu_ = 0;
};

PaintWatch* g_watch = nullptr;
std::map<std::string, std::vector<double>> g_ms;

template <typename F>
void OnGui(F f) {
    QMetaObject::invokeMethod(rt::qt::Server(), f, Qt::BlockingQueuedConnection);
}

// The units window's id and the numbers of its list and tabs (0 when it is not open).
struct Units {
    WindowId id = 0;
    int list = 0, tabs = 0;
};
Units FindUnits() {
    Units u;
    OnGui([&] {
        rt::qt::QtWindow* w = rt::qt::Server()->FindWindow("BrowseKvadrin");
        if (!w || !w->top()) return;
        u.id = w->id();
        for (QWidget* c : w->top()->findChildren<QWidget*>()) {
            if (c->objectName() == QStringLiteral("?BROWSE:1"))
                u.list = c->property(rt::qt::kControlProperty).toInt();
            if (c->objectName() == QStringLiteral("?CURRENTTAB"))
                u.tabs = c->property(rt::qt::kControlProperty).toInt();
        }
    });
    return u;
}

void CloseUnits() {
    const Units u = FindUnits();
    InputEvent close;
    close.event = Event::CloseWindow;
    Deliver(u.id, close);
    WaitForThreads(60 * 1000);
}

// Seeds on a procedure thread of its own and waits for it.
template <typename F>
void SeedOnThread(F f) {
    rtl_start([f] {
        f();
        rt::sql::CloseThreadConnections();
    });
    WaitForThreads(24 * 60 * 60 * 1000);
}

// The register's thread started, as the menu's choice starts it; the milliseconds until
// its list's first page was painted.
double OpenUnits() {
    const long before = g_watch->paints();
    const auto t0 = Clock::now();
    rtl_start([] {
        kvadrin::CallRequest = 0;
        kvadrin::BrowseKvadrin();
    });
    Clock::time_point first, last;
    if (!g_watch->Wait(before, first, last)) return -1;
    return std::chrono::duration<double, std::milli>(first - t0).count();
}

double OpenBare() {
    const long before = g_watch->paints();
    const auto t0 = Clock::now();
    std::atomic<WindowId> id{0};
    rtl_start([&id] {
        Window w(kvbench::BareDef());
        w.SetRows(w.Feq("?BROWSE:1"), {{"1"}, {"2"}});
        w.Open();
        id = w.id();
        while (w.Accept())
            if (w.event() == Event::CloseWindow) break;
        w.Close();
    });
    Clock::time_point first, last;
    const bool painted = g_watch->Wait(before, first, last);
    while (id == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    InputEvent close;
    close.event = Event::CloseWindow;
    Deliver(id, close);
    WaitForThreads(60 * 1000);
    return painted ? std::chrono::duration<double, std::milli>(first - t0).count() : -1;
}

void BM_OpenBareWindow(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = OpenBare();
        state.SetIterationTime(ms / 1000);
        g_ms["open: bare window of 5 controls"].push_back(ms);
    }
}

void OpenAndClose(benchmark::State& state, const std::string& kind) {
    for (auto _ : state) {
        const double ms = OpenUnits();
        if (ms < 0) {
            state.SkipWithError("the units list was not painted");
            return;
        }
        state.SetIterationTime(ms / 1000);
        g_ms[kind].push_back(ms);
        CloseUnits();
    }
}
void BM_OpenUnits5(benchmark::State& state) {
    SeedOnThread([] {
        kvbench::SeedOwners(kOwners);
        kvbench::SeedUnits(1, 5, kOwners);
    });
    OpenAndClose(state, "open: units register, 5 units");
}
void BM_OpenUnits10k(benchmark::State& state) {
    SeedOnThread([] { kvbench::SeedUnits(6, 10000, kOwners); });
    OpenAndClose(state, "open: units register, 10,000 units");
}

std::map<std::string, std::vector<std::pair<double, double>>> g_step_cpu;  // (clock, processor) ms

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The fixed work: arithmetic in registers, no memory, no lock, no call into the system.
std::uint64_t Spin(long loops) {
    std::uint64_t x = 1;
    for (long i = 0; i < loops; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        benchmark::DoNotOptimize(x);
    }
    return x;
}

// The machine's own pauses: pieces of kProbeMs of work, each timed on the clock and in
// this thread's processor time.
constexpr double kProbeMs = 5;
struct Probe {
    long loops = 0;
    std::vector<double> ms;
    double slowest_cpu = 0;
    void Calibrate() {
        loops = 100000;
        for (;;) {
            const auto t0 = Clock::now();
            Spin(loops);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (ms >= 20) break;
            loops *= 2;
        }
        // The quickest of a few: a pause while calibrating must not shorten the pieces.
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            Spin(loops);
            best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        loops = static_cast<long>(static_cast<double>(loops) * kProbeMs / best);
    }
    // Pieces of work until they have taken `ms_total` on the clock.
    void Run(double ms_total) {
        double done = 0;
        while (done < ms_total) {
            const double cpu0 = thread_cpu_ms();
            const auto t0 = Clock::now();
            Spin(loops);
            const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const double cpu = thread_cpu_ms() - cpu0;
            if (ms.empty() || took > *std::max_element(ms.begin(), ms.end())) slowest_cpu = cpu;
            ms.push_back(took);
            done += took;
        }
    }
} g_probe;

Units g_open;
std::map<std::string, int> g_unpainted;  // steps that changed nothing on the list, counted all the same

// One input to the open register; the milliseconds until its thread has done the step, the
// GUI has taken all it sent, and the list is painted and quiet. A step that changes nothing
// on the list (a locator letter that leaves the same rows on the page) paints nothing: it
// ends when the GUI has taken the step's changes. `painted` says which it was.
double Step(const InputEvent& input, bool* painted = nullptr, double* cpu_ms = nullptr) {
    const long before = g_watch->paints();
    const int thread = WindowThread(g_open.id);
    const double cpu0 = process_cpu_ms();
    const auto t0 = Clock::now();
    Deliver(g_open.id, input);
    const auto limit = t0 + std::chrono::seconds(60);
    // Asked every half millisecond: asking more often made this thread a load of its own
    // that competed with the register's thread and the GUI for processors and the runtime's
    // lock (up to 30-50 ms of processor time in one step).
    while (!ThreadIdle(thread)) {
        if (Clock::now() > limit) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    OnGui([] {});  // after everything the step sent to the GUI
    Clock::time_point end = Clock::now(), first, last;
    double cpu_end = process_cpu_ms(), cpu_paint = 0;
    // The list's paint follows the changes that asked for it.
    const bool seen = g_watch->Wait(before, first, last, kQuiet, &cpu_paint);
    if (seen && last > end) {
        end = last;
        cpu_end = cpu_paint;
    }
    if (painted) *painted = seen;
    if (cpu_ms) *cpu_ms = cpu_end - cpu0;
    return std::chrono::duration<double, std::milli>(end - t0).count();
}
InputEvent ListEvent(int event, int keycode = 0) {
    InputEvent in;
    in.event = event;
    in.feq = g_open.list;
    in.keycode = keycode;
    return in;
}
InputEvent Tab(long tab) {
    InputEvent in;
    in.event = Event::NewSelection;
    in.feq = g_open.tabs;
    in.selected = tab;
    return in;
}
void Record(benchmark::State& state, const std::string& kind, const InputEvent& input) {
    bool painted = false;
    double cpu = 0;
    const double ms = Step(input, &painted, &cpu);
    if (ms < 0) {
        state.SkipWithError(("the step did not end: " + kind).c_str());
        return;
    }
    if (!painted) ++g_unpainted[kind];
    state.SetIterationTime(ms / 1000);
    g_ms["step: " + kind].push_back(ms);
    g_step_cpu["step: " + kind].emplace_back(ms, cpu);
    state.PauseTiming();
    g_probe.Run(ms);
    state.ResumeTiming();
}

void BM_PageDown(benchmark::State& state) {
    // The steps run over 100,000 units in a register that stays open.
    const auto t0 = Clock::now();
    SeedOnThread([] { kvbench::SeedUnits(10001, 100000, kOwners); });
    std::printf("seeding up to 100,000 units: %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
    if (OpenUnits() < 0) {
        state.SkipWithError("the units register did not open");
        return;
    }
    g_open = FindUnits();
    g_probe.Calibrate();
    Step(ListEvent(Event::ScrollTop));
    for (auto _ : state) Record(state, "page down", ListEvent(Event::PageDown));
}
void BM_PageUp(benchmark::State& state) {
    for (auto _ : state) Record(state, "page up", ListEvent(Event::PageUp));
}
void BM_RowDown(benchmark::State& state) {
    for (auto _ : state) Record(state, "row down", ListEvent(Event::ScrollDown));
}
void BM_EndAndHome(benchmark::State& state) {
    bool bottom = true;
    for (auto _ : state) {
        Record(state, bottom ? "to the end" : "to the start",
               ListEvent(bottom ? Event::ScrollBottom : Event::ScrollTop));
        bottom = !bottom;
    }
}
void BM_TabSwitch(benchmark::State& state) {
    long tab = 1;
    for (auto _ : state) {
        tab = tab % 3 + 1;
        Record(state, "sort order tab", Tab(tab));
    }
}
void BM_LocatorLetters(benchmark::State& state) {
    Step(Tab(2));
    const std::string word = "PETROVI";
    std::size_t typed = 0;
    bool back = false;
    for (auto _ : state) {
        if (!back) {
            Record(state, "locator letter", ListEvent(Event::AlertKey, word[typed]));
            if (++typed == word.size()) back = true;
        } else {
            Record(state, "locator backspace", ListEvent(Event::AlertKey, Key::Backspace));
            if (--typed == 0) back = false;
        }
    }
    while (typed-- > 0) Step(ListEvent(Event::AlertKey, Key::Backspace));
    Step(Tab(1));
}

void Summary() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1) load[0] = -1;
    std::printf(
        "\nthe units register with the real widgets (offscreen), load average %.1f on %ld processors:\n",
        load[0], sysconf(_SC_NPROCESSORS_ONLN));
    for (auto& [kind, ms] : g_ms) {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-40s %3zu times: median %6.1f ms, fastest %6.1f ms, slowest %6.1f ms\n", kind.c_str(),
                    ms.size(), ms[ms.size() / 2], ms.front(), ms.back());
    }
    std::printf("  processor time of the steps (all threads), median and that of the slowest step:\n");
    for (auto& [kind, v] : g_step_cpu) {
        std::sort(v.begin(), v.end());
        std::vector<double> cpu;
        for (const auto& [ms, c] : v) cpu.push_back(c);
        std::sort(cpu.begin(), cpu.end());
        std::printf("  %-40s median %6.1f ms; the slowest (%.1f ms on the clock) %6.1f ms\n", kind.c_str(),
                    cpu[cpu.size() / 2], v.back().first, v.back().second);
    }
    if (!g_probe.ms.empty()) {
        std::vector<double> p = g_probe.ms;
        std::sort(p.begin(), p.end());
        const auto over = std::count_if(p.begin(), p.end(), [](double ms) { return ms > 4 * kProbeMs; });
        std::printf(
            "  the machine's own pauses, the same run: a fixed %.0f ms of work done %zu times between the steps:\n"
            "  median %.1f ms, slowest %.1f ms (%.1f ms of it processor time), %ld times over %.0f ms\n",
            kProbeMs, p.size(), p[p.size() / 2], p.back(), g_probe.slowest_cpu, static_cast<long>(over),
            4 * kProbeMs);
    }
    for (const auto& [kind, n] : g_unpainted)
        std::printf("  %s: %d of the steps left the list's page as it was (counted, timed to their end)\n",
                    kind.c_str(), n);
}

int RunBench() {
    auto add = [](const char* name, void (*f)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, f)
            ->Iterations(iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("BM_OpenBareWindow", BM_OpenBareWindow, 15);
    add("BM_OpenUnits5", BM_OpenUnits5, 15);
    add("BM_OpenUnits10k", BM_OpenUnits10k, 15);
    add("BM_PageDown", BM_PageDown, 40);
    add("BM_PageUp", BM_PageUp, 40);
    add("BM_RowDown", BM_RowDown, 60);
    add("BM_EndAndHome", BM_EndAndHome, 10);
    add("BM_TabSwitch", BM_TabSwitch, 12);
    add("BM_LocatorLetters", BM_LocatorLetters, 28);
    benchmark::RunSpecifiedBenchmarks();
    if (g_open.id) CloseUnits();
    Summary();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kvadrin::StartUp();
    kvbench::Firm firm("bench_widgets", "UNITSDB");
    const int code = rt::qt::StartGui(argc, argv, [&] {
        OnGui([] {
            g_watch = new PaintWatch;
            qApp->installEventFilter(g_watch);
        });
        return RunBench();
    });
    benchmark::Shutdown();
    return code;
}
