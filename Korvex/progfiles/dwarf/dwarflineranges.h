// The code ranges of the lines of a DWARF line table, as a source-level debugger shows
// them, for the source lines that the module pass writes.
//
// Optimised code makes a line table that a walk from row to row misreads: several rows
// at one address (gcc's views), some of them no statement, and rows of an included file
// or of a header's inline function between the rows of the file being compiled. gdb is
// the reference here: a row's code ends at the next address of the sequence that holds
// a row, whatever its file; where several rows share an address the last statement row
// there names the line (the last row, when none there is a statement); and a non-statement
// row where the file changes at an address that a statement already holds is passed
// over, as are rows of line 0. Every other statement row still names a line that a
// breakpoint can be set on: it gets a range of no length at its address.
#pragma once

#include <afx.h>

#include "dwarflineprogram.h"

#include <vector>

// The length of the last range of a sequence that has no end row (a cut line program).
const DWORD kDwarfLengthUnknown = 0xFFFFFFFF;

struct DwarfLineRange {
    DWORD file;    // the line table's file number
    DWORD line;
    DWORD address;
    DWORD length;  // 0: a statement of the line at the address, whose code another line names
};

// The ranges of the rows, sequence by sequence and by address within each; at an address
// the line that names its code comes first, then the lines of no length in the order of
// their rows.
std::vector<DwarfLineRange> DwarfLineRanges(const std::vector<DwarfLineRow> &rows);
