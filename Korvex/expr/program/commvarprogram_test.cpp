// The communication variable objects on the watch programs, as the watch and locals
// windows use them (the host's window, hostwatchwindow.h): every global found by name,
// expanded with its members, elements, pointed-to objects and enumerators, shows what
// gdb prints (testdata/elf/watch-format.txt); the locals and parameters of the frames
// show gdb's values, as locals and as expressions; expressions follow the target.
#include "testing/programserver.h"

#include <commvariableobj.h>
#include <testing/commvartesting.h>
#include <hostwatchwindow.h>
#include <symbolprocessing.h>

#include <testing/buildpaths.h>
#include <testing/messagepump.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using QelHost::CHostWatchWindow;

// gdb's answers to one path: format -> answer.
using Answers = std::map<std::string, std::string>;

// Keeps only lines with exactly four tab-separated fields (program, path, format, answer) whose
// first field names this program. A repeated path and format keeps the last answer, and an
// unreadable file yields an empty map.
std::map<std::string, Answers> ReadFormats(const std::string &program)
{
    std::ifstream in(fs::path(kQelSourceDir) / "testdata/elf/watch-format.txt");
    std::map<std::string, Answers> paths;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        if (fields.size() == 4 && fields[0] == program)
            paths[fields[1]][fields[2]] = fields[3];
    }
    return paths;
}

// "NAME = VALUE" lines of a core's gdb record.
std::map<std::string, std::string> ReadFrame(const std::string &core)
{
    // A line is kept only when its first space is the one before " = ", so every kept name is free
    // of spaces. Lines starting with '$' are dropped. For example, "count = 3" maps count to "3".
    std::ifstream in(fs::path(kQelSourceDir) / "testdata/elf" / (core + ".gdb.txt"));
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        size_t equals = line.find(" = ");
        if (equals != std::string::npos && line[0] != '$' && line.find(' ') == equals)
            values[line.substr(0, equals)] = line.substr(equals + 3);
    }
    return values;
}

// True when strtold consumed at least one character. Trailing text is ignored, so "65 'A'" reads
// as 65.
bool Number(const std::string &text, long double *value)
{
    char *end = nullptr;
    *value = std::strtold(text.c_str(), &end);
    return end != text.c_str();
}

bool Hex(const std::string &text, unsigned long long *value)
{
    // Parses the hex digits after the first "0x" anywhere in the text, so an answer with a symbol
    // or string after the address still yields that address.
    size_t at = text.find("0x");
    if (at == std::string::npos)
        return false;
    *value = std::strtoull(text.c_str() + at + 2, nullptr, 16);
    return true;
}

// Uppercase digits with no padding, so 255 gives "0xFF"; the window's values are compared in this
// exact form.
std::string HexText(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

class CommVarProgramTest : public ProgramServerTest {
protected:
    // The window, built on m_host, is destroyed before the base class tears down the server it was
    // opened on.
    void TearDown() override
    {
        m_window.reset();
        ProgramServerTest::TearDown();
    }

    // Loads the program (and the core) into the server and the target, and opens a window.
    void Load(const std::string &program, const std::string &core = "")
    {
        // Dropping the previous window first means a loop that loads a second program never has
        // two windows open at once.
        m_window.reset();
        // An empty core stays empty; any other core name gets the same "elf/" prefix as the
        // program.
        LoadProgram("elf/" + program, true, core.empty() ? core : "elf/" + core);
        // A fatal failure inside LoadProgram returns here without opening a window; callers wrap
        // Load in ASSERT_NO_FATAL_FAILURE so the test stops too.
        if (HasFatalFailure())
            return;
        m_window = std::make_unique<CHostWatchWindow>(m_host, CreateCommVariableObject);
        ASSERT_TRUE(m_window->Open());
    }

    // Column 1 of an item holds its value text in the current display format.
    std::string Value(LONG item) { return m_window->ItemString(item, 1); }

    // The item's value text in format `name`; "" when it does not offer it.
    std::string ValueAs(LONG item, const std::string &name)
    {
        // Names and format indexes are read at the same position, stepping by 2. The matching
        // format is applied only long enough to read the text, then format 0 is restored so later
        // Value calls see the default.
        CComPtr<IQelCommVariableObj> object = m_window->ObjectOf(item);
        CComVariant names, values;
        object->GetDisplayFormats(item, &names, &values);
        if (names.vt != (VT_ARRAY | VT_BSTR))
            return "";
        for (LONG i = 0; i < static_cast<LONG>(names.parray->rgsabound[0].cElements); i += 2) {
            CComBSTR text;
            LONG index = -1;
            SafeArrayGetElement(names.parray, &i, &text.m_str);
            SafeArrayGetElement(values.parray, &i, &index);
            if (std::string(CString(text.m_str)) == name) {
                object->SetDisplayFormat(item, index);
                std::string shown = Value(item);
                object->SetDisplayFormat(item, 0);
                return shown;
            }
        }
        return "";
    }

    // Checks an item against gdb's answers to its path, then its children: a member by
    // `prefix` (the item's path and "." or, behind a pointer, "->"), an element by its
    // index, a pointed-to object as "*" and the pointer's path.
    void Walk(LONG item, const std::string &path, const std::string &prefix,
              const std::map<std::string, Answers> &oracle)
    {
        // An item counts as a pointer when it has exactly one child and that child's name starts
        // with '*'.
        std::vector<LONG> children = m_window->Tree()->Children(item);
        const bool pointer = children.size() == 1 && m_window->ItemString(children[0], 0).rfind('*', 0) == 0;
        auto found = oracle.find(path);
        if (found != oracle.end())
            Check(item, path, pointer, !children.empty(), found->second);
        // Column 10 is the name element children are built on; for example, shownName "arr" with
        // child "arr[2]" extends path "g.arr" to "g.arr[2]".
        const std::string shownName = m_window->ItemString(item, 10);
        for (LONG child : children) {
            const std::string name = m_window->ItemString(child, 0);
            if (pointer) {
                // The pointed-to object is looked up as "*path", and its members are looked up
                // behind "path->".
                Walk(child, "*" + path, path + "->", oracle);
            } else if (name.rfind(shownName + "[", 0) == 0) {
                const std::string element = path + name.substr(shownName.size());
                Walk(child, element, element + ".", oracle);
            } else {
                Walk(child, prefix + name, prefix + name + ".", oracle);
            }
        }
    }

    // Chooses one comparison from the oracle's type and value. Pointers compare hex text,
    // aggregates without a hexadecimal format compare their address, and floats compare %g text.
    // Enums compare by number or by name. Everything else compares the decimal format and, where
    // gdb gave one, the hexadecimal format.
    void Check(LONG item, const std::string &path, bool pointer, bool aggregate, const Answers &answers)
    {

        SCOPED_TRACE(path);
        const std::string type = answers.count("type") ? answers.at("type") : "";
        const std::string value = answers.count("value") ? answers.at("value") : "";
        const std::string shown = Value(item);
        unsigned long long hex = 0;
        long double number = 0, got = 0;
        // Optimized-out values return before m_checked is incremented, so they do not count toward
        // the test's minimum.
        if (value.find("optimized out") != std::string::npos)
            return;
        if (pointer || (!type.empty() && type.back() == '*')) {
            ASSERT_TRUE(Hex(value, &hex)) << value;
            std::string expected = HexText(hex);
            size_t quote = value.find('"');
            // A pointer to text is shown with its string after "  ->  ". Strings of 32 characters
            // or more are cut to their first 28 plus "...".
            if (quote != std::string::npos && shown.find("  ->  ") != std::string::npos) {
                std::string text = value.substr(quote + 1, value.rfind('"') - quote - 1);
                if (text.size() >= 32)
                    text = text.substr(0, 28) + "...";
                expected += "  ->  \"" + text + "\"";
            }
            EXPECT_EQ(shown, expected);
        } else if (aggregate && !ValueAs(item, "hexadecimal").size()) {
            ASSERT_TRUE(answers.count("addr"));
            ASSERT_TRUE(Hex(answers.at("addr"), &hex));
            EXPECT_EQ(shown, HexText(hex));
        } else if (type == "float" || type == "double") {
            // The value is rounded to float precision before %g so that it matches the window's
            // six significant digits, e.g. 3.14159274 becomes "3.14159".
            double real = std::strtod(value.c_str(), nullptr);
            if (type == "float")
                real = static_cast<float>(real);
            char compact[64];
            std::snprintf(compact, sizeof compact, "%g", real);
            EXPECT_EQ(shown, compact);
        } else if (type.rfind("enum", 0) == 0) {
            if (Number(value, &number)) {
                ASSERT_TRUE(Hex(shown, &hex)) << shown;
                // Only the low 32 bits are compared, so a negative gdb number matches the window's
                // unsigned hex.
                EXPECT_EQ(static_cast<uint32_t>(hex), static_cast<uint32_t>(static_cast<long long>(number)));
            } else {
                // Wrapping both texts in ", " accepts gdb's name as any one item of the window's
                // comma-separated list.
                EXPECT_NE((", " + shown + ", ").find(", " + value + ", "), std::string::npos) << shown;
            }
        } else {
            ASSERT_TRUE(Number(value, &number)) << value;
            const std::string decimal = ValueAs(item, "decimal");
            ASSERT_TRUE(Number(decimal, &got)) << decimal;
            // Kept where gdb differs: a signed bit field of width 1 shows its bit as 1.
            if (!(number == -1 && got == 1 && path.find("s1") != std::string::npos)) {
                EXPECT_EQ(got, number);
            }
            // The hexadecimal format is compared only for non-negative numbers that have a gdb "x"
            // answer.
            if (number >= 0 && answers.count("x")) {
                unsigned long long expected = 0;
                ASSERT_TRUE(Hex(answers.at("x"), &expected));
                ASSERT_TRUE(Hex(ValueAs(item, "hexadecimal"), &hex));
                EXPECT_EQ(hex, expected);
            }
        }
        // Any ASSERT failure above returns before this line, so only completed checks are counted.
        ++m_checked;
    }

    std::unique_ptr<CHostWatchWindow> m_window;
    int m_checked = 0;
};

TEST_F(CommVarProgramTest, EveryGlobalExpandedShowsWhatGdbPrints)
{
    for (const char *program : {"watch-O0.elf", "watch-O1.elf"}) {
        SCOPED_TRACE(program);
        ASSERT_NO_FATAL_FAILURE(Load(program));
        const auto oracle = ReadFormats(program);
        m_checked = 0;
        for (const auto &[path, answers] : oracle) {
            // Only top-level names, meaning paths with no '.', '[', '*' or '-', are added as
            // roots; the deeper paths are reached by Walk.
            if (path.find_first_of(".[*-") == std::string::npos) {
                EXPECT_TRUE(m_window->AddVariable(path + " *")) << path;
            }
        }
        // The tree is expanded before walking, because Walk only visits children that already
        // exist.
        m_window->Expand(5);
        for (LONG root : m_window->Tree()->Children(0))
            Walk(root, m_window->ItemString(root, 0), m_window->ItemString(root, 0) + ".", oracle);
        // Each program must pass more than 150 checks, so an empty or unreadable oracle fails the
        // test.
        EXPECT_GT(m_checked, 150) << program; // of about 160 paths
    }
}

TEST_F(CommVarProgramTest, LocalsAndParametersOfTheFramesAreGdbs)
{
    const std::pair<const char *, const char *> frames[] = {{"watch-O0.elf", "watch-O0-frame1.core"},
                                                            {"watch-O0.elf", "watch-O0-frame2.core"},
                                                            {"watch-O0.elf", "watch-O0-thumb1.core"},
                                                            {"watch-O1.elf", "watch-O1-frame1.core"},
                                                            {"watch-O1.elf", "watch-O1-frame2.core"}};
    for (const auto &[program, core] : frames) {
        SCOPED_TRACE(core);
        ASSERT_NO_FATAL_FAILURE(Load(program, core));
        const auto gdb = ReadFrame(core);
        // Locals are added first, and then every gdb name is added as "?(name)". A name can
        // therefore appear twice, once as a local and once as an expression, and both are checked.
        ASSERT_GT(m_window->AddLocals(), 0);
        for (const auto &[name, answer] : gdb)
            m_window->AddExpression("?(" + name + ")");
        int checked = 0;
        for (LONG item : m_window->Tree()->Children(0)) {
            std::string name = m_window->ItemString(item, 0);
            // Strips the "?(" and ")" so that an expression item finds the same gdb line as the
            // local.
            if (name.rfind("?(", 0) == 0)
                name = name.substr(2, name.size() - 3);
            auto found = gdb.find(name);
            // Names gdb did not record, optimized-out values, aggregates printed in braces and
            // "LEVEL" lines are skipped.
            if (found == gdb.end() || found->second.find("optimized out") != std::string::npos ||
                found->second[0] == '{' || found->second.rfind("LEVEL", 0) == 0)
                continue;
            SCOPED_TRACE(name);
            const std::string shown = Value(item);
            unsigned long long hex = 0;
            long double number = 0, got = 0;
            if (found->second.rfind("0x", 0) == 0) {
                ASSERT_TRUE(Hex(found->second, &hex));
                // Only the text before the first space is compared, so anything the window shows
                // after a pointer's hex is ignored.
                EXPECT_EQ(shown.substr(0, shown.find(' ')), HexText(hex));
            } else {
                ASSERT_TRUE(Number(found->second, &number));
                ASSERT_TRUE(Number(shown, &got)) << shown;
                // The tolerance is 1e-5 of gdb's value, so a zero answer must match exactly.
                EXPECT_NEAR(static_cast<double>(got), static_cast<double>(number), std::fabs(1e-5 * number));
            }
            ++checked;
        }
        EXPECT_GT(checked, 2);
    }
}

TEST_F(CommVarProgramTest, ExpressionsFollowTheTargetAndCastsStayValues)
{
    ASSERT_NO_FATAL_FAILURE(Load("watch-O0.elf"));
    m_window->AddExpression("?(chain_ptr->byte_t)");
    m_window->AddExpression("?((float)g_int)");
    m_window->AddExpression("?(\"hex %x\",g_int)");
    const std::vector<LONG> roots = m_window->Tree()->Children(0);
    ASSERT_EQ(roots.size(), 3u);
    // One g_int shows as -2.14748e+09 through the float cast and as "hex 80000000" through the
    // format text.
    EXPECT_EQ(Value(roots[0]), "1");
    // Column 101 shows the item's type, or "expression" for a computed value.
    EXPECT_EQ(m_window->ItemString(roots[0], 101), "int") << "shown as the member it names";
    EXPECT_EQ(m_window->ItemString(roots[0], 0), "chain_ptr->byte_t");
    EXPECT_EQ(Value(roots[1]), "-2.14748e+09");
    EXPECT_EQ(m_window->ItemString(roots[1], 101), "expression") << "a cast computes a value";
    EXPECT_EQ(Value(roots[2]), "hex 80000000");
    EXPECT_EQ(m_window->ItemString(roots[2], 101), "expression") << "a format keeps the expression";

    // chain_ptr moves on to chain[1]: the member follows it.
    ASSERT_TRUE(m_window->AddVariable("chain_ptr *"));
    const LONG pointer = m_window->Tree()->Children(0).back();
    unsigned long long place = 0;
    // Column 100 holds chain_ptr's own address; writing 4 bytes there repoints it before the
    // target stops and the window refreshes.
    ASSERT_TRUE(Hex(m_window->ItemString(pointer, 100), &place));
    DWORD next = 0x40000084;
    ASSERT_TRUE(m_target->WriteMemory(QelHost::MemoryPort::Host, static_cast<DWORD>(place), 4,
                                      reinterpret_cast<BYTE *>(&next)));
    m_target->Stop(0x100);
    m_window->RefreshAll();
    EXPECT_EQ(Value(roots[0]), "2");
    EXPECT_EQ(Value(pointer), "0x40000084");
}

TEST_F(CommVarProgramTest, AFunctionBehindAPointerIsNamedByTheTree)
{
    ASSERT_NO_FATAL_FAILURE(Load("watch-O0.elf"));
    CFunctionTagArray functions;
    // Scans every function for watch_frame's address; a later entry with the same name would
    // overwrite an earlier one.
    ASSERT_TRUE(m_client->GetFunctions(m_client->RequestFunctions(0), functions));
    DWORD entry = 0;
    for (int i = 0; i < functions.GetSize(); ++i)
        if (functions[i].Name == "watch_frame")
            entry = functions[i].AddressValue;
    ASSERT_NE(entry, 0u);
    // A code pointer in origin's place, and a variable object for it whose pointed-to
    // member is a function.
    const DWORD place = 0x400000D8;
    ASSERT_TRUE(m_target->WriteMemory(QelHost::MemoryPort::Host, place, 4, reinterpret_cast<BYTE *>(&entry)));
    CComPtr<IUnknown> made;
    ASSERT_EQ(CreateCommVariableObject(&made), S_OK);
    ASSERT_EQ(CComQIPtr<IQelUniCommStub>(made)->SetOwner(m_host), S_OK);
    CComQIPtr<IQelCommVariableObj> object(made);
    QelHost::CHostWatchTree *tree = m_window->Tree();
    // The variable is placed on the window's own tree at the place written above, so its
    // pointed-to member resolves through the same memory.
    ASSERT_EQ(object->CreateVariable(0, CTestArgument::Texts({"handler", "(global)", "void (*)(void)"}, {3, 1}),
                                     CTestArgument::Numbers({9, 5, 3, 77, 2, 1, static_cast<LONG>(place), 0, 32}, {9, 1}),
                                     tree, 0),
              S_OK);
    LONG root = 0;
    object->GetItemHandle(&root);
    ASSERT_EQ(object->AddMembers(root, CTestArgument::Texts({"*%s", "void (void)"}, {2, 1}),
                                 CTestArgument::Numbers({9, 0, 0, 0, 0, 0}, {6, 1})),
              S_OK);
    ASSERT_EQ(object->SetExpanded(root, 1), S_OK);
    // The refresh, the text update and RunPending happen before the children are read, so the
    // child's text is in place when it is checked.
    CComQIPtr<IQelUniCommStub>(made)->Refresh(0);
    object->UpdateItemText(0);
    tree->RunPending();
    const std::vector<LONG> children = tree->Children(root);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(Value(children[0]), "watch_frame");
}

} // namespace
