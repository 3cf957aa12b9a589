// Code 703: the descriptor in which a client keeps a breakpoint at a code address. A
// source position names the line by its function, file, distance from the function's
// first line and which of the line's ranges holds the address, so that it still finds
// its code once the program has been built again; where no line is known, a label and
// an offset from it, or the bare address.
#include "breakpointqueries.h"
#include "queryrows.h"
#include "sourcefileanalysis.h"

#include <nameencoding.h>
#include <stringtext.h>
#include <symdbstrings.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

const LONG kAllRanges = 9;

// A row of the BreakpointDescription query: a range of a line with a row at the address.
struct LineRange {
    CString file;
    LONG line;
    DWORD mode;
    DWORD start;
    LONG length;
};

BOOL IsLine(const LineRange &range, const CString &file, LONG line)
{
    return range.line == line && range.file == file;
}

BOOL Holds(const LineRange &range, DWORD value)
{
    return range.start == value || value - range.start < static_cast<DWORD>(range.length);
}

void AddEntry(LabelArray &entries, const CString &name, DWORD mode, DWORD value, DWORD extra)
{
    LabelTag entry;
    entry.Name = name;
    entry.AddressMode = mode;
    entry.AddressValue = value;
    entry.AddressExtra = extra;
    entries.Add(entry);
}

// Analyses the files of the line at the address; with `everyModul`, once every module
// that has code of them is read (a header's lines have code in each module that
// inlines it). The function's first line is found only among lines whose length is
// known, so the files must be analysed before it is sought, not after.
void AnalyseFilesAt(CSymbolEngine &engine, LONG mode, DWORD value, BOOL everyModul)
{
    if (!everyModul && engine.FilesAnalysedAt(mode, value))
        return;
    CStoredQuery query(engine, IDS_Q_SOURCEFILEBYADDRESS);
    query.SetAddress(mode, static_cast<LONG>(value));
    CDBSourceLineByAddress rows(ProgramDatabase(engine));
    rows.OpenQueryDef(query);
    if (everyModul && !rows.IsEOF()) {
        CdbVariant path(static_cast<LPCSTR>(rows.m_EntryInFile));
        if (engine.EnsureModulByPath(path))
            rows.Requery();
    }
    if (AnalyseFilesOfRows(engine, rows))
        engine.NoteFilesAnalysedAt(mode, value);
}

// Analyses the files of the address and of the first line of the function that holds it.
void AnalyseFilesOfDescription(CSymbolEngine &engine, LONG mode, DWORD value, BOOL everyModul)
{
    AnalyseFilesAt(engine, mode, value, everyModul);
    const std::vector<const FunctionTag *> functions = engine.FunctionsAt(mode, static_cast<LONG>(value));
    if (!functions.empty() && functions.front()->AddressValue != value)
        AnalyseFilesAt(engine, static_cast<LONG>(functions.front()->AddressMode), functions.front()->AddressValue, FALSE);
}

// A section that holds an address.
struct SectionRange {
    LONG index;
    DWORD start;
    DWORD length;
};

// The sections that hold the address, in the query's order.
std::vector<SectionRange> SectionsAt(CSymbolEngine &engine, LONG mode, DWORD value)
{
    CStoredQuery query(engine, IDS_Q_SECTIONBYADDRESS);
    query.SetAddress(mode, static_cast<LONG>(value));
    CDBSections section(ProgramDatabase(engine));
    section.OpenQueryDef(query);
    std::vector<SectionRange> sections;
    for (; !section.IsEOF(); section.MoveNext())
        sections.push_back({section.m_SectionIndex, static_cast<DWORD>(section.m_AddressValue),
                            static_cast<DWORD>(section.m_Length)});
    return sections;
}

// The first function that holds the address and has a line with code at its start in a
// section of the address, and the lowest such line, from which the way back measures a
// line's distance (a constructor has two names at one address; the first decides).
// FALSE when none. The lines at the start are sought by mode and address, each function
// once, rather than among all the section's lines below the address.
BOOL FunctionAt(CSymbolEngine &engine, LONG mode, DWORD value, const std::vector<SectionRange> &sections,
                CString &function, LONG &firstLine)
{
    BOOL found = FALSE;
    for (const FunctionTag *holder : engine.FunctionsAt(mode, static_cast<LONG>(value))) {
        if (found && holder->Name != function)
            continue;
        const LONG holderStart = static_cast<LONG>(holder->AddressValue);
        CDBSourceLines lines(ProgramDatabase(engine));
        lines.Open(dbOpenTable);
        lines.SetCurrentIndex(LoadStringText(IDS_DB_LINEMODEADDRESSKEY));
        const CdbVariant lineMode(mode), start(holderStart);
        if (!lines.Seek("=", &lineMode, &start))
            continue;
        for (; !lines.IsEOF() && lines.m_AddressMode == mode && lines.m_AddressValue == holderStart;
             lines.MoveNext()) {
            const BOOL inSection = std::any_of(sections.begin(), sections.end(), [&](const SectionRange &section) {
                return section.index == lines.m_SectionIndex;
            });
            if (!inSection || lines.m_Length == -1)
                continue;
            if (!found)
                function = holder->Name;
            firstLine = found ? std::min(firstLine, static_cast<LONG>(lines.m_SourceLine)) : lines.m_SourceLine;
            found = TRUE;
        }
    }
    return found;
}

// Every range with code of the lines that have a row at the nearest line address at or
// below the value in its section (views of one place at -O1, or a header's line that
// runs on over the code after it), each once, in address order; where ranges start
// together, those of the line met first at the address come first, and a line's own
// in the order in which they were written. A line's ranges in every section count (a
// header line has code in each module that inlines it). The lines are gathered once
// each: a loop's lines repeat their rows at one address many times, and their ranges
// joined with every repeat would grow with its square.
void RangesOfLinesAt(CSymbolEngine &engine, LONG mode, DWORD value, std::vector<LineRange> &ranges)
{
    struct Row {
        LONG index, file, line;
    };
    std::vector<Row> atAddress;
    {
        CStoredQuery query(engine, IDS_Q_SOURCELINEOFADDRESS);
        query.SetAddress(mode, static_cast<LONG>(value));
        CDBSourceLines rows(ProgramDatabase(engine));
        rows.OpenQueryDef(query);
        for (; !rows.IsEOF(); rows.MoveNext())
            atAddress.push_back({rows.m_SourceLineIndex, rows.m_SourceFileIndex, rows.m_SourceLine});
    }
    std::sort(atAddress.begin(), atAddress.end(), [](const Row &a, const Row &b) { return a.index < b.index; });
    std::vector<LineRange> written;
    std::set<std::pair<LONG, LONG>> taken;
    for (const Row &row : atAddress) {
        if (!taken.insert({row.file, row.line}).second)
            continue;
        const CSymbolEngine::LineRows &line = engine.RowsOfLine(row.file, row.line);
        for (const CSymbolEngine::LineRow &range : line.rows) {
            if (line.known && range.length != -1)
                written.push_back(LineRange{line.entry, row.line, static_cast<DWORD>(mode),
                                            static_cast<DWORD>(range.address), range.length});
        }
    }
    // In the order of the rows' address values, as the database holds them (signed).
    std::stable_sort(written.begin(), written.end(), [](const LineRange &a, const LineRange &b) {
        return static_cast<LONG>(a.start) < static_cast<LONG>(b.start);
    });
    for (const LineRange &range : written) {
        const BOOL repeated = std::any_of(ranges.begin(), ranges.end(), [&](const LineRange &kept) {
            return kept.start == range.start && kept.length == range.length && IsLine(kept, range.file, range.line);
        });
        if (!repeated)
            ranges.push_back(range);
    }
}

// The source position of the address, with its entries; FALSE when the address has no
// line of a function whose range holds it. Several lines may have rows at the address
// (views of one place at -O1, or a header's last line that runs on over the code after
// it); `wanted` names the line to describe, else the first range that holds the address
// decides.
BOOL DescribeLine(CSymbolEngine &engine, LONG mode, LONG queryMode, DWORD value, const SourceLineChoice *wanted,
                  LabelArray &entries)
{
    const BOOL allRanges = mode == kAllRanges;
    AnalyseFilesOfDescription(engine, queryMode, value, allRanges);

    // The module is the one whose code this is, not the first that a shared section
    // relates to.
    BOOL anyModul = FALSE;
    const CString modul = BreakpointModulAt(engine, static_cast<DWORD>(queryMode), value, &anyModul);
    CString function;
    LONG functionLine = 0;
    std::vector<LineRange> ranges;
    const std::vector<SectionRange> sections = SectionsAt(engine, queryMode, value);
    if (!anyModul || !FunctionAt(engine, queryMode, value, sections, function, functionLine))
        return FALSE;
    RangesOfLinesAt(engine, queryMode, value, ranges);
    size_t found = 0;
    while (found < ranges.size() &&
           (!Holds(ranges[found], value) || (wanted && !IsLine(ranges[found], wanted->file, wanted->line))))
        ++found;
    if (found == ranges.size())
        return FALSE;
    const LineRange &holder = ranges[found];

    // The occurrence counts the line's ranges in the section of the address only, as
    // the way back counts them among the lines of the function's section: a header line
    // has ranges in every module that inlines it.
    const DWORD sectionStart = sections.empty() ? 0 : sections.front().start,
                sectionLength = sections.empty() ? 0 : sections.front().length;
    int occurrence = 0;
    for (size_t i = 0; i <= found; ++i) {
        if (IsLine(ranges[i], holder.file, holder.line) && ranges[i].start - sectionStart < sectionLength)
            ++occurrence;
    }

    CString moduls = modul, offset;
    if (allRanges) {
        // Every module that has code for the line, so that the way back finds them all.
        moduls.Empty();
        CStringArray seen;
        for (const LineRange &range : ranges) {
            if (!IsLine(range, holder.file, holder.line))
                continue;
            const CString name = BreakpointModulAt(engine, range.mode, range.start);
            BOOL known = name.IsEmpty();
            for (int i = 0; !known && i < seen.GetSize(); ++i)
                known = seen[i] == name;
            if (known)
                continue;
            seen.Add(name);
            moduls += moduls.IsEmpty() ? name : "," + name;
        }
    } else {
        // At a range's start too: an empty offset would ask for every range of the line.
        offset.Format("0x%X", static_cast<unsigned>(value - holder.start));
    }
    const CString descriptor = FormatBreakpointDescriptor(function, holder.file, holder.line, allRanges, moduls,
                                                          occurrence, holder.line - functionLine, offset);
    const int first = entries.GetSize();
    AddEntry(entries, descriptor, static_cast<DWORD>(mode), value, 0);
    if (!allRanges)
        return TRUE;
    // The first range that starts at the address takes the address's entry; a second one
    // there (a line with an empty range before its code) is an entry of its own.
    BOOL placed = FALSE;
    for (const LineRange &range : ranges) {
        if (!IsLine(range, holder.file, holder.line))
            continue;
        if (range.start != value || placed) {
            AddEntry(entries, descriptor, range.mode, range.start, static_cast<DWORD>(range.length));
            continue;
        }
        entries[first].AddressMode = range.mode;
        entries[first].AddressExtra = static_cast<DWORD>(range.length);
        placed = TRUE;
    }
    return TRUE;
}

// Whether the label's name stands once in its module: the way back finds a label by
// its module's name and its own, and would find another label of a name that stands
// twice (`goto fail;` in two functions, a label of an inlined function in each copy).
BOOL IsLabelUnique(CSymbolEngine &engine, const CString &modul, const CString &label)
{
    CString encoded;
    EncodeNameString(label, encoded);
    CStoredQuery query(engine, IDS_Q_LABELBYNAMES);
    query.Set("_ModulName", CdbVariant(static_cast<LPCSTR>(modul)));
    query.Set("_LabelName", CdbVariant(static_cast<LPCSTR>(encoded)));
    CDBSymbolInfo labels(ProgramDatabase(engine));
    labels.OpenQueryDef(query);
    int count = 0;
    for (; !labels.IsEOF() && count < 2; labels.MoveNext())
        ++count;
    return count == 1;
}

} // namespace

CString BreakpointModulAt(CSymbolEngine &engine, DWORD mode, DWORD value, BOOL *any)
{
    return engine.ModulNameAt(CdbVariant(static_cast<LONG>(mode)), CdbVariant(static_cast<LONG>(value)), any);
}

CString FormatBreakpointDescriptor(const CString &function, const CString &file, LONG line, BOOL plainMarker,
                                   const CString &moduls, int occurrence, LONG distance, const CString &offset)
{
    CString descriptor;
    descriptor.Format("'%s {%s} .%d%s;%s;%d;%d;%s;", static_cast<LPCSTR>(function), static_cast<LPCSTR>(file),
                      static_cast<int>(line), plainMarker ? "'" : "+'", static_cast<LPCSTR>(moduls), occurrence,
                      static_cast<int>(distance), static_cast<LPCSTR>(offset));
    return descriptor;
}

BOOL DescribeSourceLine(CSymbolEngine &engine, DWORD value, const SourceLineChoice &line, LabelArray &entries)
{
    CdbVariant modeValue(static_cast<LONG>(1)), addressValue(static_cast<LONG>(value));
    engine.EnsureModulAt(modeValue, addressValue);
    return DescribeLine(engine, kAllRanges, 1, value, &line, entries);
}

void DescribeBreakpoint(CSymbolEngine &engine, LONG mode, DWORD value, LabelArray &entries)
{
    CString name;
    if (!engine.DatabaseLoaded) {
        name.Format("0x%X", static_cast<unsigned>(value));
        AddEntry(entries, name, static_cast<DWORD>(mode), value, 0);
        return;
    }
    const LONG queryMode = mode == kAllRanges ? 1 : mode;
    // The module's own labels are written when the module is read.
    CdbVariant modeValue(queryMode), addressValue(static_cast<LONG>(value));
    engine.EnsureModulAt(modeValue, addressValue);
    CStoredQuery query(engine, IDS_Q_NEARESTLABELBYADDRESS);
    query.SetAddress(queryMode, static_cast<LONG>(value));
    CDBLabelDescription label(ProgramDatabase(engine));
    label.OpenQueryDef(query);
    const BOOL haveLabel = !label.IsEOF();
    const CString labelName = haveLabel ? label.m_Name : CString(), labelModul = haveLabel ? label.m_ModulName : CString();
    const DWORD labelValue = haveLabel ? static_cast<DWORD>(label.m_Data_3) : 0;
    label.Close();
    // A label whose name the module has twice does not name its place: the source line
    // does, or else the bare address.
    const BOOL uniqueLabel = haveLabel && IsLabelUnique(engine, labelModul, labelName);
    if (uniqueLabel && labelValue == value) {
        name.Format("'%s';%s;", static_cast<LPCSTR>(labelName), static_cast<LPCSTR>(labelModul));
        AddEntry(entries, name, static_cast<DWORD>(mode), value, 0);
        return;
    }
    if (DescribeLine(engine, mode, queryMode, value, nullptr, entries))
        return;
    if (uniqueLabel)
        name.Format("'%s+0x%X';%s;", static_cast<LPCSTR>(labelName), static_cast<unsigned>(value - labelValue),
                    static_cast<LPCSTR>(labelModul));
    else
        name.Format("0x%X", static_cast<unsigned>(value));
    AddEntry(entries, name, static_cast<DWORD>(mode), value, 0);
}

void CSymbolEngine::OnBreakpointDescription(CSymbolRequest &request)
{
    DescribeBreakpoint(*this, NumberParameter(request.Param1), static_cast<DWORD>(NumberParameter(request.Param2)),
                       NewResult<LabelTag>(request));
}
