// What the engine holds for a program answers as the stored queries that it stands for,
// and goes when what it was read from changes: on testdata/elf/shadow.elf, whose globals
// are hidden by parameters, locals, a block static and a module static, whose `shared` is
// defined by both units, whose names differ in case only, and whose code overlay puts
// functions and blocks of both units at the same addresses.
#include "testing/querytesting.h"

#include <nameencoding.h>
#include <qeldbexception.h>
#include <stringtext.h>
#include <symdbstrings.h>

#include <set>

namespace {

using querytest::Param;
using querytest::QueryTest;

typedef std::vector<VariableTag> Variables;

// Places of shadow.elf: the start-up code, step with its inner block, main, report, the
// overlay, and addresses where nothing is.
const DWORD kAddresses[] = {0, 0x20, 0x64, 0x70, 0x80, 0xa0, 0xe8, 0x100, 0x154, 0x170, 0x2000,
                            0x2004, 0x2040, 0x3000, 0x40000004};
const char *const kNames[] = {"*", "level", "Level", "LEVEL", "shared", "counter", "alpha", "Alpha_2",
                              "_under",  "ZETA", "zeta", "level2", "nosuch", ""};
const LONG kModulShadow = 2;

CString Encoded(const char *name)
{
    CString encoded;
    EncodeNameString(name, encoded);
    return encoded;
}

std::vector<LONG> Indexes(const Variables &variables, LONG onlyKind = 0)
{
    std::vector<LONG> indexes;
    for (const VariableTag &v : variables) {
        if (onlyKind == 0 || v.SymbolID == onlyKind)
            indexes.push_back(v.SymbolIndex);
    }
    return indexes;
}

std::vector<std::string> Functions(const std::vector<FunctionTag> &functions)
{
    std::vector<std::string> found;
    for (const FunctionTag &f : functions)
        found.push_back(std::string(f.Name) + "@" + std::to_string(f.AddressValue) + "+" + std::to_string(f.Length));
    return found;
}

class HeldAnswers : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        // Modules are read here by the queries alone.
        m_engine->SetHandler(RequestCodeIdle, nullptr);
    }

    // The stored query `nameId` run on the program's database as the engine left it.
    template <class Recordset>
    void RunStored(UINT nameId, std::initializer_list<std::pair<const char *, Param>> parameters, Recordset &rows)
    {
        m_query = std::make_unique<CQelQueryDef>(Database());
        m_query->Open(LoadStringText(nameId));
        for (const auto &parameter : parameters)
            m_query->SetParameter(parameter.first, parameter.second.value);
        rows.OpenQueryDef(*m_query);
    }
    std::vector<LONG> StoredSymbols(UINT nameId, std::initializer_list<std::pair<const char *, Param>> parameters)
    {
        CDBSymbolInfo rows(Database());
        RunStored(nameId, parameters, rows);
        std::vector<LONG> indexes;
        for (; !rows.IsEOF(); rows.MoveNext())
            indexes.push_back(rows.m_SymbolIndex);
        return indexes;
    }
    std::vector<std::string> StoredFunctions(DWORD address)
    {
        CDBFunctions rows(Database());
        RunStored(IDS_Q_FUNCTIONBYADDRESS, {{"_AddressMode", 1}, {"_AddressValue", address}}, rows);
        std::vector<FunctionTag> functions;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            functions.emplace_back();
            FromRecord(functions.back(), rows);
        }
        return Functions(functions);
    }
    // Every global, hidden or not, and every function, as the stored queries give them
    // at each place.
    void ExpectAnswersOfTheStoredQueries()
    {
        for (DWORD address : kAddresses) {
            EXPECT_EQ(Functions(Query<FunctionTag>(202, {1, address})), StoredFunctions(address)) << address;
            for (const char *name : kNames) {
                const CString pattern = std::string(name) == "*" ? CString("*") : Encoded(name);
                const std::string at = std::to_string(address) + " " + name;
                const Variables inScope = Query<VariableTag>(409, {1, address, pattern});
                const Variables globals = Query<VariableTag>(402, {1, address, pattern});
                const std::vector<LONG> stored = StoredSymbols(
                    IDS_Q_GLOBAL_C_DATABYSCOPE, {{"_AddressMode", 1}, {"_AddressValue", address}, {"_Name", pattern}});
                EXPECT_EQ(Indexes(globals), stored) << at;
                EXPECT_EQ(Indexes(inScope, 5), stored) << at;
                for (const VariableTag &global : globals)
                    EXPECT_EQ(global.ScopeText, "(global)") << at;
            }
        }
        for (const char *name : kNames) {
            const CString pattern = Encoded(name);
            EXPECT_EQ(Indexes(Query<VariableTag>(401, {pattern, "*"})),
                      StoredSymbols(IDS_Q_GLOBAL_C_DATABYNAME, {{"_Name", pattern}, {"_Path", "*"}}))
                << name;
        }
    }

    std::unique_ptr<CQelQueryDef> m_query;
};

TEST_F(HeldAnswers, GlobalsAndFunctionsAnswerAsTheirStoredQueriesBeforeAndAfterTheModulesAreRead)
{
    ASSERT_EQ(Load("elf/shadow.elf"), 0);
    // The first round reads the modules as it goes; the second finds them read.
    ExpectAnswersOfTheStoredQueries();
    ExpectAnswersOfTheStoredQueries();

    // The cases that the program makes: both definitions of the common `shared` in the
    // order of their units, a global hidden in step by its parameter and its local, by
    // the module static `counter` in shadow.c's code, and by the locals of both units
    // in the overlay.
    const std::vector<LONG> shared = Indexes(Query<VariableTag>(401, {Encoded("shared"), "*"}));
    EXPECT_EQ(shared.size(), 2u);
    EXPECT_TRUE(Indexes(Query<VariableTag>(402, {1, 0x70, Encoded("level")})).empty());
    EXPECT_EQ(Indexes(Query<VariableTag>(402, {1, 0x160, Encoded("level")})).size(), 1u);
    EXPECT_TRUE(Indexes(Query<VariableTag>(402, {1, 0xf0, Encoded("counter")})).empty());
    EXPECT_EQ(Indexes(Query<VariableTag>(402, {1, 0x160, Encoded("counter")})).size(), 0u); // report's parameter
    EXPECT_TRUE(Indexes(Query<VariableTag>(402, {1, 0x2004, Encoded("alpha")})).empty());
    EXPECT_EQ(Functions(Query<FunctionTag>(202, {1, 0x2004})),
              (std::vector<std::string>{"overlay_one@8192+72", "overlay_two@8192+48"}));

    // A reader whose block numbers are not told apart by module: a local of shadow.c in
    // the number of shadow2.c's overlay block hides its global in the overlay too, since
    // the stored query hides the locals of every block number there in every module of
    // those blocks.
    Execute("UPDATE Symbols SET Name = 'ZETA', NameString = 'ZETA', ScopeIndex = (SELECT ScopeIndex FROM Symbols "
            "WHERE SymbolID = 8 AND ModulIndex = 3 AND Data_3 = 8192) WHERE SymbolID = 2 AND ModulIndex = 2 AND "
            "Name = 'shared'");
    for (const char *name : {"*", "ZETA"}) {
        const CString pattern = std::string(name) == "*" ? CString("*") : Encoded(name);
        const std::vector<LONG> stored = StoredSymbols(
            IDS_Q_GLOBAL_C_DATABYSCOPE, {{"_AddressMode", 1}, {"_AddressValue", 0x2004}, {"_Name", pattern}});
        EXPECT_EQ(Indexes(Query<VariableTag>(402, {1, 0x2004, pattern})), stored) << name;
        EXPECT_EQ(Indexes(Query<VariableTag>(409, {1, 0x2004, pattern}), 5), stored) << name;
    }
    EXPECT_TRUE(Query<VariableTag>(402, {1, 0x2004, "ZETA"}).empty());
}

TEST_F(HeldAnswers, AnotherProgramsLoadReplacesWhatWasHeldOfTheFirst)
{
    ASSERT_EQ(Load("elf/shadow.elf"), 0);
    const Variables shadowGlobals = Query<VariableTag>(401, {Encoded("level"), "*"});
    ASSERT_EQ(shadowGlobals.size(), 1u);
    ASSERT_EQ(Functions(Query<FunctionTag>(202, {1, 0x70})), (std::vector<std::string>{"step@100+132"}));
    const std::vector<RegisterMapTag> shadowRegisters = Query<RegisterMapTag>(800);
    const size_t shadowTypes = Query<MemberTag>(500, {"int"}).size();

    ASSERT_EQ(Load("firmware/handwritten-O0.elf"), 0);
    EXPECT_TRUE(Query<MemberTag>(500, {"int"}).empty()) << "no module of the new program is read yet";
    EXPECT_TRUE(Query<VariableTag>(401, {Encoded("level"), "*"}).empty());
    EXPECT_EQ(Functions(Query<FunctionTag>(202, {1, 0x70})), StoredFunctions(0x70));
    EXPECT_EQ(Indexes(Query<VariableTag>(409, {1, 0x80118, "*"}), 5),
              StoredSymbols(IDS_Q_GLOBAL_C_DATABYSCOPE, {{"_AddressMode", 1}, {"_AddressValue", 0x80118}, {"_Name", "*"}}));
    CDBRegisterMap rows(Database());
    rows.Open();
    LONG stored = 0;
    for (; !rows.IsEOF(); rows.MoveNext())
        ++stored;
    EXPECT_EQ(static_cast<LONG>(Query<RegisterMapTag>(800).size()), stored);
    EXPECT_GT(shadowTypes, 0u);
    EXPECT_FALSE(shadowRegisters.empty());
}

TEST_F(HeldAnswers, AModuleReadShowsInTheTypesAskedBefore)
{
    // The members of control.c's sensor_config in the hand-written firmware, asked before
    // and after its module is read.
    ASSERT_EQ(Load("firmware/handwritten-O0.elf"), 0);
    const LONG kSensorConfig = 524516;
    EXPECT_TRUE(Query<MemberTag>(501, {kSensorConfig}).empty()) << "types come with their module";
    Query<SourceLineTag>(302, {1, 0x803f4}); // control_step: reads control.c
    EXPECT_EQ(Query<MemberTag>(501, {kSensorConfig}).size(), 3u);


    // The types of a name in shadow.elf, one more with each unit read.
    ASSERT_EQ(Load("elf/shadow.elf"), 0);
    EXPECT_TRUE(Query<MemberTag>(500, {"int"}).empty()) << "types come with their module";
    Query<SourceLineTag>(302, {1, 0x64}); // reads shadow.c
    const std::vector<MemberTag> afterOne = Query<MemberTag>(500, {"int"});
    ASSERT_EQ(afterOne.size(), 1u);
    EXPECT_EQ(afterOne[0].TypeText, "int");
    Query<SourceLineTag>(302, {1, 0x154}); // reads shadow2.c
    EXPECT_EQ(Query<MemberTag>(500, {"int"}).size(), 2u);
}

// A request that reads a module, finds it read, describes its types and then fails is
// rolled back with its module read: the next requests read the module again rather than
// take it as read or answer from what the failed request found.
TEST_F(HeldAnswers, ARolledBackRequestTakesWhatItFoundOfItsModuleReadsWithIt)
{
    const int kFailing = 150, kOuter = 151;
    m_engine->SetHandler(kFailing, [this](CSymbolRequest &) {
        EXPECT_FALSE(m_engine->EnsureModulByIndex(kModulShadow)) << "read now";
        EXPECT_TRUE(m_engine->EnsureModulByIndex(kModulShadow)) << "found read";
        m_engine->EnsureModulAt(Param(1).value, Param(0x70).value); // found read too
        CSymbolRequest types(RequesterSynchronous);
        types.m_nCode = 500;
        CComVariant("int").Detach(&types.Param1);
        m_engine->OnType(types);
        ThrowQeldbException(3026, "DAO.Database", "Not enough space on disk.");
    });
    // The same inside a request that goes on and succeeds: what the inner one found goes
    // with its own rollback, not with the outer one's end.
    m_engine->SetHandler(kOuter, [this](CSymbolRequest &) {
        CSymbolRequest inner(RequesterSynchronous);
        inner.m_nCode = kFailing;
        EXPECT_NE(m_engine->Submit(inner), 0);
    });
    // Each look on a program loaded anew, since the first read of the module again ends
    // what the looks can tell.
    for (int code : {kFailing, kOuter}) {
        const std::string after = code == kFailing ? "a failed request" : "a failed request inside another";
        ASSERT_EQ(Load("elf/shadow.elf"), 0);
        EXPECT_EQ(FetchStatus(Submit(code, RequesterSynchronous)), code == kFailing ? StatusDatabaseError : StatusSuccess);
        EXPECT_TRUE(Query<MemberTag>(500, {"int"}).empty()) << after;
        EXPECT_EQ(Query<VariableTag>(405, {1, 0x70, "*"}).size(), 2u) << after << ": step's parameter and local";

        ASSERT_EQ(Load("elf/shadow.elf"), 0);
        FetchStatus(Submit(code, RequesterSynchronous));
        const Variables level = Query<VariableTag>(401, {Encoded("level"), "*"});
        ASSERT_EQ(level.size(), 1u) << after;
        EXPECT_EQ(level[0].TypeText, "int") << after << ": the module is read again for the type";
    }
}

// A request that reaches the database first by reading a module (as the idle pass does)
// has the read in its transaction all the same.
TEST_F(HeldAnswers, AModuleReadOfAFailedRequestIsRolledBackWithIt)
{
    const int kReadThenFail = 152, kProbe = 153;
    m_engine->SetHandler(kReadThenFail, [this](CSymbolRequest &) {
        m_engine->ReadModulOrTrace(kModulShadow);
        ThrowQeldbException(3026, "DAO.Database", "Not enough space on disk.");
    });
    m_engine->SetHandler(kProbe, [this](CSymbolRequest &request) {
        request.m_nResult = m_engine->EnsureModulByIndex(kModulShadow);
    });
    ASSERT_EQ(Load("elf/shadow.elf"), 0);
    EXPECT_EQ(FetchStatus(Submit(kReadThenFail, RequesterSynchronous)), StatusDatabaseError);
    const int probe = Submit(kProbe, RequesterSynchronous);
    CSymbolRequest *found = m_engine->FindRequest(probe);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_nResult, 0) << "the module was found read";
    m_engine->DeleteRequest(probe);
}

} // namespace
