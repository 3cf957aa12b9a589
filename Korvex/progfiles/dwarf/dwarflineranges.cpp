#include "dwarflineranges.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// What a debugger keeps of a row: a line of a file at an address, or, with line 0, the
// mark where a file's code stops because the sequence goes on in another file or ends.
struct Entry {
    DWORD line;
    DWORD address;
    bool statement;
};

// The entries of one sequence, file by file, in the order the rows make them.
class SequenceEntries {
public:
    void Add(DWORD file, const DwarfLineRow &row)
    {
        m_files[file].push_back(Entry{row.line, row.address, row.isStatement});
    }
    // The file's code stops at `address`: its entries there have no code of their own and
    // give way to the mark; a file without entries, or whose code has stopped, needs none.
    void Stop(DWORD file, DWORD address)
    {
        std::vector<Entry> &entries = m_files[file];
        bool stopped = true;
        while (!entries.empty()) {
            stopped = entries.back().line == 0;
            if (entries.back().address != address)
                break;
            entries.pop_back();
        }
        if (!stopped)
            entries.push_back(Entry{0, address, true});
    }
    const std::map<DWORD, std::vector<Entry>> &Files() const { return m_files; }

private:
    std::map<DWORD, std::vector<Entry>> m_files;
};

// Makes the entries of the rows [first, last) of a sequence; `end` is the row that ends
// it, or null.
SequenceEntries EntriesOf(const DwarfLineRow *first, const DwarfLineRow *last, const DwarfLineRow *end)
{
    SequenceEntries entries;
    bool haveFile = false, statementHere = false;
    DWORD lastFile = 0, lastAddress = 0;
    for (const DwarfLineRow *row = first; row != last; ++row) {
        const bool fileChanged = !haveFile || row->file != lastFile;
        const bool sameAddress = row != first && row->address == lastAddress;
        const bool passedOver =
            row->line == 0 || (fileChanged && sameAddress && !row->isStatement && statementHere);
        if (!passedOver) {
            if (fileChanged && haveFile)
                entries.Stop(lastFile, row->address);
            entries.Add(row->file, *row);
            haveFile = true;
            lastFile = row->file;
        }
        if (!sameAddress)
            statementHere = false;
        statementHere = statementHere || row->isStatement;
        lastAddress = row->address;
    }
    if (end != nullptr && haveFile)
        entries.Stop(lastFile, end->address);
    return entries;
}

struct Winner {
    DWORD file;
    const Entry *entry;
};

void AddSequence(const DwarfLineRow *first, const DwarfLineRow *last, const DwarfLineRow *end,
                 std::vector<DwarfLineRange> &ranges)
{
    const SequenceEntries entries = EntriesOf(first, last, end);
    // Where code starts or stops, and which line names the code at each address: the last
    // statement among the last file's entries there, else its last entry.
    std::set<DWORD> boundaries;
    std::map<DWORD, Winner> winners;
    for (const auto &[file, list] : entries.Files()) {
        for (size_t i = 0; i < list.size(); ++i) {
            boundaries.insert(list[i].address);
            if (list[i].line == 0 || (i + 1 < list.size() && list[i + 1].address == list[i].address))
                continue;
            size_t named = i;
            while (!list[named].statement && named > 0 && list[named - 1].address == list[i].address &&
                   list[named - 1].line != 0)
                --named;
            if (!list[named].statement)
                named = i;
            winners[list[i].address] = Winner{file, &list[named]};
        }
    }

    // Each address once, also where a damaged table goes back to one.
    std::set<DWORD> done;
    std::set<std::pair<DWORD, DWORD>> placed; // file and line at the current address
    auto place = [&](DWORD address) {
        if (!done.insert(address).second)
            return;
        placed.clear();
        auto winner = winners.find(address);
        if (winner == winners.end())
            return;
        auto next = boundaries.upper_bound(address);
        const DWORD length = next != boundaries.end() ? *next - address : kDwarfLengthUnknown;
        ranges.push_back(DwarfLineRange{winner->second.file, winner->second.entry->line, address, length});
        placed.insert({winner->second.file, winner->second.entry->line});
    };
    for (const DwarfLineRow *row = first; row != last; ++row) {
        place(row->address);
        if (row->line == 0 || !row->isStatement || !placed.insert({row->file, row->line}).second)
            continue;
        ranges.push_back(DwarfLineRange{row->file, row->line, row->address, 0});
    }
}

} // namespace

std::vector<DwarfLineRange> DwarfLineRanges(const std::vector<DwarfLineRow> &rows)
{
    std::vector<DwarfLineRange> ranges;
    const DwarfLineRow *data = rows.data();
    size_t start = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].endSequence)
            continue;
        AddSequence(data + start, data + i, data + i, ranges);
        start = i + 1;
    }
    if (start < rows.size())
        AddSequence(data + start, data + rows.size(), nullptr, ranges);
    return ranges;
}
