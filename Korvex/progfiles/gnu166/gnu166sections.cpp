/*
 * Reads a GNU C166 program's layout and symbol table for the globals level that derives from it.
 * ReadSections clears the section and module lists and reads and dumps the header. CheckLayout
 * then fixes where the symbol, string and section tables lie, ReadSectionTable fills the download
 * and the section list, and WalkSymbols turns ".text" and ".end" markers into modules while
 * handing every other symbol to ProcessSymbol. Each closing module gets AddSection under its
 * number, then EndModule, and sections that no module claims are numbered after the modules. The
 * hooks here only answer 1, so this level on its own dumps and downloads.
 */
#include "gnu166sections.h"

#include "c16xinfo.h"
#include "dumpnames.h"
#include "gnu166check.h"
#include "symbolcodes.h"

// A module opened at its ".text" marker. Open stays TRUE until an ".end" with the same Stem or the
// end of the walk closes it, and closed entries are never matched again.
struct CGNU166Sections::OpenModule {
    SectionTag Entry; // Name: the ".text" marker's
    CString Stem;     // the name without ".text"
    DWORD FileOffset;
    BOOL Open;
};

CGNU166Sections::CGNU166Sections(DWORD programId, IUnknown *host) : CQelTargetFile(programId, host) {}

CGNU166Sections::~CGNU166Sections() = default;

// Only a result of 1 accepts the file; any other result reports the check's refusal text and is
// passed back unchanged.
int CGNU166Sections::IsFileType(HANDLE file)
{
    CString refusal;
    const int result = CheckGnu166Header(file, &refusal);
    if (result != 1)
        RefuseFileType(refusal);
    return result;
}

int CGNU166Sections::ProcessSymbol(const Gnu166Symbol &, const CString &, DWORD)
{
    return 1;
}

int CGNU166Sections::AddModule(int, DWORD, const SectionTag &)
{
    return 1;
}

int CGNU166Sections::AddSection(int, SectionTag *)
{
    return 1;
}

int CGNU166Sections::EndModule(int)
{
    return 1;
}

int CGNU166Sections::ReadSections(HWND progressWindow)
{
    // Both lists are cleared so that a repeated pass starts empty instead of appending to the last
    // pass's sections and modules.
    m_sections.clear();
    m_modules.clear();
    // The header is dumped before the layout is checked, so that a damaged file's dump
    // shows the sizes that do not fit.
    if (GetView() == nullptr || GetViewSize() < GNU166_HEADER_SIZE) {
        SetFailure(QEL_LOAD_READER_FAILED, "The file is too short for a GNU C166 program.");
        return 0;
    }
    m_header = ReadGnu166Header(GetView());
    DumpHeader();
    // The order matters: the section table's offsets come from CheckLayout, and the walk names
    // modules' sections from the list the table fills. Each step sets its own failure.
    if (!CheckLayout() || !ReadSectionTable() || !WalkSymbols(progressWindow))
        return 0;
    FlushDump();
    // Once the walk has succeeded, the download alone decides the pass's result.
    return DownloadPattern(progressWindow, 2) ? 1 : 0;
}

BOOL CGNU166Sections::CheckLayout()
{
    const BYTE *view = GetView();
    const uint64_t size = GetViewSize();
    // Sums are made in 64 bits so that large sizes from a damaged header cannot wrap. With Text
    // 0x100 and Data 0x20 the symbols start at GNU166_HEADER_SIZE + 0x120, and the strings start
    // Symbols bytes later.
    const uint64_t symbols = uint64_t(GNU166_HEADER_SIZE) + m_header.Text + m_header.Data;
    const uint64_t strings = symbols + m_header.Symbols;
    if (m_header.Symbols % GNU166_ENTRY_SIZE != 0) {
        SetFailure(QEL_LOAD_READER_FAILED, "The symbol table's size %u is not a multiple of 12.", m_header.Symbols);
        return FALSE;
    }
    // The last 8 bytes must lie after the strings' start, because the word at size - 8 is read
    // next as the section table's offset.
    if (strings + 8 > size) {
        SetFailure(QEL_LOAD_READER_FAILED,
                   "The text, data and symbols (%u, %u and %u bytes) do not fit in the file of %llu bytes.",
                   m_header.Text, m_header.Data, m_header.Symbols, static_cast<unsigned long long>(size));
        return FALSE;
    }
    // The section table's entries run from T + 4 to the end of the file, or to the word
    // of T and the one after it: no file tells which, so whichever fits whole is taken.
    const uint64_t table = ReadGnu166Word(view + size - 8);
    uint64_t entriesEnd = 0;
    // The two tests cannot both pass, because their remainders differ by 8. Example: with a file
    // of 1000 bytes, T = 900 leaves 96 bytes, so there are 8 entries up to the end. T = 904 fails
    // the first test, leaves 84 bytes before the last 8, and so gives 7 entries ending at 992.
    if (table >= strings && table + 4 <= size && (size - table - 4) % GNU166_ENTRY_SIZE == 0)
        entriesEnd = size;
    else if (table >= strings && table + 12 <= size && (size - table - 12) % GNU166_ENTRY_SIZE == 0)
        entriesEnd = size - 8;
    else {
        SetFailure(QEL_LOAD_READER_FAILED, "The section table's offset %llu does not fit the file of %llu bytes.",
                   static_cast<unsigned long long>(table), static_cast<unsigned long long>(size));
        return FALSE;
    }
    m_nSymbolTable = static_cast<DWORD>(symbols);
    m_nSymbolCount = m_header.Symbols / GNU166_ENTRY_SIZE;
    m_nStrings = static_cast<DWORD>(strings);
    // The strings end where the section table's word at T begins, which bounds GetSymbolName.
    m_nStringsEnd = static_cast<DWORD>(table);
    m_nEntries = static_cast<DWORD>(table + 4);
    m_nEntryCount = static_cast<DWORD>((entriesEnd - table - 4) / GNU166_ENTRY_SIZE);
    return TRUE;
}

void CGNU166Sections::DumpHeader()
{
    // The model and code reach the program info even when nothing is dumped.
    if (CGNUC16xInfo *info = dynamic_cast<CGNUC16xInfo *>(GetProgramInfo())) {
        info->m_nGnuValue1 = m_header.Model;
        info->m_nGnuValue2 = m_header.Code;
    }
    if (!IsDumping())
        return;
    DumpPrintf("GNU166 magic:%*Xh\n", 16, m_header.Magic);
    DumpPrintf("Code:%*s\n", 25, static_cast<LPCSTR>(ValueName(g_gnu166CodeNames, m_header.Code)));
    DumpPrintf("Model:%*s\n", 24, static_cast<LPCSTR>(ValueName(g_gnu166ModelNames, m_header.Model)));
    DumpPrintf("Text:%*u\n", 25, m_header.Text);
    DumpPrintf("Data:%*u\n", 25, m_header.Data);
    DumpPrintf("BSS:%*u\n", 26, m_header.Bss);
    DumpPrintf("Symbols:%*u\n", 22, m_header.Symbols);
    DumpPrintf("Start address:%*Xh\n", 15, m_header.Start);
    DumpPrintf("Reloc info (text):%*u\n", 12, m_header.TextRelocations);
    DumpPrintf("Reloc info (data):%*u\n", 12, m_header.DataRelocations);
}

BOOL CGNU166Sections::ReadSectionTable()
{
    const BYTE *view = GetView();
    // Two cursors walk the text and data images. Each code or data entry takes its bytes from the
    // next unused part of its own image, in table order.
    uint64_t text = GNU166_HEADER_SIZE;
    const uint64_t textEnd = text + m_header.Text;
    uint64_t data = textEnd;
    const uint64_t dataEnd = data + m_header.Data;
    // The run of special-jump entries that follow each other without a gap.
    SectionTag jumps;
    BOOL jumpsOpen = FALSE;

    DumpPrintf("\nSections:\n");
    for (DWORD i = 0; i < m_nEntryCount; ++i) {
        const BYTE *entry = view + m_nEntries + uint64_t(i) * GNU166_ENTRY_SIZE;
        const DWORD type = ReadGnu166Word(entry);
        const DWORD length = ReadGnu166Word(entry + 4);
        const DWORD address = ReadGnu166Word(entry + 8);
        const DWORD number = i + 1;
        DumpPrintf("\nNumber:%*u\n", 13, number);
        DumpPrintf("Typ:%*s\n", 16, static_cast<LPCSTR>(ValueName(g_gnu166SectionTypeNames, type)));
        DumpPrintf("Length:%*u\n", 13, length);
        DumpPrintf("Address:%*Xh\n\n", 11, address);
        if (type == GNU166_SECTION_CODE || type == GNU166_SECTION_DATA) {
            const BOOL code = type == GNU166_SECTION_CODE;
            uint64_t &running = code ? text : data;
            // Example: with a text image of 0x100 bytes, code entries of 0x80 and 0x90 bytes fail
            // at the second, which would run to 0x110.
            if (running + length > (code ? textEnd : dataEnd)) {
                SetFailure(QEL_LOAD_READER_FAILED, "Section %u (%u bytes) runs past the end of the %s image.", number,
                           length, code ? "text" : "data");
                return FALSE;
            }
            // The address and length are checked in 64 bits, so a section cannot wrap past the end
            // of the 32-bit address space.
            if (uint64_t(address) + length > 0x100000000ull) {
                SetFailure(QEL_LOAD_READER_FAILED, "Section %u runs past the end of the address space.", number);
                return FALSE;
            }
            const BYTE *bytes = view + running;
            running += length;
            DumpHex(address, bytes, length);
            AddDownloadRange(CAddressValue(address, SYAM_ABSOLUTE, 0), length, code ? 1 : 3, bytes);
            SectionTag section;
            section.Type = code ? TYSE_CODE : TYSE_DATA;
            section.AddressValue = address;
            section.Length = length;
            // The name carries the entry's 1-based number; for example, the third entry becomes
            // "text@3".
            section.Name.Format(code ? "text@%u" : "data@%u", number);
            m_sections.push_back(section);
        } else if (type == GNU166_SECTION_SPECIAL_JUMPS) {
            // The entry's length word is the code itself: a jump of 4 bytes.
            DumpHex(address, entry + 4, 4);
            AddDownloadRange(CAddressValue(address, SYAM_ABSOLUTE, 0), 4, 1, entry + 4);
            // Adjacent jumps merge into one run: entries at 0x200 and 0x204 give one section of 8
            // bytes. Entries of other types between them do not break the run.
            if (jumpsOpen && uint64_t(jumps.AddressValue) + jumps.Length == address) {
                jumps.Length += 4;
                continue;
            }
            if (jumpsOpen) {
                // A closed run is named by the number of the entry that starts the next run, not
                // by its own first entry.
                jumps.Name.Format("text@%u", number);
                m_sections.push_back(jumps);
            }
            jumps = SectionTag();
            jumps.Type = TYSE_CODE;
            jumps.AddressValue = address;
            jumps.Length = 4;
            jumpsOpen = TRUE;
        }
    }
    if (jumpsOpen) {
        // The last run takes the number one past the last entry.
        jumps.Name.Format("text@%u", m_nEntryCount + 1);
        m_sections.push_back(jumps);
    }
    FlushDump();
    return TRUE;
}

BOOL CGNU166Sections::GetSymbolName(DWORD offset, CString *name) const
{
    name->Empty();
    // Offset 0 means no name: the result is an empty string and TRUE.
    if (offset == 0)
        return TRUE;
    const uint64_t start = uint64_t(m_nStrings) + offset;
    if (start >= m_nStringsEnd)
        return FALSE;
    const char *text = reinterpret_cast<const char *>(GetView() + start);
    const size_t room = static_cast<size_t>(m_nStringsEnd - start);
    // The search for the terminating NUL is bounded by T. A name with no NUL before T fails
    // instead of being read into the section table.
    const size_t length = strnlen(text, room);
    if (length == room)
        return FALSE;
    *name = CString(text, static_cast<int>(length));
    return TRUE;
}

Gnu166Symbol CGNU166Sections::ReadSymbol(DWORD fileOffset) const
{
    return ReadGnu166Symbol(GetView() + fileOffset);
}

BOOL CGNU166Sections::IsModuleMarker(const Gnu166Symbol &symbol, const CString &name, LPCSTR suffix)
{
    // Only N_TEXT symbols can be markers. The suffix is compared from the last '.',
    // case-sensitively, so "crt0.text" matches ".text" but "crt0.text.o" does not.
    if (symbol.Type != GNU166_N_TEXT)
        return FALSE;
    const int dot = name.ReverseFind('.');
    return dot >= 0 && name.Mid(dot) == suffix;
}

BOOL CGNU166Sections::FindCodeSectionEnd(DWORD address, DWORD *end) const
{
    for (const SectionTag &section : m_sections) {
        // Ranges are half-open: a section at 0x1000 of 0x100 bytes holds 0x10FF but not 0x1100.
        // The first code section that holds the address wins.
        if (section.Type == TYSE_CODE && address >= section.AddressValue &&
            uint64_t(address) < uint64_t(section.AddressValue) + section.Length) {
            *end = section.AddressValue + section.Length;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CGNU166Sections::WalkSymbols(HWND progressWindow)
{
    DumpPrintf("\nSymbol table:\n");
    PostProgressStart(progressWindow, m_nSymbolCount);
    for (DWORD i = 0; i < m_nSymbolCount; ++i) {
        const DWORD fileOffset = m_nSymbolTable + i * GNU166_ENTRY_SIZE;
        const Gnu166Symbol symbol = ReadSymbol(fileOffset);
        CString name;
        // A name outside the string table stops the whole walk, not just this symbol.
        if (!GetSymbolName(symbol.NameOffset, &name)) {
            SetFailure(QEL_LOAD_READER_FAILED, "The name of symbol %u (offset %u) lies outside the string table.",
                       i + 1, symbol.NameOffset);
            return FALSE;
        }
        if (IsDumping()) {
            DumpPrintf("\n<%u>\n", i + 1);
            DumpPrintf("\"%s\"\n", static_cast<LPCSTR>(name));
            // The low five bits name the symbol's type. Values above 31 are stabs entries and are
            // dumped by their debug name as well.
            DumpPrintf("TypeInfo:%*s\n", 11, static_cast<LPCSTR>(ValueName(g_gnu166SymbolTypeNames, symbol.Type & 0x1F)));
            if (symbol.Type > 31)
                DumpPrintf("DebugInfo:%*s\n", 10, static_cast<LPCSTR>(ValueName(g_gnu166StabNames, symbol.Type)));
            DumpPrintf("Other:%*x\n", 14, symbol.Other);
            DumpPrintf("Description:%*Xh\n", 7, symbol.Description);
            DumpPrintf("Value:%*Xh\n", 13, symbol.Value);
        }
        PostProgressPosition(progressWindow, i + 1);

        if (IsModuleMarker(symbol, name, ".text")) {
            OpenModule module;
            module.Entry.Type = TYSE_CODE;
            module.Entry.AddressValue = symbol.Value;
            module.Entry.Name = name;
            // The stem drops the five characters of ".text", so "crt0.text" opens module "crt0".
            module.Stem = name.Left(name.GetLength() - 5);
            module.FileOffset = fileOffset;
            module.Open = TRUE;
            m_modules.push_back(module);
            // Modules are numbered from 1 in marker order, which is also the index plus one that
            // CloseModule uses.
            if (AddModule(static_cast<int>(m_modules.size()), fileOffset, module.Entry) != 1)
                return FALSE;
            continue;
        }
        if (IsModuleMarker(symbol, name, ".end")) {
            // "x.end" closes the open module "x".
            const CString stem = name.Left(name.GetLength() - 4);
            // The first still-open module with this stem is closed. An ".end" that matches no open
            // module is skipped silently.
            for (size_t m = 0; m < m_modules.size(); ++m) {
                if (!m_modules[m].Open || m_modules[m].Stem != stem)
                    continue;
                if (symbol.Value < m_modules[m].Entry.AddressValue) {
                    SetFailure(QEL_LOAD_READER_FAILED, "The end of module %s (%Xh) lies below its start (%Xh).",
                               static_cast<LPCSTR>(stem), symbol.Value, m_modules[m].Entry.AddressValue);
                    return FALSE;
                }
                // The length is end minus start; for example, start 0x2000 and end 0x2400 give
                // 0x400.
                if (!CloseModule(m, symbol.Value - m_modules[m].Entry.AddressValue))
                    return FALSE;
                break;
            }
            continue;
        }
        // The other markers are neither modules nor handed to ProcessSymbol.
        if (IsModuleMarker(symbol, name, ".data") || IsModuleMarker(symbol, name, ".obj") ||
            IsModuleMarker(symbol, name, ".o"))
            continue;
        if (ProcessSymbol(symbol, name, fileOffset) != 1)
            return FALSE;
    }
    // A module without its ".end" ends with the code section that holds its start.
    for (size_t m = 0; m < m_modules.size(); ++m) {
        if (!m_modules[m].Open)
            continue;
        DWORD end = m_modules[m].Entry.AddressValue;
        // When no code section holds the start, end stays at the start, so the module closes with
        // length 0.
        FindCodeSectionEnd(m_modules[m].Entry.AddressValue, &end);
        if (!CloseModule(m, end - m_modules[m].Entry.AddressValue))
            return FALSE;
    }
    // The remaining sections follow the modules' numbers: after 3 modules, the first gets 4.
    // Sections whose names CloseModule emptied are skipped.
    int number = static_cast<int>(m_modules.size());
    for (SectionTag &section : m_sections) {
        if (!section.Name.IsEmpty() && AddSection(++number, &section) != 1)
            return FALSE;
    }
    FlushDump();
    return TRUE;
}

BOOL CGNU166Sections::CloseModule(size_t index, DWORD length)
{
    OpenModule &module = m_modules[index];
    module.Open = FALSE;
    module.Entry.Length = length;
    // The section that is the module's whole code is named by the module.
    for (SectionTag &section : m_sections) {
        if (section.Type == module.Entry.Type && section.AddressMode == module.Entry.AddressMode &&
            section.AddressValue == module.Entry.AddressValue && section.Length == length)
            section.Name.Empty();
    }
    const int number = static_cast<int>(index + 1);
    // AddSection runs before EndModule, and the module counts as closed even when a hook fails.
    return AddSection(number, &module.Entry) == 1 && EndModule(number) == 1;
}
