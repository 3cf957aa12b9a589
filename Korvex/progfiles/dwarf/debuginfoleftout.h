// What a load leaves out of a program's debugging information, told once per load as a
// warning through the diagnostics: the units of ".debug_info" that the DWARF 2 reader
// does not read (of another version, in the 64-bit format, with addresses of another size,
// damaged) and the debugging sections that are compressed, which the readers do not
// inflate.
#pragma once

#include <afx.h>

#include "dwarf2entries.h"

#include <vector>

// The warning's text, "" when nothing is left out. `units` are the DWARF 2 sections, or
// null when the file is not read as DWARF 2; `unitsRead` the units that became modules.
CString DescribeDebugInformationLeftOut(const Dwarf2Sections *units, DWORD unitsRead,
                                        const std::vector<CString> &compressed);
