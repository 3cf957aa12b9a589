// The watch window loading a watch file of 4,000 entries, next to the same file read with
// a plain loop in the same run. The program holds 3,000 initialised globals (g0 = 0 ...),
// compiled once per run with arm-none-eabi-gcc, loaded through libKorvex.so's symbol
// server as the debugger loads it and laid into the host's simulated target, which stands
// stopped. The file is what the window saves: its two comment lines, an empty line, then
// one entry a line, every fourth an expression ("?(gN*2)"), the others a global by name
// and scope ("gN (global)").
//
// Our side, per round: Talvix's watch control in a window of 400 x 300 pixels on the
// host's debug-server object, with a storage of its own as a workspace gives it. The clock
// runs from the window's "&Load" of the file (LoadWatchFile: each line checked, the
// duplicate among the entries already there looked for, and added through the placeholder)
// until every entry shows its value, the settings are written and the first page is
// painted. The peer, in a fresh window each round: the same file read with a plain loop
// (std::getline, comment and empty lines passed over), each line added through the
// placeholder as it stands, with no check at all, the window's drawing held meanwhile as
// a caller that adds many rows holds it, and timed the same way. A third window then gets
// the load's storage and restores its 4,000 entries at a full refresh, as a workspace
// brings them back. After each round the first page is read from the pixels and must show
// g0 to g3 and "?(g0*2)" with their values, and the last entry its own.
//
// Counters, medians of the rounds: the load (load_ms), the plain loop (plain_ms), their
// ratio (goal: at most 3), the load per entry and the restore (restore_ms); the goal of
// the load is below 2 s.
//   cmake -B build-bench -DQEL_BENCH=ON && cmake --build build-bench --target watchfile_bench Korvex
//   build-bench/bin/watchfile_bench
#include "benchfirmware.h"

#include <qelhostprogram.h>
#include <qelwatchwindow.h>
#include <talvixresources.h>

#include <drawingchecks.h>
#include <testing/controlcapture.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

QEL_DEFINE_MODULE_RESOURCES(TalvixModuleResources())

namespace {

using namespace qelbench;

constexpr int kGlobals = 3000;
constexpr int kEntries = 4000;
constexpr int kRounds = 5;
constexpr int kWidth = 400, kHeight = 300;

// The entry of line `n` (from 0) of the file and the value it shows.
std::string EntryText(int n)
{
    const int global = n - n / 4;
    return n % 4 == 3 ? "?(g" + std::to_string(n / 4) + "*2)" : "g" + std::to_string(global) + " (global)";
}

std::string ShownValue(int n)
{
    return std::to_string(n % 4 == 3 ? n / 4 * 2 : n - n / 4);
}

std::string Program(const fs::path &folder, std::string &failure)
{
    if (!OnPath("arm-none-eabi-gcc")) {
        failure = "arm-none-eabi-gcc is not on PATH (scripts/setup.sh --cross installs it)";
        return "";
    }
    const fs::path source = folder / "globals.c", program = folder / "globals.elf";
    {
        std::ofstream out(source);
        for (int i = 0; i < kGlobals; ++i)
            out << "int g" << i << " = " << i << ";\n";
        out << "int main(void) { return g0; }\n";
    }
    const std::string compile = "arm-none-eabi-gcc -mcpu=arm7tdmi -O0 -g -gdwarf-2 -gstrict-dwarf -nostdlib "
                                "-nostartfiles -Wl,-e,main -Wl,-Ttext=0x8000 -Wl,-Tdata=0x40000000 -o '" +
                                program.string() + "' '" + source.string() + "' > '" + (folder / "cc.log").string() +
                                "' 2>&1";
    if (std::system(compile.c_str()) != 0) {
        failure = "the program could not be compiled; see " + (folder / "cc.log").string();
        return "";
    }
    return program.string();
}

std::string WatchFile(const fs::path &folder)
{
    const fs::path file = folder / "entries.wat";
    std::ofstream out(file);
    out << ";qelvane - watch file\n;Tosk Development Tools\n\n";
    for (int n = 0; n < kEntries; ++n)
        out << EntryText(n) << "\n";
    return file.string();
}

// Takes the thread's messages until `done` holds or 120 s have passed; the check runs
// only when the queue is empty, as a user's eye does between two paints.
template <class Done>
bool PumpUntil(Done done)
{
    const auto start = std::chrono::steady_clock::now();
    MSG message;
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            continue;
        }
        if (done())
            return true;
        if (SecondsSince(start) > 120)
            return false;
        Sleep(0);
    }
}

std::string ValueText(CWatchControl &tree, HTREEITEM item)
{
    IQelCommVariableObj *variable = tree.VariableOf(item);
    CComBSTR text;
    if (variable == nullptr || FAILED(variable->GetItemString(tree.IdOfItem(item), 1, &text)) || text.m_str == nullptr)
        return "";
    return std::string(CString(text));
}

// Whether every entry shows a value; the entries are counted as they are looked at, and
// a look stops at the first that waits.
bool AllShown(CWatchControl &tree, HTREEITEM *last)
{
    int count = 0;
    for (HTREEITEM item = tree.GetRootItem(nullptr); item != nullptr; item = tree.GetNextSiblingItem(item)) {
        if (item == tree.GetPlaceholder())
            continue;
        if (ValueText(tree, item).empty())
            return false;
        *last = item;
        ++count;
    }
    return count == kEntries;
}

// What the rows of the first page show, read from the pixels: "NAME|VALUE".
std::vector<std::string> FirstPage(CWatchControl &tree)
{
    QelCapturedWindow shot(tree.m_hWnd);
    std::vector<std::string> rows;
    for (int row = tree.GetTopIndex(); row < tree.GetItemCount(); ++row) {
        CRect rect;
        if (!tree.DrawnListBaseC::GetItemRect(row, &rect, 0) || rect.bottom > kHeight)
            break;
        CRect label;
        tree.DrawnListBaseC::GetItemRect(row, &label, 2);
        std::string line;
        for (int column = 0; column < 2; ++column) {
            RECT cell = {column == 0 ? label.left : tree.GetColumnLeft(column), rect.top, tree.GetColumnRight(column),
                         rect.bottom};
            std::string text = shot.Read(cell, tree.GetTextColor());
            if (text.empty())
                text = shot.Read(cell, tree.GetSelTextColor());
            line += (column == 1 ? "|" : "") + text;
        }
        rows.push_back(line);
    }
    return rows;
}

// One round in a new window: `fill` puts the file into it; timed until every entry shows
// its value and the first page is painted. Checks what the window shows afterwards.
// `storage` is the view's, made anew when empty.
template <class Fill>
double Round(QelHost::ProgramSession &session, HWND parent, CComPtr<IStorage> &storage, Fill fill,
             std::string &failure)
{
    CComObject<CQelWatch> *control = nullptr;
    CComObject<CQelWatch>::CreateInstance(&control);
    CComPtr<IQelWatch> hold(control);
    RECT rect{0, 0, kWidth, kHeight};
    if ((storage == nullptr &&
         FAILED(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &storage))) ||
        control->Init(session.DebuggerObject().debugServer, storage) != S_OK ||
        control->CreateControlWindow(parent, rect) == nullptr) {
        failure = "the watch control cannot be made";
        return 0;
    }
    CWatchControl &tree = control->Tree();
    HTREEITEM last = nullptr;
    const auto start = std::chrono::steady_clock::now();
    fill(tree);
    const bool shown = PumpUntil([&] { return AllShown(tree, &last); });
    QelPaintPending();
    const double seconds = SecondsSince(start);
    const std::vector<std::string> page = FirstPage(tree);
    const std::vector<std::string> expected = {"g0|0", "g1|1", "g2|2", "?(g0*2)|0", "g3|3"};
    if (!shown)
        failure = "not every entry shows a value";
    else if (ValueText(tree, last) != ShownValue(kEntries - 1))
        failure = "the last entry shows " + ValueText(tree, last);
    for (size_t i = 0; failure.empty() && i < expected.size(); ++i)
        if (i >= page.size() || page[i] != expected[i])
            failure = "row " + std::to_string(i) + " of the first page shows " + (i < page.size() ? page[i] : "nothing");
    control->Cleanup();
    control->DestroyWindow();
    return seconds;
}

struct Rounds {
    std::vector<double> load, plain, restore;
    std::string failure;
};

Rounds RoundsOnTheProgram(const std::string &program, const std::string &file)
{
    Rounds rounds;
    QelHost::RunWithKorvex([&] {
        QelHost::ProgramOptions options;
        options.file = program.c_str();
        QelHost::ProgramSession session(options);
        if (!session.Start() || session.Load().status != 0) {
            rounds.failure = "the program cannot be loaded";
            return 1;
        }
        QelHost::CHostTarget *target = session.DebuggerObject().Host()->Target();
        if (!target->LoadProgram(program.c_str(), &rounds.failure))
            return 1;
        ULONG pc = 0;
        target->GetPc(&pc);
        target->Stop(pc);
        HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                                      nullptr);
        for (int i = 0; i < kRounds && rounds.failure.empty(); ++i) {
            CComPtr<IStorage> loaded, plain;
            rounds.load.push_back(Round(
                session, parent, loaded, [&](CWatchControl &tree) { tree.LoadWatchFile(file.c_str()); },
                rounds.failure));
            if (!rounds.failure.empty())
                break;
            rounds.plain.push_back(Round(
                session, parent, plain,
                [&](CWatchControl &tree) {
                    tree.SetRedraw(FALSE);
                    std::ifstream lines(file);
                    for (std::string line; std::getline(lines, line);) {
                        if (line.empty() || line[0] == ';')
                            continue;
                        CheckedWatchText entry;
                        entry.entry = line.c_str();
                        entry.expression = line.compare(0, 2, "?(") == 0;
                        tree.AddEntry(tree.GetPlaceholder(), entry);
                    }
                    tree.SetRedraw(TRUE);
                },
                rounds.failure));
            if (!rounds.failure.empty())
                break;
            rounds.restore.push_back(Round(
                session, parent, loaded, [&](CWatchControl &tree) { tree.QueueFullRefresh(); }, rounds.failure));
        }
        DestroyWindow(parent);
        return 0;
    });
    return rounds;
}

void LoadsAWatchFileNextToAPlainLoop(benchmark::State &state)
{
    BenchFolder folder("qel-watchfile-bench");
    std::string failure;
    const std::string program = Program(folder.path, failure);
    if (program.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const std::string file = WatchFile(folder.path);
    Rounds rounds;
    for (auto _ : state) {
        rounds = RoundsOnTheProgram(program, file);
        if (!rounds.failure.empty()) {
            state.SkipWithError(rounds.failure.c_str());
            return;
        }
    }
    const double load = Median(rounds.load), plain = Median(rounds.plain);
    state.counters["entries"] = kEntries;
    state.counters["load_ms"] = load * 1e3;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["load_us_per_entry"] = load * 1e6 / kEntries;
    state.counters["ratio_to_plain"] = load / plain;
    state.counters["restore_ms"] = Median(rounds.restore) * 1e3;
}
BENCHMARK(LoadsAWatchFileNextToAPlainLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
