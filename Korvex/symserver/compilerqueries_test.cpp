// The queries on programs as real compilers build them (testdata/compilers), against
// readelf and gdb: the codec at -Os and -O0, whose line tables have several rows at one
// address, rows of an included .c file and of a header between those of the unit's own
// file, labels of one name in many functions and inlined copies, and a static table
// inside an inline function; a unit of more than 256 KiB of .debug_info; units of DWARF
// versions that the reader does not read, and compressed debugging sections.
#include "testing/querytesting.h"

#include <testing/firmwareoracle.h>
#include <nameencoding.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace firmwareoracle;
using querytest::QueryTest;
namespace fs = std::filesystem;

std::string CompilersPath(const std::string &program, const std::string &suffix)
{
    return std::string(kQelSourceDir) + "/testdata/compilers/" + program + suffix;
}

std::string Hex(unsigned value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string Encoded(const char *name)
{
    CString encoded;
    EncodeNameString(name, encoded);
    return static_cast<LPCSTR>(encoded);
}

std::string FirstOf(const std::vector<std::string> &mismatches)
{
    std::string text;
    for (size_t i = 0; i < mismatches.size() && i < 20; ++i)
        text += "\n  " + mismatches[i];
    if (mismatches.size() > 20)
        text += "\n  (" + std::to_string(mismatches.size()) + " in all)";
    return text;
}

// The statement rows of a program's line tables: file, line and address.
struct Statement {
    std::string file;
    long line;
    unsigned address;
};

std::vector<Statement> Statements(const std::string &program)
{
    std::vector<Statement> statements;
    for (const LineTable &table : ReadDecodedLines(CompilersPath(program, ".readelf-decodedline.txt")))
        for (const LineRow &row : table.rows)
            if (row.statement && row.line >= 0)
                statements.push_back({row.file, row.line, row.address});
    return statements;
}

class CompilerQueries : public QueryTest {
protected:
    bool LoadCompiled(const std::string &program)
    {
        return Load("compilers/" + program + ".elf") == StatusSuccess;
    }
    // The files with lines: their paths by short name (code 100).
    std::map<std::string, std::string> Files()
    {
        std::map<std::string, std::string> paths;
        for (const SourceFileTag &file : Query<SourceFileTag>(100))
            paths[static_cast<LPCSTR>(file.Name)] = static_cast<LPCSTR>(file.EntryInFile);
        return paths;
    }
    LocationTag Location(unsigned address)
    {
        CSymbolRequest request(RequesterSynchronous);
        request.m_nCode = 4000;
        request.Param1.vt = request.Param2.vt = VT_I4;
        request.Param1.lVal = 1;
        request.Param2.lVal = static_cast<LONG>(address);
        std::unique_ptr<CSymbolRequest> done(m_engine->TakeRequest(m_engine->Submit(request), 4000));
        EXPECT_TRUE(done && done->m_nStatus == StatusSuccess && done->m_pLocation != nullptr);
        return done && done->m_pLocation ? *done->m_pLocation : LocationTag();
    }
    // The variables visible at the address, by name: their addresses.
    std::map<std::string, unsigned> Visible(int code, unsigned address)
    {
        std::map<std::string, unsigned> found;
        for (const VariableTag &variable : Query<VariableTag>(code, {1, address, "*"}))
            found[static_cast<LPCSTR>(variable.Name)] = variable.AddressValue;
        return found;
    }
};

// gdb's line at each address it was asked about.
std::map<unsigned, GdbLineRange> GdbLines(const GdbAnswers &answers)
{
    std::map<unsigned, GdbLineRange> lines;
    for (const auto &answer : answers) {
        GdbLineRange range;
        if (answer.first.rfind("info line *", 0) == 0 && !answer.second.empty() &&
            ParseGdbLine(answer.second[0], &range))
            lines[static_cast<unsigned>(Number(answer.first.substr(11)))] = range;
    }
    return lines;
}

std::string FileOf(const CString &path)
{
    const std::string text = static_cast<LPCSTR>(path);
    return text.substr(text.find_last_of("/\\") + 1);
}

// Every line that has a statement row is found by its file's lines (301), also where
// another line at the address names the code, and so is every place where gdb sets a
// breakpoint on a line. At every statement's address the line and its range are gdb's
// (302), the location names gdb's line (4000), and the breakpoint descriptor of the
// address leads back to it (703, then 704).
TEST_F(CompilerQueries, OptimisedCodeHasTheLinesAndBreakpointsGdbGives)
{
    for (const std::string program : {"codec-Os", "codec-O0"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(LoadCompiled(program));
        const std::vector<Statement> statements = Statements(program);
        const GdbAnswers gdb = ReadGdbAnswers(CompilersPath(program, ".gdb.txt"));
        const std::map<unsigned, GdbLineRange> gdbLines = GdbLines(gdb);
        ASSERT_GT(statements.size(), 100u);

        std::map<std::string, std::set<std::pair<long, unsigned>>> found; // file: line and address
        for (const auto &file : Files())
            for (const SourceLineTag &line : Query<SourceLineTag>(301, {file.second.c_str()}))
                found[file.first].insert({line.SourceLine, line.AddressValue});
        std::vector<std::string> mismatches;
        for (const Statement &statement : statements)
            if (found[statement.file].count({statement.line, statement.address}) == 0)
                mismatches.push_back("301 lacks " + statement.file + ":" + std::to_string(statement.line) + " at " +
                                     Hex(statement.address));
        // Each place of "info breakpoints" after "break FILE:LINE" that is on that line:
        // "2       breakpoint     keep y   0x00080000 in trace_word at codec.c:8", or a
        // line "2.1 ..." of each place of several.
        const std::regex placed("(0x[0-9a-f]+) in \\S+ at (\\S+):(\\d+)$");
        std::string asked;
        size_t breaks = 0;
        for (const auto &answer : ReadGdbAnswers(CompilersPath(program, ".gdb-break.txt"))) {
            if (answer.first.rfind("break ", 0) == 0)
                asked = answer.first.substr(6);
            if (answer.first != "info breakpoints")
                continue;
            for (const std::string &line : answer.second) {
                std::smatch m;
                if (!std::regex_search(line, m, placed) || asked != m[2].str() + ":" + m[3].str())
                    continue;
                ++breaks;
                if (found[m[2].str()].count({std::stol(m[3].str()), static_cast<unsigned>(Number(m[1].str()))}) == 0)
                    mismatches.push_back("301 lacks gdb's break " + asked + " at " + m[1].str());
            }
        }
        EXPECT_GT(breaks, 50u);
        EXPECT_EQ(FirstOf(mismatches), "");

        mismatches.clear();
        std::set<unsigned> addresses;
        for (const Statement &statement : statements)
            addresses.insert(statement.address);
        for (unsigned address : addresses) {
            auto named = gdbLines.find(address);
            ASSERT_NE(named, gdbLines.end()) << Hex(address);
            const GdbLineRange &want = named->second;
            const std::string gdbLine = want.file + ":" + std::to_string(want.line) + " " + Hex(want.start) + "-" +
                                        Hex(want.end);
            std::string got = "none";
            for (const SourceLineTag &range : Query<SourceLineTag>(302, {1, address}))
                if (address - range.AddressValue < range.Length)
                    got = ":" + std::to_string(range.SourceLine) + " " + Hex(range.AddressValue) + "-" +
                          Hex(range.AddressValue + range.Length);
            const std::vector<SourceFileTag> file = Query<SourceFileTag>(102, {1, address});
            std::string fileName;
            for (const SourceFileTag &row : file)
                if (fileName.empty() && static_cast<LONG>(row.Length) > 0)
                    fileName = static_cast<LPCSTR>(row.Name);
            if (fileName + got != gdbLine)
                mismatches.push_back("302 at " + Hex(address) + ": " + fileName + got + ", gdb " + gdbLine);
            const LocationTag location = Location(address);
            if (FileOf(location.EntryInFile) != want.file || location.SourceLine != want.line)
                mismatches.push_back("4000 at " + Hex(address) + ": " + FileOf(location.EntryInFile) + ":" +
                                     std::to_string(location.SourceLine) + ", gdb " + gdbLine);

            const std::vector<LabelTag> described = Query<LabelTag>(703, {1, address});
            const std::string descriptor = described.empty() ? "" : static_cast<LPCSTR>(described[0].Name);
            const std::vector<LabelTag> back = Query<LabelTag>(704, {7LL, descriptor.c_str()});
            const bool leadsBack = std::any_of(back.begin(), back.end(), [&](const LabelTag &entry) {
                return entry.AddressMode == 1 && entry.AddressValue == address;
            });
            if (!leadsBack)
                mismatches.push_back("703 at " + Hex(address) + ": " + descriptor + ", 704 gives " +
                                     std::to_string(back.size()) + " entries, not the address");
        }
        EXPECT_EQ(FirstOf(mismatches), "");
    }
}

// A label whose name the module holds more than once (each function's `_output_error`,
// and each inlined copy's) names no place: the descriptor of its address is the line's.
TEST_F(CompilerQueries, ALabelOfANameThatStandsTwiceIsNoBreakpointDescriptor)
{
    ASSERT_TRUE(LoadCompiled("codec-Os"));
    // A module's labels are written when it is read.
    for (const auto &file : Files())
        Query<SourceLineTag>(301, {file.second.c_str()});
    const std::vector<LabelTag> labels = Query<LabelTag>(700, {Encoded("_output_error").c_str()});
    std::set<unsigned> addresses;
    for (const LabelTag &label : labels)
        addresses.insert(label.AddressValue);
    ASSERT_GE(addresses.size(), 8u);
    for (unsigned address : addresses) {
        const std::vector<LabelTag> described = Query<LabelTag>(703, {1, address});
        ASSERT_EQ(described.size(), 1u);
        const std::string descriptor = static_cast<LPCSTR>(described[0].Name);
        EXPECT_NE(descriptor.find(" {"), std::string::npos) << Hex(address) << ": " << descriptor;
    }
}

// gdb lists a function's static table at every address of each inlined copy of the
// function (`hex_digit`'s `digits`); so do the variables in scope there.
TEST_F(CompilerQueries, AStaticOfAnInlineFunctionIsInScopeInEachCopy)
{
    const std::regex stored("^Symbol (\\w+) is in static storage at address (0x[0-9a-f]+)");
    for (const std::string program : {"codec-O0", "codec-Os"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(LoadCompiled(program));
        std::vector<std::string> mismatches;
        size_t asked = 0;
        for (const auto &answer : ReadGdbAnswers(CompilersPath(program, ".gdb.txt"))) {
            if (answer.first.rfind("info scope *", 0) != 0)
                continue;
            const unsigned address = static_cast<unsigned>(Number(answer.first.substr(12)));
            for (const std::string &line : answer.second) {
                std::smatch m;
                if (!std::regex_search(line, m, stored))
                    continue;
                ++asked;
                const unsigned at = static_cast<unsigned>(Number(m[2].str()));
                for (int code : {405, 409}) {
                    const std::map<std::string, unsigned> visible = Visible(code, address);
                    auto found = visible.find(m[1].str());
                    if (found == visible.end() || found->second != at)
                        mismatches.push_back(std::to_string(code) + " at " + Hex(address) + " lacks " + m[1].str());
                }
            }
        }
        EXPECT_GT(asked, 0u);
        EXPECT_EQ(FirstOf(mismatches), "");
    }
}

// One unit of 0x46803 bytes: its functions, globals and lines are found, and what the
// globals pass and the module pass write of it fits together (the statics that gdb
// lists in a function's scope are seen in its block, its parameters and locals are
// there, its structures have their members), named alike from load to load.
TEST_F(CompilerQueries, AUnitOfMoreThan256KiBIsReadWhole)
{
    ASSERT_TRUE(LoadCompiled("big-unit"));
    std::map<std::string, unsigned> functions, globals;
    for (const FunctionTag &function : Query<FunctionTag>(200))
        functions[static_cast<LPCSTR>(function.Name)] = function.AddressValue;
    for (const VariableTag &global : Query<VariableTag>(401, {"*", "*"}))
        globals[static_cast<LPCSTR>(global.Name)] = global.AddressValue;
    std::vector<std::string> mismatches;
    size_t functionCount = 0, globalCount = 0;
    // The functions of the unit and main.c (libgcc's have no debugging information).
    const std::regex described("^(f\\d+_\\d+|module\\d+_entry|main)$");
    for (const ElfSymbol &symbol : ReadSymbolDump(CompilersPath("big-unit", ".readelf-s.txt"))) {
        if (symbol.type == "FUNC" && std::regex_match(symbol.name, described)) {
            ++functionCount;
            if (functions.count(symbol.name) == 0 || functions[symbol.name] != symbol.value)
                mismatches.push_back("function " + symbol.name);
        } else if (symbol.type == "OBJECT" && symbol.bind == "GLOBAL") {
            ++globalCount;
            if (globals.count(symbol.name) == 0 || globals[symbol.name] != symbol.value)
                mismatches.push_back("global " + symbol.name);
        }
    }
    EXPECT_GT(functionCount, 1000u);
    EXPECT_GT(globalCount, 500u);
    const std::map<std::string, std::string> files = Files();
    ASSERT_EQ(files.count("big.c"), 1u);
    std::set<std::pair<long, unsigned>> lines;
    for (const SourceLineTag &line : Query<SourceLineTag>(301, {files.at("big.c").c_str()}))
        lines.insert({line.SourceLine, line.AddressValue});
    const std::vector<Statement> statements = Statements("big-unit");
    EXPECT_GT(statements.size(), 1000u);
    for (const Statement &statement : statements)
        if (statement.file == "big.c" && lines.count({statement.line, statement.address}) == 0)
            mismatches.push_back("line " + std::to_string(statement.line) + " at " + Hex(statement.address));
    EXPECT_EQ(FirstOf(mismatches), "");

    // gdb's `info scope F`, `info line F` and `ptype /o struct T`, asked of some functions.
    mismatches.clear();
    const std::regex symbol("^Symbol (\\w+) is ");
    const std::regex storage("is in static storage at address (0x[0-9a-f]+)");
    // "/*      8      |       4 */    long f1;", a bit-field "/*     72: 0   |       4 */
    // unsigned int bf5 : 4;" (whose place the member's row gives in bits).
    const std::regex member("^/\\*\\s+(\\d+)(:\\s*\\d+)?\\s+\\|\\s+\\d+ \\*/\\s+.*?[ *](\\w+)(\\[\\d+\\])*( : \\d+)?;$");
    std::map<std::string, LONG> typeIndexes;
    size_t scopes = 0, structures = 0;
    for (const auto &answer : ReadGdbAnswers(CompilersPath("big-unit", ".gdb.txt"))) {
        const std::string &command = answer.first;
        if (command.rfind("info scope ", 0) == 0) {
            const std::string name = command.substr(11);
            const std::map<std::string, unsigned> visible = Visible(409, functions[name]);
            ++scopes;
            for (const std::string &line : answer.second) {
                std::smatch m, at;
                if (!std::regex_search(line, m, symbol))
                    continue;
                auto found = visible.find(m[1].str());
                const bool placed = !std::regex_search(line, at, storage) ||
                                    (found != visible.end() && found->second == Number(at[1].str()));
                if (found == visible.end() || !placed)
                    mismatches.push_back(command + ": " + line);
            }
        } else if (command.rfind("info line ", 0) == 0) {
            GdbLineRange want;
            ASSERT_TRUE(!answer.second.empty() && ParseGdbLine(answer.second[0], &want)) << command;
            bool same = false;
            for (const SourceLineTag &range : Query<SourceLineTag>(302, {1, want.start}))
                same = same || (range.SourceLine == want.line && range.AddressValue == want.start &&
                                range.Length == want.end - want.start);
            if (!same)
                mismatches.push_back(command + ": " + answer.second[0]);
        } else if (command.rfind("ptype /o struct ", 0) == 0 && !answer.second.empty() &&
                   answer.second[0].rfind("error", 0) != 0) {
            const std::string name = command.substr(16);
            const std::vector<MemberTag> type = Query<MemberTag>(500, {name.c_str()});
            ASSERT_FALSE(type.empty()) << name;
            typeIndexes[name] = type[0].TypeIndex;
            std::vector<std::string> want, got;
            std::set<std::string> bitFields;
            for (const std::string &line : answer.second) {
                std::smatch m;
                if (!std::regex_search(line, m, member))
                    continue;
                if (m[5].matched)
                    bitFields.insert(m[3].str());
                want.push_back(m[3].str() + (m[5].matched ? "" : "@" + m[1].str()));
            }
            for (const MemberTag &field : Query<MemberTag>(501, {type[0].TypeIndex}))
                got.push_back(std::string(field.Name) +
                              (bitFields.count(static_cast<LPCSTR>(field.Name)) ? "" : "@" + std::to_string(field.Offset / 8)));
            ++structures;
            if (want.empty() || got != want)
                mismatches.push_back(name + ": " + FirstOf(got) + "\n  gdb:" + FirstOf(want));
        }
    }
    EXPECT_GE(scopes, 50u);
    EXPECT_GE(structures, 10u);
    EXPECT_EQ(FirstOf(mismatches), "");

    // A second load builds the database anew and names every type as the first did.
    m_engine.reset();
    m_engine = std::make_unique<CControllerSymbolEngine>(m_owner);
    m_engine->SetIdleWait(INFINITE);
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    fs::create_directories(m_folder);
    ASSERT_TRUE(LoadCompiled("big-unit"));
    Query<SourceLineTag>(301, {files.at("big.c").c_str()});
    for (const auto &type : typeIndexes) {
        const std::vector<MemberTag> again = Query<MemberTag>(500, {type.first.c_str()});
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again[0].TypeIndex, type.second) << type.first;
    }
}

// The units that the reader leaves out are told once a load, as one warning of the
// diagnostics: units of DWARF 4 and 5, or every compressed debugging section. The units
// it reads are there.
TEST_F(CompilerQueries, ALoadWarnsOnceOfTheDebuggingInformationItLeavesOut)
{
    auto warnings = [&] {
        std::vector<std::string> texts;
        for (const QelHost::HostTraceLine &line : m_reports->TraceLines())
            if (line.kind == 1 && line.text.find("Debugging information left out: ") != std::string::npos)
                texts.push_back(line.text.substr(line.text.find("Debugging information left out: ")));
        return texts;
    };
    ASSERT_TRUE(LoadCompiled("codec-Os"));
    EXPECT_TRUE(warnings().empty()) << "every unit read";

    for (int load = 1; load <= 2; ++load) {
        ASSERT_TRUE(LoadCompiled("codec-versions"));
        EXPECT_EQ(warnings(), std::vector<std::string>(load, "Debugging information left out: 3 of 6 units of "
                                                              ".debug_info (1 of DWARF version 4, 2 of DWARF version "
                                                              "5).")) << "load " << load;
    }
    std::set<std::string> moduls;
    for (const SourceFileTag &file : Query<SourceFileTag>(100))
        moduls.insert(static_cast<LPCSTR>(file.Name));
    EXPECT_EQ(moduls.count("codec.c") + moduls.count("main.c") + moduls.count("stats.c"), 3u);
    EXPECT_EQ(moduls.count("frame.c"), 0u);

    ASSERT_TRUE(LoadCompiled("codec-versions-zlib"));
    const std::vector<std::string> all = warnings();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back(), "Debugging information left out: the compressed sections .debug_info, .debug_abbrev, "
                          ".debug_loc, .debug_aranges, .debug_line, .debug_str, .debug_frame, which are not read.");
    EXPECT_TRUE(Query<SourceFileTag>(100).empty());
    EXPECT_FALSE(Query<SectionTag>(0).empty()) << "the sections are read";
}

} // namespace
