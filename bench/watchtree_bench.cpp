// The watch window's tree showing varnode_bench's array, next to gdb-multiarch's `print`
// of it in the same run. The program (`struct entry arr[1000]`, 8 members each) is compiled
// once per run with arm-none-eabi-gcc, loaded through libKorvex.so's symbol server as the
// debugger loads it and laid into the host's simulated target, which stands stopped.
//
// Our side, per round: Talvix's watch control in a window of 400 x 300 pixels, on the
// host's debug-server object, with "arr" entered (outside the time). The clock then runs
// as the user opens arr (its button: the 1,000 elements come as the symbol server's
// answer) until every element shows its value and the first page is painted; then on as
// the user opens everything below it (the tree's expand-all, `*`: each element asks for
// its members) until every element shows its 8 members with their values and the first
// page is painted again. After each round the first page is read from the pixels and must
// show arr[0]'s members with their values.
//
// gdb prints `arr` from the same program in a batch session, timed by gdb itself so that
// its start-up is left out: once as it stands (gdb stops at 200 elements, each with its
// members) and once with every element. Counters, medians of the rounds: the array opened
// (open_arr_ms), its elements opened as well (tree_ms, of which open_elements_ms), gdb's
// two prints, and the ratios of both to the first print and of the whole to the second;
// the goal is at most 0.5 of gdb's print.
//   cmake -B build-bench -DQEL_BENCH=ON && cmake --build build-bench --target watchtree_bench Korvex
//   build-bench/bin/watchtree_bench
#include "arrayprogram.h"
#include "benchfirmware.h"
#include "gdbtimes.h"

#include <qelhostprogram.h>
#include <qelwatchwindow.h>
#include <talvixresources.h>

#include <drawingchecks.h>
#include <testing/controlcapture.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

QEL_DEFINE_MODULE_RESOURCES(TalvixModuleResources())

namespace {

using namespace qelbench;

constexpr int kRounds = 10;
constexpr int kMembers = 8;
constexpr int kWidth = 400, kHeight = 300;

struct Round {
    double open = 0;     // arr's button to its elements shown
    double members = 0;  // expand-all to every member's value and the first page painted
    std::vector<std::string> firstPage;
};

struct Rounds {
    std::vector<double> open, members, whole;
    std::vector<std::string> firstPage;
    std::string failure;
};

// Takes the thread's messages until `done` holds or 60 s have passed; the check runs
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
        if (SecondsSince(start) > 60)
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

// The window's one entry (the placeholder after it has no variable).
HTREEITEM Entry(CWatchControl &tree)
{
    HTREEITEM item = tree.GetRootItem(nullptr);
    return item != nullptr && tree.VariableOf(item) != nullptr ? item : nullptr;
}

int ChildCount(CWatchControl &tree, HTREEITEM item)
{
    int count = 0;
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
        ++count;
    return count;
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
        // The name from where its label begins (part 2), past the button and the image.
        CRect label;
        tree.DrawnListBaseC::GetItemRect(row, &label, 2);
        std::string line;
        for (int column = 0; column < 2; ++column) {
            RECT cell = {column == 0 ? label.left : tree.GetColumnLeft(column), rect.top, tree.GetColumnRight(column),
                         rect.bottom};
            std::string text = shot.Read(cell, tree.GetTextColor());
            if (text.empty())
                text = shot.Read(cell, tree.GetSelTextColor());
            if (text.empty())
                text = shot.Read(cell, RGB(255, 0, 0)); // a value read for the first time, or changed
            line += (column == 1 ? "|" : "") + text;
        }
        rows.push_back(line);
    }
    return rows;
}

// One round: the control made and given "arr", then timed as the header says.
Round OpenTheArray(QelHost::ProgramSession &session, HWND parent, std::string &failure)
{
    Round round;
    CComObject<CQelWatch> *control = nullptr;
    CComObject<CQelWatch>::CreateInstance(&control);
    CComPtr<IQelWatch> hold(control);
    RECT rect{0, 0, kWidth, kHeight};
    if (control->Init(session.DebuggerObject().debugServer, nullptr) != S_OK ||
        control->CreateControlWindow(parent, rect) == nullptr) {
        failure = "the watch control cannot be made";
        return round;
    }
    CWatchControl &tree = control->Tree();
    LONG id = 0;
    HTREEITEM array = nullptr;
    if (FAILED(control->AddWatch(CComBSTR("arr"), &id)) ||
        !PumpUntil([&] { return (array = Entry(tree)) != nullptr && !ValueText(tree, array).empty(); })) {
        failure = "arr does not come into the watch window";
    } else {
        auto start = std::chrono::steady_clock::now();
        tree.Expand(array, TVE_EXPAND, TRUE);
        HTREEITEM lastElement = nullptr;
        const bool opened = PumpUntil([&] {
            if (ChildCount(tree, array) != kArrayEntries)
                return false;
            for (HTREEITEM child = tree.GetChildItem(array); child != nullptr; child = tree.GetNextSiblingItem(child))
                lastElement = child;
            return !ValueText(tree, lastElement).empty();
        });
        QelPaintPending();
        round.open = SecondsSince(start);
        start = std::chrono::steady_clock::now();
        tree.ExpandAll(array, TRUE);
        // The last element's last member, as gdb prints it: 999 / 3.0.
        const bool shown = opened && PumpUntil([&] {
            HTREEITEM member = tree.GetChildItem(lastElement);
            HTREEITEM last = nullptr;
            int members = 0;
            for (; member != nullptr; member = tree.GetNextSiblingItem(member), ++members)
                last = member;
            return members == kMembers && ValueText(tree, last) == "333";
        });
        QelPaintPending();
        round.members = SecondsSince(start);
        if (!shown)
            failure = "the elements of arr do not show their members";
        else
            round.firstPage = FirstPage(tree);
    }
    control->Cleanup();
    control->DestroyWindow();
    return round;
}

Rounds RoundsOnTheProgram(const std::string &program)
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
            Round round = OpenTheArray(session, parent, rounds.failure);
            rounds.open.push_back(round.open);
            rounds.members.push_back(round.members);
            rounds.whole.push_back(round.open + round.members);
            rounds.firstPage = round.firstPage;
        }
        DestroyWindow(parent);
        return 0;
    });
    return rounds;
}

void OpensTheArrayNextToGdbPrint(benchmark::State &state)
{
    BenchFolder folder("qel-watchtree-bench");
    std::string failure;
    const std::string program = ArrayProgram(folder.path, failure);
    if (program.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::vector<double> gdb;
    if (!OnPath("gdb-multiarch") ||
        !GdbCommandTimes(program, {"print arr", "set print elements unlimited", "print arr"}, folder.path, gdb,
                         failure)) {
        state.SkipWithError(failure.empty() ? "gdb-multiarch is not on PATH" : failure.c_str());
        return;
    }
    Rounds rounds;
    for (auto _ : state) {
        rounds = RoundsOnTheProgram(program);
        if (!rounds.failure.empty()) {
            state.SkipWithError(rounds.failure.c_str());
            return;
        }
    }
    // The first page: arr, then arr[0] and its members as gdb prints them ({id = 0,
    // level = 0, flags = 0 '\000', mark = -50 '\316', count = 0, ...}).
    const std::vector<std::string> expected = {"arr|", "arr[0]|", "id|0", "level|0", "flags|0", "mark|-50"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string shown = i < rounds.firstPage.size() ? rounds.firstPage[i] : "(none)";
        if (shown.compare(0, expected[i].size(), expected[i]) != 0) {
            state.SkipWithError(("row " + std::to_string(i) + " of the first page shows " + shown).c_str());
            return;
        }
    }
    const double whole = Median(rounds.whole);
    state.counters["tree_ms"] = whole * 1e3;
    state.counters["open_arr_ms"] = Median(rounds.open) * 1e3;
    state.counters["open_elements_ms"] = Median(rounds.members) * 1e3;
    state.counters["gdb_print_ms"] = gdb[0] * 1e3;
    state.counters["gdb_print_all_ms"] = gdb[2] * 1e3;
    state.counters["open_arr_to_print"] = Median(rounds.open) / gdb[0];
    state.counters["ratio_to_print"] = whole / gdb[0];
    state.counters["ratio_to_print_all"] = whole / gdb[2];
}
BENCHMARK(OpensTheArrayNextToGdbPrint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
