// The rows of source lines, held while no line can have changed: a breakpoint
// description asks the ranges of every line at an address, and the descriptions of one
// stop, or of the lines of a file one after another, meet the same lines again (a loop's
// lines share their addresses), so each line's rows are read once; and the lines of one
// function share the function's start, whose files need to be found analysed once.
#include "queryrows.h"

#include <stringtext.h>
#include <symdbstrings.h>

#include <algorithm>
#include <climits>

namespace {

// Lines held at most: a session that walks the lines of a large program starts over
// rather than holding them all.
const size_t kMostLines = 16384;

} // namespace

const CSymbolEngine::LineRows &CSymbolEngine::RowsOfLine(LONG fileIndex, LONG line)
{
    const std::pair<LONG, LONG> key(fileIndex, line);
    auto held = m_LineRows.find(key);
    if (held != m_LineRows.end())
        return held->second;
    if (m_LineRows.size() >= kMostLines)
        m_LineRows.clear();
    LineRows read{FALSE, CString(), {}};
    // The file's text comes with any line of it held already.
    auto ofFile = m_LineRows.lower_bound({fileIndex, LONG_MIN});
    if (ofFile != m_LineRows.end() && ofFile->first.first == fileIndex) {
        read.known = ofFile->second.known;
        read.entry = ofFile->second.entry;
    } else {
        CDBSourceFiles file(ProgramDatabase(*this));
        file.Open(dbOpenTable);
        file.SetCurrentIndex(LoadStringText(IDS_DB_SOURCEFILEINDEXKEY));
        CdbVariant index(fileIndex);
        read.known = file.Seek("=", &index);
        if (read.known)
            read.entry = file.m_EntryInFile;
    }
    if (read.known) {
        CStoredQuery query(*this, IDS_Q_SOURCELINERANGESBYINDEX);
        query.Set("_SourceFileIndex", fileIndex);
        query.Set("_SourceLine", line);
        CDBSourceLines rows(ProgramDatabase(*this));
        rows.OpenQueryDef(query);
        std::vector<std::pair<LONG, LineRow>> written;
        for (; !rows.IsEOF(); rows.MoveNext())
            written.push_back({rows.m_SourceLineIndex, LineRow{rows.m_AddressMode, rows.m_AddressValue,
                                                               rows.m_Length, rows.m_SectionIndex}});
        std::sort(written.begin(), written.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[index, row] : written)
            read.rows.push_back(row);
    }
    return m_LineRows.emplace(key, std::move(read)).first->second;
}

BOOL CSymbolEngine::FilesAnalysedAt(LONG mode, DWORD value) const
{
    return m_FilesAnalysedAt.count({mode, value}) != 0;
}

void CSymbolEngine::NoteFilesAnalysedAt(LONG mode, DWORD value)
{
    if (m_FilesAnalysedAt.size() >= kMostLines)
        m_FilesAnalysedAt.clear();
    m_FilesAnalysedAt.insert({mode, value});
}

void CSymbolEngine::ForgetFileLines()
{
    m_LineRows.clear();
    m_FilesAnalysedAt.clear();
}
