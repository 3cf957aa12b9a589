// Where a Jet SQL "X LIKE [p]" may be written "X = p", for a run whose pattern p holds
// no wildcard. Internal to the library.
//
// Jet's LIKE without '*', '?', '#' or '[' matches the text that equals the pattern but
// for the case of ASCII letters, which is what "=" does on a text column (compared
// blind to ASCII case, byte by byte, over the whole length); both are Null when X or p
// is Null. They would differ only on a value of X that is no text, which LIKE reads as
// its text: a Text field holds none, since SQLite stores a number given to a text
// column as its text and the layer binds no blobs. "=" is a seek on an index of X.
// The pattern is known only as the query runs: the layer keeps the statement of both
// forms and runs this one when every pattern parameter holds a text without a wildcard.
// Only the LIKEs of a SELECT of one table or query are written so (jetsqllikes.cpp).
#pragma once

#include "jetsqltokens.h"

#include <functional>
#include <map>
#include <string>

namespace qeldao {

struct LiteralLike {
    size_t columnFirst, columnLast; // X, the tokens of a column
    size_t pattern;                 // the parameter's token
};

// The comparisons of `tokens`, from `first` on, by their first token (X's, or a '('
// around it), whose pattern is a parameter that `isParameter` takes by its name and
// whose left side is a column.
std::map<size_t, LiteralLike> FindLiteralLikes(const std::vector<SqlToken> &tokens, size_t first,
                                               const std::function<bool(const std::string &)> &isParameter);

// Whether a pattern holds none of Jet's wildcards.
bool IsLiteralPattern(std::string_view pattern);

} // namespace qeldao
