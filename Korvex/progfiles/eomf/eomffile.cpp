/*
 * Reads the local debug information of one module when asked, starting from the offset that the
 * global pass stored for it. ReadModules resets the per-module state it shares with CEOMFGlobals.
 * ReadModuleRecords then walks the module's records and hands each kind to a reader. BLKDEF and
 * BLKEND keep a stack of open blocks in m_blocks and m_openBlocks. Symbol records write
 * parameters, locals, labels and bits into the scope that FindBlock picks. A procedure's
 * parameters are held in its block until BLKEND, so that their lifetimes span the whole block, and
 * the whole pass runs as one transaction.
 */
#include "eomffile.h"

#include <packedindex.h>
#include <symbolwriters.h>
#include <symdbstrings.h>

#include "symbolcodes.h"

CEOMFFile::CEOMFFile(CQelDatabase &database, DWORD programId, IUnknown *host)
    : CEOMFGlobals(database, programId, host), m_sourceLines(database.GetDatabase())
{
}

CEOMFFile::~CEOMFFile() = default;

// Returns 1 at once when the Moduls row is already marked analyzed, so a second request writes no
// duplicate rows. A missing view or an unknown index gives 0.
int CEOMFFile::ReadModules(int moduleIndex, int)
{
    const CdbVariant key(static_cast<LONG>(moduleIndex));
    if (GetView() == nullptr || !SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key))
        return 0;
    if (m_moduls.m_Analyzed)
        return 1;
    // m_Offset is the end of the module's THEADR, stored by CEOMFGlobals::BeginModule, so the walk
    // starts at the record after it.
    const DWORD start = static_cast<DWORD>(m_moduls.m_Offset);

    CQelDatabase &database = GetDatabase();
    // All rows of the pass and the analyzed flag share one transaction. On a CQeldbException
    // everything is rolled back and the module stays unread, so it can be asked for again.
    database.BeginTrans();
    try {
        m_nModul = moduleIndex;
        m_bCModule = FALSE;
        // These resets mirror BeginModule's, because the module's COMMENT and MODINF records set
        // the C flag, the default call type and the source file again during the walk. m_nSection
        // at -1 makes the first RelateRange count as a change of section.
        m_nDefaultCall = 2;
        m_nSourceFile = 0;
        m_nSection = -1;
        m_blocks.clear();
        m_openBlocks.clear();
        m_nLifetime = 0;
        // Function indices continue from the procedures counted before this module. BeginBlock
        // pre-increments the counter, so the module's first procedure gets that count plus one.
        m_nFunctionCounter = GetProceduresBefore(moduleIndex);
        ReadModuleRecords(start);
        // The row is sought again right before Edit, so that the analyzed flag lands on this
        // module's row.
        if (SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key)) {
            m_moduls.Edit();
            m_moduls.m_Analyzed = TRUE;
            m_moduls.Update();
        }
        database.CommitTrans();
        return 1;
    } catch (CQeldbException *e) {
        database.Rollback();
        // The description is copied into the notice before Delete releases the exception.
        SetNotice("module %d is not read: %s", moduleIndex, static_cast<LPCSTR>(e->m_strDescription));
        e->Delete();
    }
    return 0;
}

void CEOMFFile::ReadModuleRecords(DWORD start)
{
    // The cursor starts at the record found at start. The loop ends at the first result that is
    // not a record, or at the next THEADR or MODEND, which bound the module.
    CEomfCursor cursor = MakeCursor();
    EomfRecord record;
    for (CEomfCursor::Result r = cursor.First(start, &record); r == CEomfCursor::RECORD; r = cursor.Next(&record)) {
        switch (record.Type) {
        case EOMF_THEADR:
        case EOMF_MODEND:
            return;
        case EOMF_LINNUM:
            ReadLines(record);
            break;
        case EOMF_COMMENT: {
            EomfComment comment;
            // A class 0x4B comment carries a source file name. Here it only becomes the current
            // source file, with relate FALSE, so no module link is written. Any other comment may
            // name the translator.
            if (ReadEomfComment(record, &comment) && comment.Class == 0x4B)
                EnterSourceFile(comment.Text, FALSE);
            else
                ReadTranslator(record);
            break;
        }
        case EOMF_BLKDEF:
            BeginBlock(record);
            break;
        case EOMF_BLKEND:
            EndBlock();
            break;
        case EOMF_LOCSYM:
        case EOMF_DEBSYM:
            // The flag holds for the whole record. ReadSymbols uses it to tell DEBSYM labels of C
            // modules from LOCSYM ones.
            m_bDebugRecord = record.Type == EOMF_DEBSYM;
            ReadSymbols(record);
            break;
        case EOMF_MODINF:
            ReadMemoryModel(record);
            break;
        default:
            break;
        }
    }
}

void CEOMFFile::ReadLines(const EomfRecord &record)
{
    EomfLines lines;
    if (!ReadEomfLines(record, &lines) || lines.Lines.empty())
        return;
    // The section is found from the first line's address alone and stored on every line of the
    // record. A negative result is stored as it is.
    const int section = RelateRange(lines.Base + lines.Lines.front().Offset, 0);
    for (const EomfLine &line : lines.Lines) {
        m_sourceLines.AddNew();
        m_sourceLines.m_SourceLine = line.Line;
        m_sourceLines.m_SectionIndex = section;
        m_sourceLines.m_SourceFileIndex = m_nSourceFile;
        m_sourceLines.m_AddressMode = SYAM_ABSOLUTE;
        // Each line's address is the record base plus its own offset, e.g. base 0x200 and offset
        // 0x14 give 0x214.
        m_sourceLines.m_AddressValue = static_cast<LONG>(lines.Base + line.Offset);
        m_sourceLines.m_Length = -1;
        m_sourceLines.Update();
    }
}

void CEOMFFile::BeginBlock(const EomfRecord &record)
{
    Block block;
    // Numbers are 1-based and equal the block's position in m_blocks plus one, which FindBlock
    // relies on.
    block.Number = static_cast<LONG>(m_blocks.size()) + 1;
    EomfBlock def;
    const BOOL valid = ReadEomfBlock(record, &def);
    block.Start = def.Base + def.Offset;
    block.End = block.Start + def.Length;
    // Only a named procedure block opens a new function. It is its own ProcedureBlock, so
    // WriteVariable treats block ProcedureBlock + 1 as the procedure's body.
    if (valid && def.IsProcedure() && !def.Name.IsEmpty()) {
        block.Procedure = TRUE;
        block.FunctionIndex = ++m_nFunctionCounter;
        block.ProcedureBlock = block.Number;
    } else if (!m_openBlocks.empty()) {
        const Block &around = m_blocks[m_openBlocks.back()];
        block.FunctionIndex = around.FunctionIndex;
        block.ProcedureBlock = around.ProcedureBlock;
    }
    // A short record still takes its block number, as the walk of the globals counts it.
    block.Open = valid;
    m_blocks.push_back(block);
    if (!valid)
        return;
    // Only valid blocks are pushed on the open stack and get a scope row.
    m_openBlocks.push_back(m_blocks.size() - 1);
    UnnamedSymbolRecordTag row;
    row.Modul = m_nModul;
    row.ScopeIndex = PackIndexChecked(m_nModul, block.Number, FALSE);
    // For a procedure the row carries its function index, for any other block its block number.
    // The scope packs the module and the block number.
    row.Data[0] = block.Procedure ? block.FunctionIndex : block.Number;
    row.Data[1] = SYAM_ABSOLUTE;
    row.Data[2] = static_cast<LONG>(block.Start);
    row.Data[3] = 0;
    row.Data[4] = def.Length;
    WriteBlockSymbol(row, m_symbols);
}

// A BLKEND with no open block is ignored. Closing a block writes its deferred parameter lifetimes
// over the block's full range and marks it closed, so later block-relative symbols of that block
// write their lifetimes at once in WriteVariable.
void CEOMFFile::EndBlock()
{
    if (m_openBlocks.empty())
        return;
    Block &block = m_blocks[m_openBlocks.back()];
    m_openBlocks.pop_back();
    block.Open = FALSE;
    for (const Parameter &parameter : block.Parameters)
        WriteLifetimes(parameter.Lifetime, parameter.Place, block.Start, block.End);
    block.Parameters.clear();
}

CEOMFFile::Block *CEOMFFile::FindBlock(const EomfSymbols &symbols)
{
    // A block-relative record names its block by number, e.g. block 3 is m_blocks[2]. A number of
    // 0, or one past the blocks read so far, gives null. Otherwise the innermost open block is
    // used.
    if (symbols.BlockRelative) {
        if (symbols.Block == 0 || symbols.Block > m_blocks.size())
            return nullptr;
        return &m_blocks[symbols.Block - 1];
    }
    return m_openBlocks.empty() ? nullptr : &m_blocks[m_openBlocks.back()];
}

CEOMFFile::Location CEOMFFile::PlaceRegister(const EomfSymbol &symbol)
{
    Location place;
    const DWORD v = symbol.Value;
    // Byte registers 0-15 map into the RL/RH range, word registers keep their number, and a 4-byte
    // variable takes the pair v and v + 1. Any other size, or a byte register above 15, is
    // reported and gets SYAM_NOT_VALID.
    switch (TypeSize(symbol.Type)) {
    case 1:
        // The register map numbers RL0-RL7 16-23 and RH0-RH7 24-31: an odd byte
        // register is the high byte of word register v/2.
        if (v <= 15) {
            place.Mode = SYAM_REGISTER;
            // E.g. v = 5 gives 24 + 2 = 26, RH2, and v = 4 gives 16 + 2 = 18, RL2, matching the
            // names that WriteRegisterMap stores.
            place.Value = static_cast<LONG>((v & 1) ? 24 + v / 2 : 16 + v / 2);
            return place;
        }
        break;
    case 2:
        place.Mode = SYAM_REGISTER;
        place.Value = static_cast<LONG>(v);
        return place;
    case 4:
        place.Mode = SYAM_REGISTER2;
        place.Value = static_cast<LONG>(v);
        place.Extra = static_cast<LONG>(v + 1);
        return place;
    default:
        break;
    }
    SetNotice("The register variable %s of module %d (register %u, %u bytes) has no place in the register map.",
              static_cast<LPCSTR>(symbol.Name), m_nModul, v, TypeSize(symbol.Type));
    place.Mode = static_cast<LONG>(SYAM_NOT_VALID);
    return place;
}

// Writes two rows under the same lifetime number. From start the variable is at place; from end it
// is dead, with value and extra set to -1.
void CEOMFFile::WriteLifetimes(LONG lifetime, const Location &place, DWORD start, DWORD end)
{
    SymbolRecordTag row;
    row.Modul = m_nModul;
    row.ScopeIndex = lifetime;
    row.Data[0] = static_cast<LONG>(start);
    row.Data[1] = place.Mode;
    row.Data[2] = place.Value;
    row.Data[3] = place.Extra;
    WriteLifetimeSymbol(row, m_symbols);
    row.Data[0] = static_cast<LONG>(end);
    row.Data[1] = SYAM_LIFETIMEDEAD;
    row.Data[2] = -1;
    row.Data[3] = -1;
    WriteLifetimeSymbol(row, m_symbols);
}

void CEOMFFile::WriteVariable(const EomfSymbol &symbol, LONG type, const Location &place, Block &block)
{
    // The type is written on demand before the symbol row refers to it.
    WriteTypeOnDemand(static_cast<DWORD>(type));
    SymbolRecordTag row;
    row.Modul = m_nModul;
    row.Name = symbol.Name;
    row.Data[0] = type;
    row.Data[1] = place.Mode;
    row.Data[2] = place.Value;
    row.Data[3] = place.Extra;
    if (block.Procedure) {
        // Its place goes to the procedure's lifetimes, written when the block ends.
        const LONG lifetime = m_nLifetime++;
        // A block that is already closed cannot defer, so its lifetimes are written at once over
        // the recorded range.
        if (block.Open)
            block.Parameters.push_back({lifetime, place});
        else
            WriteLifetimes(lifetime, place, block.Start, block.End);
        row.ScopeIndex = block.FunctionIndex;
        row.Data[1] = SYAM_LIFETIME;
        row.Data[2] = lifetime;
        row.Data[3] = 1;
        WriteParameterSymbol(row, m_symbols, TRUE);
        return;
    }
    row.ScopeIndex = PackIndexChecked(m_nModul, block.Number, FALSE);
    // Locals of the body block, the one numbered right after its procedure, also get a lifetime,
    // e.g. procedure block 3 with body block 4. Locals of deeper blocks keep their place in the
    // row itself. WriteStatics folds the same body block onto its procedure.
    if (block.ProcedureBlock != 0 && block.Number == block.ProcedureBlock + 1) {
        const LONG lifetime = m_nLifetime++;
        WriteLifetimes(lifetime, place, block.Start, block.End);
        row.Data[1] = SYAM_LIFETIME;
        row.Data[2] = lifetime;
        row.Data[3] = 1;
    }
    WriteLocalSymbol(row, m_symbols, TRUE);
}

void CEOMFFile::ReadSymbols(const EomfRecord &record)
{
    EomfSymbols symbols;
    if (!ReadEomfSymbols(record, &symbols))
        return;
    Block *block = FindBlock(symbols);
    for (const EomfSymbol &symbol : symbols.Entries) {
        // A flagged value is negated modulo 2^32 before the base is added, e.g. base 0x1000 and
        // value 4 give 0x1000 - 4 = 0xFFC.
        const DWORD value = symbol.IsFlagged() ? DWORD(0) - symbol.Value : symbol.Value;
        const LONG address = static_cast<LONG>(symbols.Base + value);
        SymbolRecordTag row;
        row.Modul = m_nModul;
        row.Name = symbol.Name;
        // Rows default to module scope. Labels of C debug records replace it with their function.
        row.ScopeIndex = m_nModul;
        switch (symbol.Kind()) {
        case EOMF_SYMBOL_BIT: {
            Location place;
            place.Mode = static_cast<LONG>(symbol.IsFlagged() ? SYAM_REGISTER_BIT : SYAM_ABSOLUTE_BIT);
            // A register bit keeps the raw value as its register number. An absolute bit adds the
            // base to the value without negating it.
            place.Value = static_cast<LONG>(symbol.IsFlagged() ? symbol.Value : symbols.Base + symbol.Value);
            place.Extra = symbol.BitNumber();
            // Assembler modules write every bit as a static. In C modules only flagged bits inside
            // a block are written here, as variables of type 0x41, the bit base type.
            if (!m_bCModule) {
                row.Data[0] = 13;
                row.Data[1] = place.Mode;
                row.Data[2] = place.Value;
                row.Data[3] = place.Extra;
                WriteStaticAsmSymbol(row, m_symbols);
            } else if (symbol.IsFlagged() && block != nullptr) {
                WriteVariable(symbol, 0x41, place, *block);
            }
            break;
        }
        case EOMF_SYMBOL_VARIABLE:
            // Only assembler variables are written here; variables of C modules are left to the
            // global pass's WriteStatics. The type code mapping is the same as AsmDataType's.
            if (!m_bCModule) {
                row.Data[0] = symbol.Type == 0x43 ? 14 : symbol.Type == 0x4C ? 17 : 15;
                row.Data[1] = SYAM_ABSOLUTE;
                row.Data[2] = address;
                row.Data[3] = -1;
                WriteStaticAsmSymbol(row, m_symbols);
            }
            break;
        case EOMF_SYMBOL_LABEL:
            // C labels from DEBSYM records are scoped to the enclosing block's function, or to 0
            // outside every block. Every other label becomes a static label with its call type.
            if (m_bCModule && m_bDebugRecord) {
                row.ScopeIndex = block != nullptr ? block->FunctionIndex : 0;
                row.Data[0] = SYAM_ABSOLUTE;
                row.Data[1] = address;
                WriteLabelSymbol9(row, m_symbols);
            } else {
                row.Data[0] = LabelCallType(symbol.Type);
                row.Data[1] = SYAM_ABSOLUTE;
                row.Data[2] = address;
                row.Data[3] = 0;
                WriteStaticLabelSymbol(row, m_symbols);
            }
            break;
        case EOMF_SYMBOL_REGISTER:
            // PlaceRegister's result is written even when it is SYAM_NOT_VALID.
            if (block != nullptr)
                WriteVariable(symbol, symbol.Type, PlaceRegister(symbol), *block);
            break;
        case EOMF_SYMBOL_STACK:
            if (block != nullptr) {
                Location place;
                place.Mode = SYAM_STACK;
                // A flagged stack offset is stored negated, e.g. value 6 gives -6.
                place.Value = symbol.IsFlagged() ? -LONG(symbol.Value) : LONG(symbol.Value);
                place.Extra = 0;
                WriteVariable(symbol, symbol.Type, place, *block);
            }
            break;
        default:
            break;
        }
    }
}
