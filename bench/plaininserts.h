// The rows that the module passes wrote into a symbol database, written again with
// sqlite3 directly into the database as it stood before them: each table's rows, in the
// order of their row ids (the order in which they were written), through one prepared
// INSERT per table, in one transaction, on a connection tuned as the engine's is. The
// schema, its indexes and the rows already there are the engine's own, so this is what
// writing those rows costs without the readers, the record layer and the DAO layer
// around SQLite.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace qelbench {

class PlainInserts {
public:
    PlainInserts() = default;
    ~PlainInserts();
    PlainInserts(const PlainInserts &) = delete;
    PlainInserts &operator=(const PlainInserts &) = delete;

    // Reads the rows of Symbols, Types and SourceLines that `after` holds beyond the
    // last row of each in `before`; false, with the reason in `failure`, when it cannot.
    bool Read(const std::string &before, const std::string &after, std::string &failure);
    size_t RowCount() const;
    // Writes them into `database`, a copy of `before`: the seconds it took, or a negative
    // value with the reason in `failure`.
    double Write(const std::string &database, std::string &failure) const;

private:
    struct Table {
        std::string name;
        int columns = 0;
        std::vector<sqlite3_value *> values; // row after row
    };
    std::vector<Table> m_tables;
};

} // namespace qelbench
