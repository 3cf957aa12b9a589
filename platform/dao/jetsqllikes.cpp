#include "jetsqllikes.h"

namespace qeldao {

namespace {

// Whether the SELECT that the token at `at` belongs to reads one table or query alone.
// In a join the planner, without statistics of the rows, may drive the join from the
// rows of that name (every parameter of the program of one name) rather than from the
// row that the other side seeks (the function at an address), so only such SELECTs are
// given the comparison.
bool ReadsOneSource(const std::vector<SqlToken> &tokens, size_t first, size_t at)
{
    size_t select = SIZE_MAX;
    for (size_t j = at, depth = 0; j-- > first;) {
        if (tokens[j].IsSymbol(")")) {
            ++depth;
        } else if (tokens[j].IsSymbol("(")) {
            depth -= depth > 0 ? 1 : 0;
        } else if (depth == 0 && tokens[j].IsWord("SELECT")) {
            select = j;
            break;
        }
    }
    if (select == SIZE_MAX)
        return false;
    size_t from = SIZE_MAX, end = tokens.size();
    for (size_t j = select + 1, depth = 0; j < tokens.size(); ++j) {
        const SqlToken &token = tokens[j];
        if (token.IsSymbol("(")) {
            ++depth;
        } else if (token.IsSymbol(")")) {
            if (depth == 0) {
                end = j;
                break;
            }
            --depth;
        } else if (depth == 0 && from == SIZE_MAX && token.IsWord("FROM")) {
            from = j;
        } else if (depth == 0 && from != SIZE_MAX &&
                   (token.IsWord("WHERE") || token.IsWord("ORDER") || token.IsWord("GROUP") ||
                    token.IsWord("HAVING") || token.IsWord("UNION") || token.IsSymbol(";"))) {
            end = j;
            break;
        }
    }
    if (from == SIZE_MAX)
        return false;
    const size_t count = end - from - 1;
    return (count == 1 && tokens[from + 1].IsName()) ||
           (count == 2 && tokens[from + 1].IsName() && tokens[from + 2].IsName()) ||
           (count == 3 && tokens[from + 1].IsName() && tokens[from + 2].IsWord("AS") && tokens[from + 3].IsName());
}

} // namespace

std::map<size_t, LiteralLike> FindLiteralLikes(const std::vector<SqlToken> &tokens, size_t first,
                                               const std::function<bool(const std::string &)> &isParameter)
{
    std::map<size_t, LiteralLike> likes;
    for (size_t k = first + 1; k + 1 < tokens.size(); ++k) {
        const SqlToken &pattern = tokens[k + 1];
        if (!tokens[k].IsWord("LIKE") || !pattern.IsName() || !isParameter(pattern.text) ||
            (k + 2 < tokens.size() && tokens[k + 2].IsSymbol(".")))
            continue;
        // "T.C LIKE p", "C LIKE p" or "(T.C) LIKE p"; "NOT LIKE" is left as it is.
        LiteralLike found{0, 0, k + 1};
        size_t start = SIZE_MAX, last = 0;
        if (tokens[k - 1].IsSymbol(")")) {
            size_t open = k - 1;
            for (int depth = 0; open > first; --open) {
                depth += tokens[open].IsSymbol(")") ? 1 : tokens[open].IsSymbol("(") ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (tokens[open].IsSymbol("(") && ColumnAt(tokens, open + 1, k - 1, last) && last + 1 == k - 1) {
                start = open;
                found.columnFirst = open + 1;
                found.columnLast = last;
            }
        } else {
            for (size_t from : {k - 1, k >= first + 3 ? k - 3 : k - 1}) {
                if (start == SIZE_MAX && from >= first && ColumnAt(tokens, from, k, last) && last + 1 == k &&
                    !(from > first && tokens[from - 1].IsSymbol("."))) {
                    start = from;
                    found.columnFirst = from;
                    found.columnLast = last;
                }
            }
        }
        if (start != SIZE_MAX && ReadsOneSource(tokens, first, k))
            likes.emplace(start, found);
    }
    return likes;
}

bool IsLiteralPattern(std::string_view pattern)
{
    return pattern.find_first_of("*?#[") == std::string_view::npos;
}

} // namespace qeldao
