// Where a Jet SQL "X IN (SELECT C FROM T WHERE ...)" whose subquery holds constants only
// may be asked of X's row alone. Internal to the library.
//
// Such a subquery gives one list for every row, and SQLite makes the whole list before
// it looks at the first row: the names of every global of the program, say, to learn
// whether one of the few names that hide a global is among them. Asked as
//   EXISTS (SELECT 1 FROM (SELECT C FROM T WHERE ...) AS "qel.in" WHERE "qel.in".C = X)
// it is one seek on an index of C for each row. The two differ where the IN is Null (X
// Null, or no match and a Null in the list) and EXISTS is false: inside a WHERE clause,
// joined to the clause by AND and OR only, both leave the row out, so only such INs are
// written so.
#pragma once

#include "jetsqltokens.h"

#include <functional>
#include <map>
#include <string>

namespace qeldao {

struct ConstantIn {
    size_t columnLast; // X from the key of the map to here
    size_t open, close; // the subquery's parentheses
    size_t listColumn;  // C's last token
};

// The INs of `tokens` from `first` on that may be written so, by X's first token.
// `isConstantName` takes a name that stands for a value of the row's table or a
// constant: false for parameters and stored queries.
std::map<size_t, ConstantIn> FindConstantIns(const std::vector<SqlToken> &tokens, size_t first,
                                             const std::function<bool(const SqlToken &)> &isConstantName);

} // namespace qeldao
