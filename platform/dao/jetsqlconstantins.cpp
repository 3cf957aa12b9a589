#include "jetsqlconstantins.h"

#include "jetnames.h"

namespace qeldao {

namespace {

bool IsConjunction(const SqlToken &token)
{
    return token.IsWord("AND") || token.IsWord("OR") || token.IsSymbol("(");
}

// Whether what ends at `last` is followed by AND, OR, a ')' or the end of the clause.
bool EndsByAndOr(const std::vector<SqlToken> &tokens, size_t last)
{
    if (last + 1 >= tokens.size())
        return true;
    const SqlToken &next = tokens[last + 1];
    return next.IsWord("AND") || next.IsWord("OR") || next.IsSymbol(")") || next.IsSymbol(";") ||
           next.IsWord("ORDER") || next.IsWord("GROUP") || next.IsWord("HAVING") || next.IsWord("UNION") ||
           next.IsWord("INTERSECT") || next.IsWord("EXCEPT");
}

// Whether the condition from `k` to `last` stands in a WHERE clause with nothing but
// AND, OR and parentheses around it: no NOT, comparison or function takes its value.
bool InWhereByAndOr(const std::vector<SqlToken> &tokens, size_t first, size_t k, size_t last)
{
    if (k <= first || !EndsByAndOr(tokens, last))
        return false;
    if (tokens[k - 1].IsWord("WHERE"))
        return true;
    if (!IsConjunction(tokens[k - 1]))
        return false;
    for (size_t j = k - 1;; --j) {
        const SqlToken &token = tokens[j];
        if (token.IsSymbol(")")) {
            // A whole group beside the condition: passed over.
            int depth = 0;
            for (; j > first; --j) {
                depth += tokens[j].IsSymbol(")") ? 1 : tokens[j].IsSymbol("(") ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (depth != 0)
                return false;
        } else if (token.IsSymbol("(")) {
            // A group around the condition: it too must stand so.
            const size_t close = ClosingParenthesis(tokens, j);
            if (j <= first || !(tokens[j - 1].IsWord("WHERE") || IsConjunction(tokens[j - 1])) ||
                close == SIZE_MAX || !EndsByAndOr(tokens, close))
                return false;
        } else if (token.IsWord("WHERE")) {
            return true;
        } else if (token.IsWord("SELECT") || token.IsWord("FROM") || token.IsWord("ON") || token.IsWord("HAVING") ||
                   token.IsWord("NOT") || token.IsWord("IN") || token.IsWord("EXISTS") || token.IsSymbol(",")) {
            return false;
        }
        if (j == first)
            return false;
    }
}

// Whether the subquery between `open` and `close` is "SELECT C FROM T [WHERE ...]" of
// constants and T's columns alone; C's last token in `column`.
bool IsConstantList(const std::vector<SqlToken> &tokens, size_t open, size_t close,
                    const std::function<bool(const SqlToken &)> &isConstantName, size_t &column)
{
    size_t k = open + 1;
    if (k >= close || !tokens[k].IsWord("SELECT") || !ColumnAt(tokens, k + 1, close, column) ||
        column + 2 >= close || !tokens[column + 1].IsWord("FROM") || !tokens[column + 2].IsName() ||
        !isConstantName(tokens[column + 2]))
        return false;
    k = column + 3;
    if (k < close && !tokens[k].IsWord("WHERE"))
        return false;
    const SqlToken &table = tokens[column + 2];
    for (++k; k < close; ++k) {
        const SqlToken &token = tokens[k];
        if (token.IsWord("SELECT") || token.IsWord("GROUP") || token.IsWord("HAVING") || token.IsWord("ORDER") ||
            token.IsWord("UNION") || token.IsWord("INTERSECT") || token.IsWord("EXCEPT") || token.IsWord("LIMIT") ||
            token.IsWord("TOP") || (token.IsName() && !isConstantName(token)))
            return false;
        // A column of another table would tie the list to the row that asks.
        if (token.IsName() && k + 1 < close && tokens[k + 1].IsSymbol(".") && !SameName(token.text, table.text))
            return false;
    }
    return true;
}

} // namespace

std::map<size_t, ConstantIn> FindConstantIns(const std::vector<SqlToken> &tokens, size_t first,
                                             const std::function<bool(const SqlToken &)> &isConstantName)
{
    std::map<size_t, ConstantIn> ins;
    for (size_t k = first; k < tokens.size(); ++k) {
        ConstantIn found;
        if (!ColumnAt(tokens, k, tokens.size(), found.columnLast) || (k > first && tokens[k - 1].IsSymbol(".")))
            continue;
        const size_t in = found.columnLast + 1;
        found.open = in + 1;
        if (found.open >= tokens.size() || !tokens[in].IsWord("IN") || !tokens[found.open].IsSymbol("("))
            continue;
        found.close = ClosingParenthesis(tokens, found.open);
        if (found.close != SIZE_MAX && InWhereByAndOr(tokens, first, k, found.close) &&
            IsConstantList(tokens, found.open, found.close, isConstantName, found.listColumn))
            ins.emplace(k, found);
    }
    return ins;
}

} // namespace qeldao
