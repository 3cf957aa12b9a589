// The watch window refreshed after a stop, as the user sees it, next to gdb-multiarch's
// `print` of the same entries in the same run. The program is the watch test program
// testdata/elf/watch-O0.elf; the window holds the 200 distinct entries of watchentries.h
// (a window refuses an entry it shows already), typed as a user types them: the
// expressions in their "?(...)" form, the variables by name.
//
// Our side: the program loaded through libKorvex.so's symbol server as the debugger loads
// it and laid into the host's simulated target; libTalvix.so's watch control embedded as
// the host embeds a view, with the host's debug-server object; the entries added through
// IQelWatch and their answers awaited (outside the time). Each round stops the target
// and takes the time until the window has handled every message that the stop brought
// (the host's refresh message, the refresh of each entry's variable object through the
// host's variable services, the value notices) and has painted its first page. gdb prints
// the same 200 entries in one session, each print timed by gdb itself, so that its
// start-up is left out (gdbtimes.h).
//
// Counters: the median round and gdb's prints of all entries, in milliseconds, and their
// ratio; the goal is a ratio of at most 0.2.
//   cmake -B build-bench -DQEL_BENCH=ON && cmake --build build-bench --target watchwindow_bench Korvex Talvix
//   build-bench/bin/watchwindow_bench
#include "benchfirmware.h"
#include "watchentries.h"

#include <drawingchecks.h>
#include <drawntreerows.h>
#include <hostcontrolsite.h>
#include <qelhostprogram.h>
#include <qelwatch.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

extern const char kQelWatchProgram[];

namespace {

using namespace qelbench;

const int kRounds = 20;
// {72611523-B1A9-11D3-BFA2-006097125629}, libTalvix.so's watch control.
const CLSID kQelWatch = {0x72611523, 0xB1A9, 0x11D3, {0xBF, 0xA2, 0x00, 0x60, 0x97, 0x12, 0x56, 0x29}};
const int kTreeId = 4711;
// The view's size, and a height at which every row shows.
const int kWidth = 400, kHeight = 300, kTallHeight = 4000;

// Every message the thread has, including those that handling them posts.
void Drain()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Handles messages until `quiet` ms pass without one: the symbol server's answers come
// from its worker.
void Settle(DWORD quiet = 300)
{
    DWORD last = GetTickCount();
    while (GetTickCount() - last < quiet) {
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            last = GetTickCount();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The watch control's drawn tree inside the host window.
HWND TreeOf(HWND top)
{
    std::vector<HWND> pending{top};
    while (!pending.empty()) {
        HWND window = pending.back();
        pending.pop_back();
        if (window != top && GetDlgCtrlID(window) == kTreeId)
            return window;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            pending.push_back(child);
    }
    return nullptr;
}

// The median seconds from a stop to the window refreshed and painted; -1 with the reason.
double RefreshRounds(const fs::path &program, const WatchEntries &entries, std::string &failure)
{
    double median = -1;
    QelHost::RunWithKorvex([&] {
        QelHost::ProgramOptions options;
        const std::string path = program.string();
        options.file = path.c_str();
        QelHost::ProgramSession session(options);
        if (!session.Start() || session.Load().status != 0) {
            failure = "the program cannot be loaded";
            return 1;
        }
        QelHost::CHostTarget *target = session.DebuggerObject().Host()->Target();
        if (!target->LoadProgram(path.c_str(), &failure))
            return 1;
        ULONG pc = 0;
        target->GetPc(&pc);
        target->Stop(pc);
        void *talvix = nullptr;
        if (FAILED(QelHost::RegisterServerLibrary("Talvix", &talvix, false))) {
            failure = "libTalvix.so cannot be registered";
            return 1;
        }
        {
            CComPtr<IUnknown> control;
            CComPtr<IStorage> storage;
            CComPtr<QelHost::CHostControlSite> site;
            if (FAILED(control.CoCreateInstance(kQelWatch, nullptr, CLSCTX_INPROC_SERVER)) ||
                FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage)) ||
                FAILED(QelHost::CHostControlSite::Embed(control, session.DebuggerObject().debugServer, storage,
                                                        kWidth, kTallHeight, &site))) {
                failure = "the watch control cannot be embedded";
                return 1;
            }
            CComQIPtr<IQelWatch> watch(control);
            HWND tree = TreeOf(site->Window());
            std::vector<std::string> texts;
            for (const std::string &text : entries.expressions)
                texts.push_back("?(" + text + ")");
            texts.insert(texts.end(), entries.variables.begin(), entries.variables.end());
            for (const std::string &text : texts) {
                LONG id = 0;
                if (watch == nullptr || FAILED(watch->AddWatch(CComBSTR(text.c_str()), &id))) {
                    failure = "the watch control takes no entries";
                    break;
                }
            }
            Settle();
            // What the window shows must be every entry with its value; otherwise the
            // rounds would time less than they claim. It is read with every row in view,
            // then given the size of a watch view.
            std::vector<QelHost::DrawnTreeRow> rows = QelHost::DrawnTreeRows(tree, Drain).ReadAll();
            site->Resize(kWidth, kHeight);
            Settle(50);
            size_t valued = 0;
            for (const QelHost::DrawnTreeRow &row : rows)
                valued += !row.value.empty() && row.value != "not found" ? 1 : 0;
            if (failure.empty() && (tree == nullptr || rows.size() != texts.size() + 1 || valued != texts.size()))
                failure = "the window shows " + std::to_string(valued) + " values in " + std::to_string(rows.size()) +
                          " rows, not " + std::to_string(texts.size());
            std::vector<double> rounds;
            for (int round = 0; round < kRounds && failure.empty(); ++round) {
                target->Run();
                Drain();
                QelPaintPending();
                const auto start = std::chrono::steady_clock::now();
                target->Stop(pc);
                Drain();
                QelPaintPending();
                rounds.push_back(SecondsSince(start));
            }
            if (failure.empty())
                median = Median(rounds);
            site->Remove();
        }
        CoFreeUnusedLibraries();
        dlclose(talvix);
        return failure.empty() ? 0 : 1;
    });
    return median;
}

void RefreshThroughTheWindowNextToGdbPrint(benchmark::State &state)
{
    std::string failure;
    BenchFolder folder("qel-watchwindow-bench");
    const fs::path program = folder.path / "watch-O0.elf";
    fs::copy_file(kQelWatchProgram, program);
    const WatchEntries entries = MakeDistinctWatchEntries();
    double gdb = 0;
    if (!GdbPrintSeconds(program, entries, folder.path, gdb, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    double ours = -1;
    for (auto _ : state) {
        ours = RefreshRounds(program, entries, failure);
        if (ours < 0) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
    state.counters["refresh_paint_ms"] = ours * 1e3;
    state.counters["gdb_print_ms"] = gdb * 1e3;
    state.counters["refresh_per_print"] = ours / gdb;
}
BENCHMARK(RefreshThroughTheWindowNextToGdbPrint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
