// The bounds that the translation adds to the containment tests of the stored queries
// (so that an index seeks their rows), the equalities that it writes for "In" a
// subquery of one aggregate row, the IN lists that it writes for equalities joined by
// OR and the EXISTS that it writes for an IN of constants change no answer: on every
// firmware program, with every module read and rows added that hold Nulls or lie at
// the top of the address space, each stored query that gets one answers with the same
// rows, in the same order, as its text without them, at the edges of every function,
// block and section. The form of a query for patterns without wildcards answers as its
// LIKEs do, for the names that the program holds, in other case and in none, with
// same-named rows whose row order is not their scope's order and rows of no name.
#include "testing/queryoracletesting.h"
#include "queryrows.h"

#include <jetlike.h>
#include <jetnames.h>
#include <jetsql.h>
#include <qeldbexception.h>
#include <symdbstrings.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <regex>

namespace {

using namespace queryoracle;

// The two forms of a bound: " AND (A) > (E) - (SELECT MAX(...) ...)" and, for a
// parameter E, " AND (A) > MIN((E) - K, COALESCE(M - 1, (E) - K))"; A and E hold no
// parentheses.
const char kBoundMarker[] = ") - (SELECT MAX(\"qel.bound\".";
const char kIntervalMarker[] = ") > MIN((";

// The index of the parenthesis that closes the one at `open`.
size_t Closing(const std::string &sql, size_t open)
{
    size_t end = open;
    for (int depth = 0; end < sql.size(); ++end) {
        depth += sql[end] == '(' ? 1 : sql[end] == ')' ? -1 : 0;
        if (depth == 0)
            break;
    }
    return end;
}

// The statement with each bound cut out.
std::string WithoutBounds(std::string sql)
{
    for (size_t at; (at = sql.find(kBoundMarker)) != std::string::npos;) {
        const size_t begin = sql.rfind(" AND (", at);
        sql.erase(begin, Closing(sql, at + 4) + 1 - begin); // from the '(' of "(SELECT"
    }
    for (size_t at; (at = sql.find(kIntervalMarker)) != std::string::npos;) {
        const size_t begin = sql.rfind(" AND (", at);
        sql.erase(begin, Closing(sql, at + 7) + 1 - begin); // from the '(' of "MIN("
    }
    return sql;
}

// The statement with each "= (SELECT MAX(" written back as the stored text's "In"; no
// stored text compares with "=" to such a subquery itself.
std::string WithoutSingleRowEqualities(const std::string &sql)
{
    static const std::regex equality("=(\\s*)\\(SELECT (MIN|MAX|COUNT|SUM|AVG)\\(");
    return std::regex_replace(sql, equality, "IN$1(SELECT $2(");
}

// The statement with each "EXISTS (SELECT 1 FROM (S) AS "qel.in" WHERE "qel.in"."C" = X)"
// that the translation wrote for an IN of constants written back as "X IN (S)".
std::string WithoutConstantIns(std::string sql)
{
    const std::string head = "EXISTS (SELECT 1 FROM (", alias = " AS \"qel.in\" WHERE \"qel.in\".";
    for (size_t at; (at = sql.find(head)) != std::string::npos;) {
        const size_t list = at + head.size() - 1, listEnd = Closing(sql, list);
        const size_t compared = sql.find("\" = ", listEnd + 1 + alias.size() + 1) + 4;
        const size_t end = Closing(sql, at + 7);
        sql = sql.substr(0, at) + sql.substr(compared, end - compared) + " IN " + sql.substr(list, listEnd + 1 - list) +
              sql.substr(end + 1);
    }
    return sql;
}

// The statement with each "(C IN (1, 2))" that the translation wrote (its lists have a
// blank after each comma, the stored texts' none) written back as "(C = 1 OR C = 2)".
std::string WithoutInLists(const std::string &sql)
{
    static const std::regex list("\\(([^()\\s]+) IN \\((\\d+(?:, \\d+)+)\\)\\)");
    std::string out;
    auto begin = std::sregex_iterator(sql.begin(), sql.end(), list);
    size_t done = 0;
    for (auto match = begin; match != std::sregex_iterator(); ++match) {
        out += sql.substr(done, match->position() - done);
        std::string numbers = (*match)[2], text = "(";
        for (size_t at = 0, comma; at != std::string::npos; at = comma == std::string::npos ? comma : comma + 2) {
            comma = numbers.find(", ", at);
            text += (at ? " OR " : "") + (*match)[1].str() + " = " + numbers.substr(at, comma - at);
        }
        out += text + ")";
        done = match->position() + match->length();
    }
    return out + sql.substr(done);
}

struct RawDatabase {
    explicit RawDatabase(const std::string &path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(qeldao::RegisterJetLike(db), SQLITE_OK);
    }
    ~RawDatabase() { sqlite3_close(db); }

    void Exec(const std::string &sql) { EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // The first column of every row, as text.
    std::vector<std::string> Texts(const std::string &sql)
    {
        std::vector<std::string> texts;
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW)
            texts.push_back(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return texts;
    }

    // The first column of every row.
    std::vector<LONG> Numbers(const std::string &sql)
    {
        std::vector<LONG> numbers;
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(statement) == SQLITE_ROW)
            numbers.push_back(static_cast<LONG>(sqlite3_column_int64(statement, 0)));
        sqlite3_finalize(statement);
        return numbers;
    }

    // Every row as text, Null as "Null"; `values` bound in order, nullopt as Null, the
    // texts from `texts` (or "*").
    std::vector<std::string> Rows(const std::string &sql, const std::vector<std::optional<LONG>> &values,
                                  const std::vector<short> &types, const std::vector<std::string> &texts = {})
    {
        std::vector<std::string> rows;
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        for (size_t i = 0; i < values.size(); ++i) {
            if (types[i] == dbText)
                sqlite3_bind_text(statement, static_cast<int>(i + 1), i < texts.size() ? texts[i].c_str() : "*", -1,
                                  SQLITE_TRANSIENT);
            else if (values[i])
                sqlite3_bind_int64(statement, static_cast<int>(i + 1), *values[i]);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char *text = sqlite3_column_text(statement, c);
                row += (text ? reinterpret_cast<const char *>(text) : "Null") + std::string("|");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        return rows;
    }

    sqlite3 *db = nullptr;
};

class QuerySeekTest : public QueryOracleTest {
protected:
    // Runs `body` in a request that then fails, and checks that it failed.
    void FailAfter(std::function<void(CSymbolEngine &)> body)
    {
        m_engine->SetHandler(kProbe, [&](CSymbolRequest &) {
            body(*m_engine);
            ThrowQeldbException(3000, "test", "the request fails after reading the module");
        });
        CSymbolRequest request(RequesterSynchronous);
        request.m_nCode = kProbe;
        std::unique_ptr<CSymbolRequest> failed(m_engine->TakeRequest(m_engine->Submit(request), 500));
        m_engine->SetHandler(kProbe, nullptr);
        ASSERT_NE(failed, nullptr);
        EXPECT_NE(failed->m_nStatus, 0);
    }
};

TEST_F(QuerySeekTest, SeekingFormsAnswerAsTheStoredTextsDo)
{
    for (const std::string &program : Programs()) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(Load(program, false));
        const std::vector<ModulRow> moduls = Moduls();
        OnWorker([&](CSymbolEngine &engine) {
            for (const ModulRow &modul : moduls)
                engine.EnsureModulByIndex(modul.index);
        });
        const fs::path copy = m_folder / (program + "-copy.mdb");
        fs::copy_file(m_folder / (program + ".mdb"), copy, fs::copy_options::overwrite_existing);
        RawDatabase raw(copy.string());

        // Rows with Nulls, and rows at the top of the address space (0xFFFFFFF0 is -16).
        raw.Exec("INSERT INTO Sections VALUES(90001, 'nulls', 1, 1, 16, NULL), (90002, 'nostart', 1, 1, NULL, 64),"
                 " (90003, 'top', 1, 1, 2147483632, 256), (90004, 'wrap', 1, 1, -16, 32)");
        raw.Exec("INSERT INTO Functions VALUES(90001, 'topmost', 'topmost', 1, -16, 32, 90004, NULL, NULL, NULL)");
        raw.Exec("INSERT INTO Symbols(ModulIndex, SymbolID, ScopeIndex, Name, NameString, Data_1, Data_2, Data_3,"
                 " Data_4) VALUES(1, 8, 1, '', '', 0, 1, 16, NULL), (1, 8, 2, '', '', 0, 1, NULL, 64),"
                 " (1, 8, 3, '', '', 0, 1, -16, 32)");
        // Long rows over the program's first code, each holding many others: a lookup inside
        // them finds both, the long one by its least start.
        raw.Exec("INSERT INTO Sections SELECT 90005, 'span', 1, 1, MIN(AddressValue), 65536 FROM Functions"
                 " WHERE AddressMode = 1");
        raw.Exec("INSERT INTO Functions SELECT 90002, 'span', 'span', 1, MIN(AddressValue) + 2, 65536, 90005, NULL,"
                 " NULL, NULL FROM Functions WHERE AddressMode = 1");
        raw.Exec("INSERT INTO Symbols(ModulIndex, SymbolID, ScopeIndex, Name, NameString, Data_1, Data_2, Data_3,"
                 " Data_4) SELECT 1, 8, 4, '', '', 0, 1, MIN(AddressValue) + 2, 65536 FROM Functions"
                 " WHERE AddressMode = 1");
        // Names that the program holds twice, the second written after the first but in
        // a scope that comes before it; names in other case; rows without a name.
        raw.Exec("INSERT INTO Symbols(ModulIndex, SymbolID, ScopeIndex, Name, NameString, Data_1, Data_2, Data_3)"
                 " SELECT ModulIndex, SymbolID, ScopeIndex - 100000, Name, NameString, Data_1, Data_2, Data_3"
                 " FROM Symbols WHERE SymbolID IN (3, 4, 5, 6, 7, 9, 13, 14) AND SymbolIndex % 3 = 0");
        raw.Exec("INSERT INTO Symbols(ModulIndex, SymbolID, ScopeIndex, Name, NameString, Data_1, Data_2, Data_3)"
                 " SELECT ModulIndex, SymbolID, ScopeIndex, UPPER(Name), UPPER(Name), Data_1, Data_2, Data_3"
                 " FROM Symbols WHERE SymbolID IN (3, 5, 13) AND SymbolIndex % 7 = 0");
        raw.Exec("INSERT INTO Symbols(ModulIndex, SymbolID, ScopeIndex, Name, NameString, Data_1)"
                 " VALUES(1, 5, 1, NULL, NULL, 0), (1, 3, 1, NULL, NULL, 0), (1, 13, 1, NULL, NULL, 0)");

        std::vector<std::optional<LONG>> addresses = {std::nullopt, 0, -1, -16, LONG_MAX, LONG_MIN, 2147483632};
        const std::vector<LONG> edges = raw.Numbers(
            "SELECT AddressValue FROM Functions UNION SELECT AddressValue + Length - 1 FROM Functions"
            " UNION SELECT AddressValue + Length FROM Functions UNION SELECT AddressValue FROM Sections"
            " UNION SELECT AddressValue + Length FROM Sections UNION SELECT Data_3 FROM Symbols WHERE SymbolID = 8"
            " UNION SELECT Data_3 + Data_4 - 1 FROM Symbols WHERE SymbolID = 8");
        for (size_t i = 0; i < edges.size(); i += 1 + edges.size() / 50)
            addresses.push_back(edges[i]);
        const std::vector<LONG> blocks =
            raw.Numbers("SELECT ScopeIndex FROM Symbols WHERE SymbolID = 8 ORDER BY SymbolIndex LIMIT 12");
        const std::vector<LONG> functions = raw.Numbers("SELECT FunctionIndex FROM Functions LIMIT 12");
        const std::vector<LONG> modes = {1, 0};
        std::vector<LONG> modulIndexes;
        for (size_t i = 0; i < moduls.size() && i < 12; ++i)
            modulIndexes.push_back(moduls[i].index);

        std::map<std::string, std::pair<std::string, std::string>> queries;
        sqlite3_stmt *list = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw.db, "SELECT Name, SQL FROM MSysDaoQueries", -1, &list, nullptr), SQLITE_OK);
        while (sqlite3_step(list) == SQLITE_ROW)
            queries[qeldao::FoldName(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)))] = {
                reinterpret_cast<const char *>(sqlite3_column_text(list, 0)),
                reinterpret_cast<const char *>(sqlite3_column_text(list, 1))};
        sqlite3_finalize(list);
        qeldao::QueryCatalog catalog;
        catalog.findQuery = [&](std::string_view name, std::string *storedName, std::string *sql) {
            auto found = queries.find(qeldao::FoldName(name));
            if (found == queries.end())
                return false;
            *storedName = found->second.first;
            *sql = found->second.second;
            return true;
        };
        catalog.isTable = [](std::string_view name) {
            for (const char *table : {"Sections", "Functions", "Symbols", "SourceLines", "Moduls", "Types",
                                      "SourceFiles", "ModulSectionRelation", "ModulSourceFileRelation",
                                      "SectionSourceFileRelation", "Program", "Version", "RegisterMap"})
                if (qeldao::SameName(name, table))
                    return true;
            return false;
        };

        // Names to look for: the program's, in other case, none that it holds, no name.
        std::vector<std::string> names = raw.Texts(
            "SELECT NameString FROM Symbols WHERE SymbolID IN (3, 4, 5, 6, 7, 9, 13, 14) AND NameString IS NOT NULL"
            " AND SymbolIndex % 17 = 0 UNION SELECT Name FROM Moduls UNION SELECT Name FROM Sections"
            " UNION SELECT NameString FROM Functions WHERE FunctionIndex % 13 = 0");
        for (size_t i = 0, count = names.size(); i < count; i += 5)
            names.push_back(qeldao::FoldName(names[i]));
        names.insert(names.end(), {"", "no_such_name", "a_b"});
        const std::vector<std::string> paths = raw.Texts("SELECT Name FROM SourceFiles UNION SELECT EntryInFile FROM"
                                                         " SourceFiles UNION SELECT 'no/such/file.c'");

        int bounded = 0, singleRow = 0, intervals = 0, inLists = 0, constantIns = 0, literalForms = 0;
        for (const auto &[folded, query] : queries) {
            const qeldao::TranslatedQuery translated = qeldao::TranslateJetSql(query.second, query.first, catalog, "test");
            std::vector<short> types;
            for (const qeldao::JetParameter &parameter : translated.parameters)
                types.push_back(parameter.type);
            // Each set of its patterns written as equalities, those not in it matching all.
            const size_t patterns = translated.likePatterns.size();
            literalForms += patterns != 0 ? 1 : 0;
            for (size_t set = 1; set < (size_t(1) << patterns); ++set) {
                std::vector<std::string> literal;
                for (size_t k = 0; k < patterns; ++k)
                    if (set & (size_t(1) << k))
                        literal.push_back(translated.parameters[translated.likePatterns[k]].name);
                const std::string sql =
                    qeldao::TranslateJetSql(query.second, query.first, catalog, "test", literal).sql;
                const std::vector<std::optional<LONG>> numbers(translated.parameters.size(), 1);
                for (size_t c = 0; c < names.size(); ++c) {
                    std::vector<std::string> texts;
                    for (size_t p = 0; p < translated.parameters.size(); ++p) {
                        const std::string name = translated.parameters[p].name;
                        const bool path = qeldao::FoldName(name) == qeldao::FoldName("_Path");
                        const bool written = std::find(literal.begin(), literal.end(), name) != literal.end();
                        const bool pattern = std::find(translated.likePatterns.begin(), translated.likePatterns.end(),
                                                       p) != translated.likePatterns.end();
                        texts.push_back(pattern && !written ? "*" : path ? paths[c % paths.size()] : names[c]);
                    }
                    ASSERT_EQ(raw.Rows(sql, numbers, types, texts), raw.Rows(translated.sql, numbers, types, texts))
                        << query.first << " name " << names[c];
                }
            }
            const std::string plain =
                WithoutInLists(WithoutSingleRowEqualities(WithoutBounds(WithoutConstantIns(translated.sql))));
            constantIns += plain != WithoutInLists(WithoutSingleRowEqualities(WithoutBounds(translated.sql))) ? 1 : 0;
            inLists += plain != WithoutSingleRowEqualities(WithoutBounds(translated.sql)) ? 1 : 0;
            const bool hasBound = translated.sql.find(kBoundMarker) != std::string::npos ||
                                  translated.sql.find(kIntervalMarker) != std::string::npos;
            intervals += translated.sql.find(kIntervalMarker) != std::string::npos ? 1 : 0;
            if (!hasBound && plain == translated.sql)
                continue;
            bounded += hasBound ? 1 : 0;
            singleRow += WithoutSingleRowEqualities(WithoutBounds(translated.sql)) != WithoutBounds(translated.sql) ? 1 : 0;
            std::vector<const std::vector<LONG> *> lists;
            for (const qeldao::JetParameter &parameter : translated.parameters) {
                const std::string name = qeldao::FoldName(parameter.name);
                lists.push_back(name == qeldao::FoldName("_ModulIndex")   ? &modulIndexes
                                : name == qeldao::FoldName("_BlockIndex") ? &blocks
                                : name == qeldao::FoldName("_ScopeIndex") ? &blocks
                                                                           : &functions);
            }
            for (size_t c = 0; c < addresses.size() * modes.size(); ++c) {
                std::vector<std::optional<LONG>> values;
                for (size_t p = 0; p < translated.parameters.size(); ++p) {
                    const std::string name = qeldao::FoldName(translated.parameters[p].name);
                    if (name == qeldao::FoldName("_AddressMode"))
                        values.push_back(modes[c % modes.size()]);
                    else if (name.find(qeldao::FoldName("_AddressValue")) == 0)
                        values.push_back(addresses[(c / modes.size() + p) % addresses.size()]);
                    else
                        values.push_back((*lists[p])[(c / modes.size()) % std::max<size_t>(lists[p]->size(), 1)]);
                }
                // Rows that an ORDER BY leaves tied (several lines at one address) may come
                // in either order from either plan.
                std::vector<std::string> seeking = raw.Rows(translated.sql, values, types),
                                         stored = raw.Rows(plain, values, types);
                std::sort(seeking.begin(), seeking.end());
                std::sort(stored.begin(), stored.end());
                ASSERT_EQ(seeking, stored) << query.first << " case " << c;
            }
        }
        EXPECT_GE(bounded, 10) << "the stored queries that test containment";
        EXPECT_GE(singleRow, 4) << "the stored queries that ask In a minimum or maximum";
        EXPECT_GE(intervals, 6) << "the stored queries that test containment of a parameter";
        EXPECT_GE(inLists, 2) << "the stored queries whose names in scope are of one of some kinds";
        EXPECT_GE(constantIns, 1) << "the stored queries that ask whether a name is a global's";
        EXPECT_GE(literalForms, 10) << "the stored queries that look a name up by a pattern";
        m_client.reset();
    }
}

} // namespace

namespace {

// A request that reads a module and then fails is rolled back whole: the next request
// finds the module unread and reads it again, however often the failed one found it
// read after its own reading.
TEST_F(QuerySeekTest, AModulReadByARequestThatFailsIsReadAgain)
{
    ASSERT_TRUE(Load("handwritten-O0", false));
    const std::vector<ModulRow> moduls = Moduls();
    ASSERT_FALSE(moduls.empty());
    const LONG modul = moduls.front().index;
    ASSERT_FALSE(moduls.front().analyzed);

    BOOL readFirst = TRUE, readThen = FALSE;
    FailAfter([&](CSymbolEngine &engine) {
        readFirst = engine.EnsureModulByIndex(modul);
        readThen = engine.EnsureModulByIndex(modul) && engine.EnsureModulByIndex(modul);
    });
    EXPECT_FALSE(readFirst);
    EXPECT_TRUE(readThen);

    EXPECT_FALSE(Moduls().front().analyzed);
    BOOL readAgain = TRUE;
    OnWorker([&](CSymbolEngine &engine) { readAgain = engine.EnsureModulByIndex(modul); });
    EXPECT_FALSE(readAgain) << "the module is read again";
    EXPECT_TRUE(Moduls().front().analyzed);
}

} // namespace

namespace {

// The modules that a request finds read at an address or by a path are taken as read by
// the requests after it, but not those that a request that then fails read itself: its
// rollback made them unread again, and the next request reads them. Nor those of the
// program loaded before: the same address and path are read again in the next one, and
// the module that holds an address is the next program's.
TEST_F(QuerySeekTest, AModulFoundReadIsReadAgainAfterARollbackOrInTheNextProgram)
{
    ASSERT_TRUE(Load("handwritten-O0", false));
    LONG address = 0;
    OnWorker([&](CSymbolEngine &engine) {
        CDBFunctions functions(engine.GetProgramDatabase()->GetDatabase());
        functions.Open();
        address = functions.m_AddressValue;
    });
    // The module of the first function, and of a file that only one other module has.
    LONG modul = 0, pathModul = 0;
    CString path;
    auto findModuls = [&] {
        OnWorker([&](CSymbolEngine &engine) {
            CdbDatabase *database = engine.GetProgramDatabase()->GetDatabase();
            CDBFunctions function(database);
            CStoredQuery query(engine, IDS_Q_FUNCTIONBYADDRESS);
            query.SetAddress(1L, address);
            function.OpenQueryDef(query);
            modul = function.IsEOF() ? 0 : std::labs(function.m_Scope);
            std::map<LONG, std::set<LONG>> modulsOfFile;
            CDBModulSourceFileRel relations(database);
            for (relations.Open(); !relations.IsEOF(); relations.MoveNext())
                modulsOfFile[relations.m_SourceFileIndex].insert(relations.m_ModulIndex);
            CDBSourceFiles files(database);
            for (files.Open(); !files.IsEOF(); files.MoveNext()) {
                const std::set<LONG> &owners = modulsOfFile[files.m_SourceFileIndex];
                if (owners.size() == 1 && *owners.begin() != modul && path.IsEmpty()) {
                    path = files.m_EntryInFile;
                    pathModul = *owners.begin();
                }
            }
        });
    };
    auto analyzed = [&](LONG index) {
        for (const ModulRow &row : Moduls())
            if (row.index == index)
                return row.analyzed;
        return FALSE;
    };
    findModuls();
    ASSERT_NE(modul, 0);
    ASSERT_FALSE(path.IsEmpty());
    ASSERT_FALSE(analyzed(modul));
    ASSERT_FALSE(analyzed(pathModul));
    const CdbVariant mode(1L), value(address), pathValue(static_cast<LPCSTR>(path));

    FailAfter([&](CSymbolEngine &engine) {
        engine.EnsureModulAt(mode, value);
        engine.EnsureModulAt(mode, value); // finds it read now
        engine.EnsureModulByPath(pathValue);
        engine.EnsureModulByPath(pathValue);
    });
    EXPECT_FALSE(analyzed(modul));
    EXPECT_FALSE(analyzed(pathModul));

    OnWorker([&](CSymbolEngine &engine) {
        engine.EnsureModulAt(mode, value);
        engine.EnsureModulByPath(pathValue);
    });
    EXPECT_TRUE(analyzed(modul)) << "the module at the address is read again";
    EXPECT_TRUE(analyzed(pathModul)) << "the module of the path is read again";

    ASSERT_TRUE(Load("handwritten-O1", false));
    const CString pathBefore = path;
    path.Empty();
    findModuls();
    ASSERT_EQ(path, pathBefore);
    ASSERT_NE(modul, 0);
    ASSERT_FALSE(analyzed(modul));
    ASSERT_FALSE(analyzed(pathModul));
    OnWorker([&](CSymbolEngine &engine) {
        engine.EnsureModulAt(mode, value);
        engine.EnsureModulByPath(pathValue);
    });
    EXPECT_TRUE(analyzed(modul)) << "the module at the address in the next program";
    EXPECT_TRUE(analyzed(pathModul)) << "the module of the path in the next program";

    // The module that holds each function's address, as this program and then the one
    // before answer it, and this one again.
    std::vector<LONG> addresses;
    OnWorker([&](CSymbolEngine &engine) {
        CDBFunctions functions(engine.GetProgramDatabase()->GetDatabase());
        for (functions.Open(); !functions.IsEOF(); functions.MoveNext())
            addresses.push_back(functions.m_AddressValue);
    });
    auto modulsAt = [&] {
        std::vector<std::string> names;
        OnWorker([&](CSymbolEngine &engine) {
            for (LONG at : addresses) {
                BOOL any = FALSE;
                const CString name = engine.ModulNameAt(CdbVariant(1L), CdbVariant(at), &any);
                names.push_back(any ? static_cast<LPCSTR>(name) : "(none)");
            }
        });
        return names;
    };
    const std::vector<std::string> here = modulsAt();
    ASSERT_TRUE(Load("handwritten-O0", false));
    EXPECT_NE(modulsAt(), here) << "the programs place their modules apart";
    ASSERT_TRUE(Load("handwritten-O1", false));
    EXPECT_EQ(modulsAt(), here);
}

} // namespace

namespace {

// The rows of a line that the breakpoint descriptions hold follow the lines: a module
// read adds its rows, a request that fails after reading one takes them away again, and
// the next program has rows of its own; so does what they know of files analysed.
TEST_F(QuerySeekTest, TheLinesHeldFollowReadsRollbacksAndTheNextProgram)
{
    ASSERT_TRUE(Load("handwritten-O0", false));
    // A line of a helper in board.h that board.c and control.c both inline.
    const LONG kLine = 47;
    LONG header = 0;
    auto rows = [&](BOOL held) {
        size_t count = 0;
        OnWorker([&](CSymbolEngine &engine) {
            if (header == 0) {
                CDBSourceFiles files(engine.GetProgramDatabase()->GetDatabase());
                for (files.Open(); !files.IsEOF(); files.MoveNext())
                    header = files.m_EntryInFile == "board.h" ? files.m_SourceFileIndex : header;
            }
            if (held) {
                count = engine.RowsOfLine(header, kLine).rows.size();
                return;
            }
            CDBSourceLines lines(engine.GetProgramDatabase()->GetDatabase());
            for (lines.Open(); !lines.IsEOF(); lines.MoveNext())
                count += lines.m_SourceFileIndex == header && lines.m_SourceLine == kLine ? 1 : 0;
        });
        return count;
    };
    // An address whose files are taken as analysed while no line changes.
    const DWORD kAt = 0x80070;
    auto analysedAt = [&] {
        BOOL analysed = FALSE;
        OnWorker([&](CSymbolEngine &engine) { analysed = engine.FilesAnalysedAt(1, kAt); });
        return analysed;
    };
    OnWorker([&](CSymbolEngine &engine) {
        engine.EnsureModulByIndex(1);
        engine.NoteFilesAnalysedAt(1, kAt);
    });
    EXPECT_TRUE(analysedAt());
    const size_t ofOne = rows(FALSE);
    ASSERT_GT(ofOne, 0u);
    EXPECT_EQ(rows(TRUE), ofOne);

    size_t inFailed = 0;
    BOOL analysedAfterRead = TRUE;
    FailAfter([&](CSymbolEngine &engine) {
        engine.EnsureModulByIndex(2);
        analysedAfterRead = engine.FilesAnalysedAt(1, kAt);
        inFailed = engine.RowsOfLine(header, kLine).rows.size();
        engine.NoteFilesAnalysedAt(1, kAt);
    });
    EXPECT_FALSE(analysedAfterRead) << "a module read leaves the header it inlines to be analysed again";
    EXPECT_FALSE(analysedAt()) << "nothing of a request that failed is kept";
    EXPECT_GT(inFailed, ofOne) << "the second module's rows join";
    EXPECT_EQ(rows(TRUE), ofOne) << "and go with the request that read them";
    OnWorker([&](CSymbolEngine &engine) { engine.EnsureModulByIndex(2); });
    EXPECT_EQ(rows(TRUE), inFailed);

    OnWorker([&](CSymbolEngine &engine) { engine.NoteFilesAnalysedAt(1, kAt); });
    ASSERT_TRUE(Load("handwritten-O1", false));
    EXPECT_FALSE(analysedAt());
    header = 0;
    const size_t unread = rows(FALSE);
    EXPECT_NE(unread, inFailed) << "no module of the next program is read yet";
    EXPECT_EQ(rows(TRUE), unread);
}

} // namespace
