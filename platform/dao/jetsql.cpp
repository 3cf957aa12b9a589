/*
 * Translates one Jet SQL statement into SQLite SQL, together with the parameters it uses and, for
 * a query over a single table, a second form that also selects each row's rowid. TranslateJetSql
 * makes one Translator per call, so parameters, expanded queries and the circularity check are
 * never shared between calls. Translate tokenizes the text, drops a leading PARAMETERS clause and
 * finds the spans to rewrite (IN lists, range bounds, LIKEs, constant INs). It then writes each
 * token through TokenText, copying the text between tokens as it stands. Every stored query named
 * in the text is translated in turn by Expand and becomes a common table expression in front of
 * the statement.
 */
#include "jetsql.h"

#include "daoconst.h"
#include "jeterror.h"
#include "jetnames.h"
#include "jetsqlbounds.h"
#include "jetsqlconstantins.h"
#include "jetsqlinlists.h"
#include "jetsqllikes.h"
#include "jetsqlsinglerow.h"
#include "jetsqltokens.h"

#include <map>
#include <set>
#include <unordered_map>

namespace qeldao {

namespace {

// A call of one of these at the top level of the select list groups rows, so Shape no longer
// counts the query as plain and it cannot be edited.
const char *const kAggregates[] = {"MIN", "MAX", "COUNT", "SUM", "AVG", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP"};

// How deep stored queries may stand inside one another; the texts come from the file,
// and each level is a level of recursion here.
const int kMaxNesting = 50;

// The PARAMETERS types that ParseParameters accepts; a parameter of these gets dbLong, one of
// kTextTypes gets dbText, and any other type is refused.
const char *const kLongTypes[] = {"LONG", "INTEGER", "INT", "INTEGER4"};
const char *const kTextTypes[] = {"TEXT", "CHAR", "VARCHAR", "CHARACTER", "STRING", "ALPHANUMERIC"};

bool IsOneOf(const SqlToken &token, const char *const *words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (token.IsWord(words[i]))
            return true;
    return false;
}

// Lets a caller pass a fixed array and have its length taken from the type, as with IsOneOf(type,
// kLongTypes).
template <size_t N>
bool IsOneOf(const SqlToken &token, const char *const (&words)[N])
{
    return IsOneOf(token, words, N);
}

// What the first SELECT of a statement looks like, as far as the translation cares.
struct SelectShape {
    // Stays SIZE_MAX when no SELECT stands outside parentheses, so Translate never records a key
    // position for such a statement.
    size_t selectToken = SIZE_MAX;
    std::map<size_t, std::string> aliasAfter; // token index -> " AS ..." to write after it
    // Set only for an outer, plain SELECT whose FROM names one table of the catalog, not a stored
    // query; baseQualifier is that table's alias, or its name when it has none.
    bool updatable = false;
    std::string baseTable;
    std::string baseQualifier;
};

class Translator {
public:
    // The LIKEs of the parameters named in `literalPatterns` are written for patterns
    // without wildcards.
    Translator(const QueryCatalog &catalog, const char *source, const std::vector<std::string> &literalPatterns)
        : m_catalog(catalog), m_source(source)
    {
        for (const std::string &name : literalPatterns)
            m_literalPatterns.insert(FoldName(name));
    }

    // Gives back the SQLite text with a WITH clause for every stored query it reaches. When the
    // statement can be edited, keyedSql is the same text with "q".rowid, inserted just after
    // SELECT, q being the table's alias.
    TranslatedQuery Run(std::string_view sql, std::string_view queryName)
    {
        // Counting the statement's own name as visited makes a stored query that names itself,
        // directly or through others, fail as circular in Expand.
        if (!queryName.empty())
            m_visiting.insert(FoldName(queryName));
        size_t keyAt = SIZE_MAX;
        SelectShape shape;
        std::string body = Translate(sql, true, &keyAt, &shape);

        std::string with;
        // Expand appends a query only after translating its body, and so after every query that
        // body names; each expression therefore comes after those it uses.
        for (const auto &[name, cteBody] : m_ctes)
            with += (with.empty() ? "WITH " : ", ") + QuoteName(name) + " AS (" + cteBody + ")";
        if (!with.empty())
            with += ' ';

        TranslatedQuery result;
        result.sql = with + body;
        if (shape.updatable && keyAt != SIZE_MAX) {
            std::string keyed = body;
            std::string rowId = " ";
            rowId += QuoteName(shape.baseQualifier);
            rowId += ".rowid,";
            keyed.insert(keyAt, rowId);
            result.keyedSql = with + keyed;
            result.baseTable = shape.baseTable;
        }
        result.parameters = m_parameters;
        // Positions in `parameters` counted from zero, unlike the ?N numbers in the text, which
        // count from one.
        for (const std::string &name : m_likePatternNames)
            result.likePatterns.push_back(m_index.at(name));
        return result;
    }

private:
    [[noreturn]] void Syntax(std::string_view sql) { ThrowJet(m_source, JET_SYNTAX, std::string(sql)); }

    // A name that is used before any type is known gets type 0. A PARAMETERS clause met later, for
    // instance in a stored query that the outer statement names, fills in that type without adding
    // a second entry.
    void Declare(const std::string &name, short type)
    {
        std::string folded = FoldName(name);
        auto found = m_index.find(folded);
        if (found == m_index.end()) {
            m_index.emplace(folded, m_parameters.size());
            m_parameters.push_back(JetParameter{name, type});
        } else if (m_parameters[found->second].type == 0) {
            m_parameters[found->second].type = type;
        }
    }

    bool IsParameter(const std::string &name) const
    {
        // A name is a parameter if it starts with '_' or is already declared; any other undeclared
        // name is left as a column or table name.
        return (!name.empty() && name[0] == '_') || m_index.count(FoldName(name)) != 0;
    }

    // Gives the one-based number that TokenText writes as ?N. The same name, compared folded, gets
    // the same number everywhere, in stored queries as well; e.g. _a then _b then _A give ?1, ?2,
    // ?1.
    size_t Use(const std::string &name)
    {
        std::string folded = FoldName(name);
        auto found = m_index.find(folded);
        if (found != m_index.end())
            return found->second + 1;
        Declare(name, 0);
        return m_parameters.size();
    }

    // The PARAMETERS clause at the front, if any; returns the first token after it.
    size_t ParseParameters(const std::vector<SqlToken> &tokens)
    {
        if (tokens.empty() || !tokens[0].IsWord("PARAMETERS"))
            return 0;
        size_t k = 1;
        for (;;) {
            // Each entry must be a name followed by a word for its type.
            if (k + 1 >= tokens.size() || !tokens[k].IsName() || tokens[k + 1].kind != SqlToken::Word)
                ThrowDao(m_source, JET_SYNTAX, "Syntax error in PARAMETER clause.");
            const SqlToken &name = tokens[k];
            const SqlToken &type = tokens[k + 1];
            k += 2;
            // A size after the type, as in TEXT(255), is accepted and skipped.
            if (k + 2 < tokens.size() && tokens[k].IsSymbol("(") && tokens[k + 1].kind == SqlToken::Number &&
                tokens[k + 2].IsSymbol(")"))
                k += 3;
            if (IsOneOf(type, kLongTypes))
                Declare(name.text, dbLong);
            else if (IsOneOf(type, kTextTypes))
                Declare(name.text, dbText);
            else
                ThrowDao(m_source, JET_SYNTAX,
                         "The type '" + type.text + "' of parameter '" + name.text + "' is not supported.");
            if (k < tokens.size() && tokens[k].IsSymbol(",")) {
                ++k;
                continue;
            }
            // The clause must end with ';'. The returned index is where Translate starts, so the
            // clause never reaches SQLite.
            if (k < tokens.size() && tokens[k].IsSymbol(";"))
                return k + 1;
            ThrowDao(m_source, JET_SYNTAX, "Syntax error in PARAMETER clause.");
        }
    }

    // Only parentheses at depth 0 count, so SELECTs, commas and keywords inside subqueries or
    // function calls are passed over.
    SelectShape Shape(const std::vector<SqlToken> &tokens, size_t first, bool outer)
    {
        SelectShape shape;
        const size_t n = tokens.size();
        int depth = 0;
        size_t k = first;
        for (; k < n; ++k) {
            if (tokens[k].IsSymbol("("))
                ++depth;
            else if (tokens[k].IsSymbol(")"))
                --depth;
            else if (depth == 0 && tokens[k].IsWord("SELECT"))
                break;
        }
        if (k >= n)
            return shape;
        shape.selectToken = k++;
        bool plain = true;
        if (k < n && (tokens[k].IsWord("DISTINCT") || tokens[k].IsWord("DISTINCTROW"))) {
            plain = false;
            ++k;
        } else if (k < n && tokens[k].IsWord("ALL")) {
            ++k;
        }

        // The items of the select list, up to FROM.
        struct Item {
            size_t first, last;
        };
        std::vector<Item> items;
        size_t itemStart = k;
        depth = 0;
        for (; k < n; ++k) {
            const SqlToken &token = tokens[k];
            if (token.IsSymbol("("))
                ++depth;
            else if (token.IsSymbol(")"))
                --depth;
            else if (depth == 0 && (token.IsWord("FROM") || token.IsSymbol(";")))
                break;
            else if (depth == 0 && token.IsSymbol(",")) {
                // An empty item, as between two commas, is not recorded.
                if (k > itemStart)
                    items.push_back({itemStart, k - 1});
                itemStart = k + 1;
                continue;
            }
            if (depth == 0 && k + 1 < n && IsOneOf(token, kAggregates) && tokens[k + 1].IsSymbol("("))
                plain = false;
        }
        if (k > itemStart)
            items.push_back({itemStart, k - 1});
        size_t from = k;

        std::vector<std::string> names(items.size());
        std::vector<std::string> qualifiers(items.size());
        std::map<std::string, int> counts;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item &item = items[i];
            const SqlToken &last = tokens[item.last];
            // An item takes a name in one of three forms: q.c gives qualifier q and name c, a
            // single name stands for itself, and anything ending in AS x takes x. Counts holds how
            // many items share each folded name.
            if (item.last == item.first + 2 && tokens[item.first].IsName() && tokens[item.first + 1].IsSymbol(".") &&
                last.IsName()) {
                qualifiers[i] = tokens[item.first].text;
                names[i] = last.text;
            } else if (item.last == item.first && last.IsName()) {
                names[i] = last.text;
            } else if (item.last > item.first && last.IsName() && tokens[item.last - 1].IsWord("AS")) {
                names[i] = last.text;
            }
            if (!names[i].empty())
                ++counts[FoldName(names[i])];
        }
        // A compound statement orders its rows by output names, which SQLite matches
        // against explicit names only: a qualified column gets its output name spelled out.
        bool compound = false;
        depth = 0;
        for (size_t j = from; j < n; ++j) {
            if (tokens[j].IsSymbol("("))
                ++depth;
            else if (tokens[j].IsSymbol(")"))
                --depth;
            else if (depth == 0 &&
                     (tokens[j].IsWord("UNION") || tokens[j].IsWord("INTERSECT") || tokens[j].IsWord("EXCEPT")))
                compound = true;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            if (qualifiers[i].empty())
                continue;
            // For example SELECT a.ID, b.ID FROM ... becomes a.ID AS "a.ID", b.ID AS "b.ID", so
            // the two columns keep different names. A qualified name that occurs once is spelled
            // out only when the statement is compound.
            if (counts[FoldName(names[i])] > 1)
                shape.aliasAfter[items[i].last] = " AS " + QuoteName(qualifiers[i] + "." + names[i]);
            else if (compound)
                shape.aliasAfter[items[i].last] = " AS " + QuoteName(names[i]);
        }

        // Only the outer statement, with no DISTINCT, DISTINCTROW or aggregate and with a FROM, is
        // checked further for being editable.
        if (!outer || !plain || from >= n)
            return shape;
        // One table, nothing that groups or combines rows: such a query can be edited.
        size_t sourceEnd = from + 1;
        depth = 0;
        for (size_t j = from + 1; j < n; ++j) {
            const SqlToken &token = tokens[j];
            if (token.IsSymbol("("))
                ++depth;
            else if (token.IsSymbol(")"))
                --depth;
            else if (depth == 0 && (token.IsWord("GROUP") || token.IsWord("HAVING") || token.IsWord("UNION") ||
                                    token.IsWord("INTERSECT") || token.IsWord("EXCEPT")))
                return shape;
            // The source ends at the first top-level WHERE, ORDER or ';'; without one it runs to
            // the end of the tokens. The accepted sources are t, t q and t AS q, with a join or
            // anything longer refused.
            if (sourceEnd == from + 1 && depth == 0 &&
                (token.IsWord("WHERE") || token.IsWord("ORDER") || token.IsSymbol(";")))
                sourceEnd = j;
        }
        if (sourceEnd == from + 1)
            sourceEnd = n;
        size_t count = sourceEnd - from - 1;
        const SqlToken &table = tokens[from + 1];
        std::string qualifier;
        if (count == 1 && table.IsName())
            qualifier = table.text;
        else if (count == 2 && table.IsName() && tokens[from + 2].IsName())
            qualifier = tokens[from + 2].text;
        else if (count == 3 && table.IsName() && tokens[from + 2].IsWord("AS") && tokens[from + 3].IsName())
            qualifier = tokens[from + 3].text;
        else
            return shape;
        std::string storedName, sql;
        // A stored query, or a name the catalog does not hold as a table, has no rows of its own
        // to edit.
        if (m_catalog.findQuery(table.text, &storedName, &sql) || !m_catalog.isTable(table.text))
            return shape;
        shape.updatable = true;
        shape.baseTable = table.text;
        shape.baseQualifier = qualifier;
        return shape;
    }

    void Expand(const std::string &storedName, const std::string &sql)
    {
        std::string folded = FoldName(storedName);
        // A query named several times is expanded once and written once into the WITH clause.
        if (m_done.count(folded))
            return;
        if (m_visiting.count(folded))
            ThrowJet(m_source, JET_CIRCULAR_REFERENCE, storedName);
        // More than kMaxNesting queries open at once fails as too complex before the recursion can
        // go any deeper.
        if (m_visiting.size() > kMaxNesting)
            ThrowJet(m_source, JET_TOO_COMPLEX);
        m_visiting.insert(folded);
        std::string body = Translate(sql, false, nullptr, nullptr);
        m_visiting.erase(folded);
        m_done.insert(folded);
        m_ctes.emplace_back(storedName, body);
    }

    // The SQLite text of token k; "DELETE *" is one token, and k moves past the '*'.
    std::string TokenText(const std::vector<SqlToken> &tokens, size_t first, size_t &k)
    {
        const size_t n = tokens.size();
        const SqlToken &token = tokens[k];
        // A name beside a '.' is part of a qualified name, as in _x.ID, so it is never read as a
        // parameter, and one after the dot is never read as a stored query.
        bool afterDot = k > first && tokens[k - 1].IsSymbol(".");
        bool beforeDot = k + 1 < n && tokens[k + 1].IsSymbol(".");
        std::string storedName, storedSql;
        std::string out;
        switch (token.kind) {
        case SqlToken::Word:
        case SqlToken::Bracketed:
            if (!afterDot && !beforeDot && IsParameter(token.text)) {
                out += '?';
                out += std::to_string(Use(token.text));
            } else if (!afterDot && m_catalog.findQuery(token.text, &storedName, &storedSql)) {
                Expand(storedName, storedSql);
                out += QuoteName(storedName);
            } else if (token.kind == SqlToken::Bracketed) {
                out += QuoteName(token.text);
            } else if (!afterDot && !beforeDot && token.IsWord("True")) {
                out += "-1";
            } else if (!afterDot && !beforeDot && token.IsWord("False")) {
                out += "0";
            } else {
                out += token.text;
                if (token.IsWord("DELETE") && k + 1 < n && tokens[k + 1].IsSymbol("*"))
                    ++k;
            }
            break;
        case SqlToken::String:
            out += '\'';
            // Each single quote in the string is doubled, so the literal's value reaches SQLite
            // unchanged.
            for (char c : token.text) {
                if (c == '\'')
                    out += '\'';
                out += c;
            }
            out += '\'';
            break;
        case SqlToken::Symbol:
            if (token.IsSymbol(";")) {
                // A ';' writes nothing, and only the last token may be one; any text after it is
                // refused.
                if (k + 1 != n)
                    ThrowJet(m_source, JET_TEXT_AFTER_END);
            } else if (token.IsSymbol("&")) {
                // '&' is Jet's string concatenation, which SQLite spells ||.
                out += "||";
            } else {
                out += token.text;
            }
            break;
        case SqlToken::Number:
            out += token.text;
            break;
        }
        return out;
    }

    // The tokens from `from` to `to`, a blank between two that would run into one.
    std::string SpanText(const std::vector<SqlToken> &tokens, size_t first, size_t from, size_t to)
    {
        std::string out;
        for (size_t k = from; k <= to; ++k) {
            // Two words written side by side would run into one; a symbol on either side needs no
            // blank.
            if (k > from && tokens[k - 1].kind != SqlToken::Symbol && tokens[k].kind != SqlToken::Symbol)
                out += ' ';
            out += TokenText(tokens, first, k);
        }
        return out;
    }

    // The conjunct that bounds a containment test from below (jetsqlbounds.h). The
    // table's alias holds a '.', which no Jet name can, so that it hides no name of
    // the statement. MAX passes over Nulls anyway; saying so lets an index that leaves
    // them out serve it.
    std::string BoundText(const std::vector<SqlToken> &tokens, size_t first, const RangeBound &bound)
    {
        const std::string alias = QuoteName("qel.bound");
        const std::string start = alias + "." + QuoteName(bound.startColumn);
        const std::string length = alias + "." + QuoteName(bound.lengthColumn);
        std::string kinds;
        for (const auto &[column, number] : bound.equalities)
            kinds += " AND " + alias + "." + QuoteName(column) + " = " + number;
        const std::string from = " FROM " + QuoteName(bound.table) + " AS " + alias + " WHERE ";
        const std::string value = "(" + SpanText(tokens, first, bound.valueFirst, bound.valueLast) + ")";
        std::string text = " AND (" + SpanText(tokens, first, bound.startFirst, bound.startLast) + ") > ";
        // A containing row has value < start + length <= start + MAX(length), so start > value -
        // MAX(length) holds for every row the test would keep. With a value that changes per row,
        // this simple form is the one used.
        if (!IsConstant(tokens, bound.valueFirst, bound.valueLast))
            return text + value + " - (SELECT MAX(" + length + ")" + from + length + " IS NOT NULL" + kinds + ")";
        // K: the 17th longest, or 0 when there are fewer lengths (any K answers alike).
        const std::string k = "COALESCE((SELECT " + length + from + length + " IS NOT NULL" + kinds + " ORDER BY " +
                              length + " DESC LIMIT 1 OFFSET 16), 0)";
        // At most 16 lengths exceed K. A containing row whose length is at most K has start >
        // value - K, and one that is longer has start >= m.
        const std::string m = "(SELECT MIN(" + start + ")" + from + length + " > " + k + " AND " + value + " < " +
                              start + " + " + length + kinds + ")";
        // E.g. value 100, K 10 and m 50 give start > MIN(90, 49) = 49. If no long row covers 100,
        // m is Null and the bound is start > 90.
        return text + "MIN(" + value + " - " + k + ", COALESCE(" + m + " - 1, " + value + " - " + k + "))";
    }

    // "(C IN (n1, n2, ...))" for equalities of C joined by OR (jetsqlinlists.h).
    std::string InListText(const std::vector<SqlToken> &tokens, size_t first, const InList &list)
    {
        std::string text = "(" + SpanText(tokens, first, list.columnFirst, list.columnLast) + " IN (";
        for (size_t i = 0; i < list.numbers.size(); ++i)
            text += (i ? ", " : "") + tokens[list.numbers[i]].text;
        return text + "))";
    }

    // "X = p" (jetsqllikes.h).
    std::string LiteralLikeText(const std::vector<SqlToken> &tokens, size_t first, const LiteralLike &like)
    {
        size_t k = like.pattern;
        // The pattern token goes through TokenText, so a parameter becomes its ?N and a later use
        // of the same name keeps the same number.
        return "(" + SpanText(tokens, first, like.columnFirst, like.columnLast) + " = " + TokenText(tokens, first, k) +
               ")";
    }

    // "EXISTS (SELECT 1 FROM (SELECT C ...) AS "qel.in" WHERE "qel.in".C = X)"
    // (jetsqlconstantins.h); the alias holds a '.', which no Jet name can.
    std::string ConstantInText(const std::vector<SqlToken> &tokens, size_t first, size_t column, const ConstantIn &in)
    {
        const std::string alias = QuoteName("qel.in");
        return "EXISTS (SELECT 1 FROM " + SpanText(tokens, first, in.open, in.close) + " AS " + alias + " WHERE " +
               alias + "." + QuoteName(tokens[in.listColumn].text) + " = " +
               SpanText(tokens, first, column, in.columnLast) + ")";
    }

    // Whether tokens first to last are one parameter or number, the same for every row.
    bool IsConstant(const std::vector<SqlToken> &tokens, size_t first, size_t last) const
    {
        if (first != last)
            return false;
        const SqlToken &token = tokens[first];
        // A qualified name beside a '.' is a column even when its first part starts with '_', so
        // it is not constant.
        return token.kind == SqlToken::Number ||
               ((token.kind == SqlToken::Word || token.kind == SqlToken::Bracketed) && IsParameter(token.text) &&
                !(first > 0 && tokens[first - 1].IsSymbol(".")) &&
                !(first + 1 < tokens.size() && tokens[first + 1].IsSymbol(".")));
    }

    std::string Translate(std::string_view sql, bool outer, size_t *keyAt, SelectShape *outerShape)
    {
        std::vector<SqlToken> tokens = TokenizeJetSql(sql, m_source);
        size_t first = ParseParameters(tokens);
        SelectShape shape = Shape(tokens, first, outer);
        const size_t n = tokens.size();
        std::string out;
        // Starting at the first token past PARAMETERS drops that clause together with any text in
        // front of it.
        size_t previousEnd = first < n ? tokens[first].begin : sql.size();
        const std::map<size_t, RangeBound> bounds = FindRangeBounds(tokens, first, m_catalog);
        const std::set<size_t> singleRowIns = FindSingleRowIns(tokens, first);
        const std::map<size_t, InList> inLists = FindInLists(tokens, first);
        const std::map<size_t, LiteralLike> likes =
            FindLiteralLikes(tokens, first, [this](const std::string &name) { return IsParameter(name); });
        // Every parameter used as a LIKE pattern is reported in likePatterns, whether or not its
        // LIKE is rewritten here.
        for (const auto &[at, like] : likes)
            m_likePatternNames.insert(FoldName(tokens[like.pattern].text));
        const std::map<size_t, ConstantIn> constantIns = FindConstantIns(tokens, first, [this](const SqlToken &name) {
            std::string storedName, storedSql;
            // Only a plain name, neither a parameter nor a stored query, may serve as the list's
            // column.
            return !IsParameter(name.text) && !m_catalog.findQuery(name.text, &storedName, &storedSql);
        });
        for (size_t k = first; k < n; ++k) {
            const SqlToken &token = tokens[k];
            // Whitespace and any other text between tokens are copied from the source as they
            // stand; a rewritten span moves previousEnd past its last token, so nothing inside it
            // is copied.
            out += sql.substr(previousEnd, token.begin - previousEnd);
            auto inList = inLists.find(k);
            if (inList != inLists.end()) {
                out += InListText(tokens, first, inList->second);
                k = inList->second.close;
                previousEnd = tokens[k].end;
                continue;
            }
            auto constantIn = constantIns.find(k);
            if (constantIn != constantIns.end()) {
                out += ConstantInText(tokens, first, k, constantIn->second);
                k = constantIn->second.close;
                previousEnd = tokens[k].end;
                continue;
            }
            auto like = likes.find(k);
            // A LIKE becomes an equality only when its pattern parameter is listed in
            // literalPatterns. Otherwise its tokens are written as they are.
            if (like != likes.end() && m_literalPatterns.count(FoldName(tokens[like->second.pattern].text))) {
                out += LiteralLikeText(tokens, first, like->second);
                k = like->second.pattern;
                previousEnd = tokens[k].end;
                continue;
            }
            const size_t at = k;
            // The token that FindSingleRowIns marks is replaced by "="; any other token gets its
            // translation.
            out += singleRowIns.count(at) ? "=" : TokenText(tokens, first, k);
            previousEnd = tokens[k].end;
            auto alias = shape.aliasAfter.find(at);
            if (alias != shape.aliasAfter.end())
                out += alias->second;
            // The bound is written right after the token it belongs to, so it joins that condition
            // with AND.
            auto bound = bounds.find(at);
            if (bound != bounds.end())
                out += BoundText(tokens, first, bound->second);
            // The offset just after the SELECT's text is where Run inserts the rowid to make
            // keyedSql.
            if (keyAt && at == shape.selectToken)
                *keyAt = out.size();
        }
        // Text with nothing after its PARAMETERS clause, or with no tokens at all, is a syntax
        // error.
        if (first >= n)
            Syntax(sql);
        if (outerShape)
            *outerShape = shape;
        return out;
    }

    const QueryCatalog &m_catalog;
    const char *m_source;
    std::set<std::string> m_literalPatterns;  // folded
    std::set<std::string> m_likePatternNames; // folded
    std::vector<JetParameter> m_parameters;
    // Folded name to zero-based position in m_parameters.
    std::unordered_map<std::string, size_t> m_index;
    // Stored name and translated body of each expanded query, in the order they are written into
    // the WITH clause.
    std::vector<std::pair<std::string, std::string>> m_ctes;
    std::set<std::string> m_done;
    // Queries whose translation is under way; m_done holds those already finished.
    std::set<std::string> m_visiting;
};

} // namespace

TranslatedQuery TranslateJetSql(std::string_view jetSql, std::string_view queryName, const QueryCatalog &catalog,
                                const char *source, const std::vector<std::string> &literalPatterns)
{
    // A fresh Translator per call keeps no parameters or expansions from one statement to the
    // next.
    return Translator(catalog, source, literalPatterns).Run(jetSql, queryName);
}

} // namespace qeldao
