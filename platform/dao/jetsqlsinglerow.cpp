/*
 * Finds each "IN (subquery)" whose subquery is one aggregate call over a FROM with no grouping,
 * set operator or row limit at its top level, so that it can give no more than one row.
 * FindSingleRowIns walks the tokens, pairs each '(' after IN with its ')' through
 * ClosingParenthesis, and hands that span to IsSingleRowSelect, which checks the head "SELECT AGG
 * (" and then scans what follows. Results are the indexes of the IN tokens.
 */
#include "jetsqlsinglerow.h"

namespace qeldao {

namespace {

const char *const kAggregates[] = {"MIN", "MAX", "COUNT", "SUM", "AVG"};

bool IsAggregate(const SqlToken &token)
{
    for (const char *word : kAggregates)
        if (token.IsWord(word))
            return true;
    return false;
}

// Whether tokens open+1 .. close-1 are "SELECT AGG ( ... ) FROM ..." with nothing at
// their top level that could give more rows than one.
bool IsSingleRowSelect(const std::vector<SqlToken> &tokens, size_t open, size_t close)
{
    size_t k = open + 1;
    // With open at 5, "( SELECT MAX ( id ) FROM T )" needs SELECT at 6, MAX at 7 and '(' at 8, all
    // before the closing parenthesis.
    if (k + 2 >= close || !tokens[k].IsWord("SELECT") || !IsAggregate(tokens[k + 1]) ||
        !tokens[k + 2].IsSymbol("("))
        return false;
    const size_t call = ClosingParenthesis(tokens, k + 2);
    // FROM must follow the aggregate's ')' at once, so "MAX(a) + 1" or a second column fails the
    // test.
    if (call == SIZE_MAX || call + 1 >= close || !tokens[call + 1].IsWord("FROM"))
        return false;
    int depth = 0;
    // Keywords inside nested parentheses, such as a subquery in the WHERE clause, raise or lower
    // depth and are not checked.
    for (size_t j = call + 1; j < close; ++j) {
        if (tokens[j].IsSymbol("("))
            ++depth;
        else if (tokens[j].IsSymbol(")"))
            --depth;
        else if (depth == 0 && (tokens[j].IsWord("GROUP") || tokens[j].IsWord("HAVING") || tokens[j].IsWord("UNION") ||
                                tokens[j].IsWord("INTERSECT") || tokens[j].IsWord("EXCEPT") ||
                                tokens[j].IsWord("LIMIT") || tokens[j].IsWord("TOP")))
            return false;
    }
    return true;
}

} // namespace

std::set<size_t> FindSingleRowIns(const std::vector<SqlToken> &tokens, size_t first)
{
    std::set<size_t> ins;
    for (size_t k = first; k + 1 < tokens.size(); ++k) {
        if (!tokens[k].IsWord("IN") || !tokens[k + 1].IsSymbol("(") || (k > first && tokens[k - 1].IsWord("NOT")))
            continue;
        const size_t close = ClosingParenthesis(tokens, k + 1);
        if (close != SIZE_MAX && IsSingleRowSelect(tokens, k + 1, close))
            ins.insert(k);
    }
    return ins;
}

} // namespace qeldao
