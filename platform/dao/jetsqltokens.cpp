/*
 * Splits a Jet SQL statement into words, bracketed names, strings, numbers and one- or
 * two-character symbols, each with its byte span in the statement. The scanners that rewrite
 * statements work on that vector through the two helpers here: ClosingParenthesis pairs a '(' with
 * its ')', and ColumnAt takes a "C" or "T.C" column reference. Keywords are matched by IsWord
 * through SameName, not by exact text.
 */
#include "jetsqltokens.h"

#include "jeterror.h"
#include "jetnames.h"

namespace qeldao {

namespace {

bool IsNameStart(unsigned char c)
{
    // Bytes from 0x80 up count as name letters, so a name holding non-ASCII characters of the code
    // page stays one word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsNamePart(unsigned char c)
{
    // Digits and '$' may continue a name but not start it: "1a" gives the number "1" and then the
    // word "a".
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool SqlToken::IsWord(std::string_view keyword) const
{
    return kind == Word && SameName(text, keyword);
}

std::vector<SqlToken> TokenizeJetSql(std::string_view sql, const char *source)
{
    std::vector<SqlToken> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    // Past the end at() gives 0, so the lookahead for a doubled quote, a '.' or an exponent needs
    // no bounds check.
    auto at = [&](size_t k) { return k < n ? static_cast<unsigned char>(sql[k]) : 0; };
    while (i < n) {
        unsigned char c = at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        SqlToken token{SqlToken::Symbol, std::string(), i, i};
        if (IsNameStart(c)) {
            size_t k = i + 1;
            while (k < n && IsNamePart(at(k)))
                ++k;
            token.kind = SqlToken::Word;
            token.text = std::string(sql.substr(i, k - i));
            i = k;
        } else if (c == '[') {
            // The name ends at the first ']'; no escape for ']' is read, and the text between is
            // kept as written.
            size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos)
                ThrowJet(source, JET_SYNTAX, std::string(sql.substr(i)));
            token.kind = SqlToken::Bracketed;
            token.text = std::string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\'' || c == '"') {
            size_t k = i + 1;
            for (;;) {
                if (k >= n)
                    ThrowJet(source, JET_SYNTAX, std::string(sql.substr(i)));
                // 'it''s' gives the text it's: the first of the doubled quotes is skipped and the
                // second is appended.
                if (at(k) == c) {
                    if (at(k + 1) != c)
                        break;
                    ++k; // a doubled quote stands for one
                }
                token.text += static_cast<char>(at(k));
                ++k;
            }
            token.kind = SqlToken::String;
            i = k + 1;
        } else if (IsDigit(c) || (c == '.' && IsDigit(at(i + 1)))) {
            size_t k = i;
            while (IsDigit(at(k)))
                ++k;
            if (at(k) == '.') {
                ++k;
                while (IsDigit(at(k)))
                    ++k;
            }
            // The exponent is taken only when digits follow it, so "1e" gives the number "1" and
            // the word "e".
            if ((at(k) == 'e' || at(k) == 'E') &&
                (IsDigit(at(k + 1)) || ((at(k + 1) == '+' || at(k + 1) == '-') && IsDigit(at(k + 2))))) {
                k += 2;
                while (IsDigit(at(k)))
                    ++k;
            }
            token.kind = SqlToken::Number;
            token.text = std::string(sql.substr(i, k - i));
            i = k;
        } else {
            static const char *const kPairs[] = {"<>", "<=", ">=", "!=", "==", "||"};
            size_t length = 1;
            // Any character outside these pairs, a lone '!' or '=' among them, becomes a
            // one-character symbol.
            for (const char *pair : kPairs)
                if (c == static_cast<unsigned char>(pair[0]) && at(i + 1) == static_cast<unsigned char>(pair[1]))
                    length = 2;
            token.text = std::string(sql.substr(i, length));
            i += length;
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

size_t ClosingParenthesis(const std::vector<SqlToken> &tokens, size_t open)
{
    // Depth counts from the '(' at `open` itself; with no matching ')' before the end the result
    // is SIZE_MAX.
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].IsSymbol("("))
            ++depth;
        else if (tokens[k].IsSymbol(")") && --depth == 0)
            return k;
    }
    return SIZE_MAX;
}

namespace {

bool IsColumnName(const SqlToken &token)
{
    // IsWord accepts only bare words, so a bracketed "[AND]" or "[Null]" still counts as a column
    // name.
    return token.IsName() && !token.text.empty() && token.text[0] != '_' && !token.IsWord("NULL") &&
           !token.IsWord("True") && !token.IsWord("False") && !token.IsWord("NOT") && !token.IsWord("OR") &&
           !token.IsWord("AND");
}

} // namespace

bool ColumnAt(const std::vector<SqlToken> &tokens, size_t k, size_t end, size_t &last)
{
    // The dotted form is tried first, and the bare form refuses a name followed by '.', so "T" of
    // "T.C" is never taken alone.
    if (k + 2 < end && tokens[k].IsName() && tokens[k + 1].IsSymbol(".") && IsColumnName(tokens[k + 2])) {
        last = k + 2;
        return true;
    }
    if (k < end && IsColumnName(tokens[k]) && !(k + 1 < end && tokens[k + 1].IsSymbol("."))) {
        last = k;
        return true;
    }
    return false;
}

} // namespace qeldao
