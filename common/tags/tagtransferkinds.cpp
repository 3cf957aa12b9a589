// The field order of every kind of the transfer: the contract between the server's Get
// methods and the clients' unpacking, word for word. Third words of address triples do
// not travel except in labels, lifetimes and variables; the client keeps the record's
// default (0) for them.
#include "tagtransfer.h"

#include <algorithm>
#include <iterator>

namespace {

// Turns a 32-bit unsigned field into the signed word the array holds, keeping the bit pattern:
// 0xFFFFFFFC becomes -4 and 0x80000000 becomes the most negative LONG.
LONG Word(DWORD value)
{
    return static_cast<LONG>(value);
}

// The inverse of Word, used when reading, so -4 gives back 0xFFFFFFFC and the unsigned fields
// round-trip exactly.
DWORD Unsigned(LONG value)
{
    return static_cast<DWORD>(value);
}

} // namespace

// Group 0: Name; Type, AddressMode, AddressValue, Length.
const TagTransferLayout TagTransfer<SectionTag>::layout = {1, TransferEntries, 4, TransferRows};

// The layout above lists, in order, the texts per entry, the shape of the text array, the words
// per entry and the shape of the number array; Write fills exactly that many of each. As the
// tests' bounds show, TransferEntries is one dimension counting entries, while TransferRows puts
// the fields in the first dimension and the entries in the second.
void TagTransfer<SectionTag>::Write(const SectionTag &record, TagTransferOut &entry)
{
    // Stores the address of the record's text, not a copy, so the record has to outlive every use
    // of this entry.
    entry.texts[0] = &record.Name;
    // The four words are in wire order, and Read below takes them back index by index in the same
    // order.
    LONG numbers[] = {record.Type, Word(record.AddressMode), Word(record.AddressValue), Word(record.Length)};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

// AddressExtra is not read, so it keeps the value the record holds before this call; the tests
// expect 0, because unpacking starts from fresh records.
void TagTransfer<SectionTag>::Read(SectionTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.Type = entry.numbers[0];
    record.AddressMode = Unsigned(entry.numbers[1]);
    record.AddressValue = Unsigned(entry.numbers[2]);
    record.Length = Unsigned(entry.numbers[3]);
}

// Group 100: Name, EntryInFile; Type, SourceLine, AddressMode, AddressValue, Length.
const TagTransferLayout TagTransfer<SourceFileTag>::layout = {2, TransferRows, 5, TransferRows};

// Two texts per entry and both arrays row-shaped, so names is two-dimensional as well as values.
void TagTransfer<SourceFileTag>::Write(const SourceFileTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    entry.texts[1] = &record.EntryInFile;
    LONG numbers[] = {record.Type, record.SourceLine, Word(record.AddressMode), Word(record.AddressValue),
                      Word(record.Length)};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

// As for sections, AddressExtra is not among the five words and is left untouched.
void TagTransfer<SourceFileTag>::Read(SourceFileTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.EntryInFile = entry.texts[1];
    record.Type = entry.numbers[0];
    record.SourceLine = entry.numbers[1];
    record.AddressMode = Unsigned(entry.numbers[2]);
    record.AddressValue = Unsigned(entry.numbers[3]);
    record.Length = Unsigned(entry.numbers[4]);
}

// Group 200: Name; AddressMode, AddressValue, Length, ReturnType, CallType, Scope. CallType
// travels before Scope although it stands after it in the record.
const TagTransferLayout TagTransfer<FunctionTag>::layout = {1, TransferEntries, 6, TransferRows};

// One name in a one-dimensional text array and six words per entry.
void TagTransfer<FunctionTag>::Write(const FunctionTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    LONG numbers[] = {Word(record.AddressMode), Word(record.AddressValue), Word(record.Length),
                      record.ReturnType, record.CallType, record.Scope};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<FunctionTag>::Read(FunctionTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.AddressMode = Unsigned(entry.numbers[0]);
    record.AddressValue = Unsigned(entry.numbers[1]);
    record.Length = Unsigned(entry.numbers[2]);
    record.ReturnType = entry.numbers[3];
    // Index 4 is CallType and index 5 is Scope, mirroring Write; swapping these two lines would
    // exchange the fields without any error being reported.
    record.CallType = entry.numbers[4];
    record.Scope = entry.numbers[5];
}

// Group 300: SourceLine, AddressMode, AddressValue, Length.
const TagTransferLayout TagTransfer<SourceLineTag>::layout = {0, TransferNoArray, 4, TransferRows};

// No texts, so the layout counts none and the single-array Pack and Unpack overloads serve this
// kind.
void TagTransfer<SourceLineTag>::Write(const SourceLineTag &record, TagTransferOut &entry)
{
    LONG numbers[] = {record.SourceLine, Word(record.AddressMode), Word(record.AddressValue), Word(record.Length)};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<SourceLineTag>::Read(SourceLineTag &record, const TagTransferIn &entry)
{
    record.SourceLine = entry.numbers[0];
    record.AddressMode = Unsigned(entry.numbers[1]);
    record.AddressValue = Unsigned(entry.numbers[2]);
    record.Length = Unsigned(entry.numbers[3]);
}

// Group 400: fields 1, 9, 4 (Name, ScopeText, TypeText); fields 8, 7, 2, 3, 6, 10, 11, 12, 5
// (SymbolIndex, SymbolID, TypeCode, TypeIndex, PointerClass, the triple, SizeInBits).
const TagTransferLayout TagTransfer<VariableTag>::layout = {3, TransferRows, 9, TransferRows};

// Texts 0 to 2 and words 0 to 8 follow the order in the comment above exactly, and Read must use
// the same indices.
void TagTransfer<VariableTag>::Write(const VariableTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    entry.texts[1] = &record.ScopeText;
    entry.texts[2] = &record.TypeText;
    LONG numbers[] = {record.SymbolIndex,       record.SymbolID,          record.TypeCode,
                      record.TypeIndex,         record.PointerClass,      Word(record.AddressMode),
                      Word(record.AddressValue), Word(record.AddressExtra), record.SizeInBits};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<VariableTag>::Read(VariableTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.ScopeText = entry.texts[1];
    record.TypeText = entry.texts[2];
    record.SymbolIndex = entry.numbers[0];
    record.SymbolID = entry.numbers[1];
    record.TypeCode = entry.numbers[2];
    record.TypeIndex = entry.numbers[3];
    record.PointerClass = entry.numbers[4];
    record.AddressMode = Unsigned(entry.numbers[5]);
    record.AddressValue = Unsigned(entry.numbers[6]);
    // The third word is read back here, which the section, source-file, function, source-line and
    // location readers do not do.
    record.AddressExtra = Unsigned(entry.numbers[7]);
    record.SizeInBits = entry.numbers[8];
}

// Group 500: fields 1, 4 (Name, TypeText); fields 2, 3, 5, 6, 7, 8.
const TagTransferLayout TagTransfer<MemberTag>::layout = {2, TransferRows, 6, TransferRows};

// Two texts and six words per entry; no Word conversion is applied to any of the six.
void TagTransfer<MemberTag>::Write(const MemberTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    entry.texts[1] = &record.TypeText;
    LONG numbers[] = {record.TypeCode,     record.TypeIndex, record.SizeInBits,
                      record.PointerClass, record.Offset,    record.Extra};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<MemberTag>::Read(MemberTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.TypeText = entry.texts[1];
    record.TypeCode = entry.numbers[0];
    record.TypeIndex = entry.numbers[1];
    record.SizeInBits = entry.numbers[2];
    record.PointerClass = entry.numbers[3];
    record.Offset = entry.numbers[4];
    record.Extra = entry.numbers[5];
}

// Group 600: both triples, all six words; the array names its entries first.
const TagTransferLayout TagTransfer<LifetimeTag>::layout = {0, TransferNoArray, 6, TransferColumns};

// TransferColumns makes the entry count the first dimension and the six words the second, yet the
// tests show each entry's words still lie together in memory.
void TagTransfer<LifetimeTag>::Write(const LifetimeTag &record, TagTransferOut &entry)
{
    // From's triple comes first, then To's, each as mode, value and third word.
    LONG numbers[] = {Word(record.From.AddressMode), Word(record.From.AddressValue), Word(record.From.AddressExtra),
                      Word(record.To.AddressMode),   Word(record.To.AddressValue),   Word(record.To.AddressExtra)};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<LifetimeTag>::Read(LifetimeTag &record, const TagTransferIn &entry)
{
    // CAddressValue takes the value first, then the mode, then the third word, hence indices 1, 0,
    // 2: the words 1, 0x100, 0x20 become CAddressValue(0x100, 1, 0x20).
    record.From = CAddressValue(Unsigned(entry.numbers[1]), Unsigned(entry.numbers[0]), Unsigned(entry.numbers[2]));
    // The same reordering for To, using indices 4, 3, 5.
    record.To = CAddressValue(Unsigned(entry.numbers[4]), Unsigned(entry.numbers[3]), Unsigned(entry.numbers[5]));
}

// Group 700: Name; AddressMode, AddressValue, the third word (a breakpoint range's length),
// Size.
const TagTransferLayout TagTransfer<LabelTag>::layout = {1, TransferEntries, 4, TransferRows};

// Same shape as sections, one name and four words, but filled with different fields. Handing one
// kind's arrays to the other's reader would pass every shape check.
void TagTransfer<LabelTag>::Write(const LabelTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    LONG numbers[] = {Word(record.AddressMode), Word(record.AddressValue), Word(record.AddressExtra), record.Size};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<LabelTag>::Read(LabelTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.AddressMode = Unsigned(entry.numbers[0]);
    record.AddressValue = Unsigned(entry.numbers[1]);
    record.AddressExtra = Unsigned(entry.numbers[2]);
    record.Size = entry.numbers[3];
}

// Group 800: Name; Number. The client has not matched the register with its own list yet.
const TagTransferLayout TagTransfer<RegisterMapTag>::layout = {1, TransferEntries, 1, TransferEntries};

// One text and one word per entry, both one-dimensional; RegisterIndex is not sent.
void TagTransfer<RegisterMapTag>::Write(const RegisterMapTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    entry.numbers[0] = record.Number;
}

void TagTransfer<RegisterMapTag>::Read(RegisterMapTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.Number = entry.numbers[0];
    // Set to -1 on every arrival, whatever the sender's record held.
    record.RegisterIndex = -1;
}

// Group 900: both words; the array names its entries first.
const TagTransferLayout TagTransfer<VarEdTag>::layout = {0, TransferNoArray, 2, TransferColumns};

// Two words and no texts, column-shaped like lifetimes.
void TagTransfer<VarEdTag>::Write(const VarEdTag &record, TagTransferOut &entry)
{
    entry.numbers[0] = record.Kind;
    entry.numbers[1] = record.Data;
}

void TagTransfer<VarEdTag>::Read(VarEdTag &record, const TagTransferIn &entry)
{
    record.Kind = entry.numbers[0];
    record.Data = entry.numbers[1];
}

// Group 4000, one entry: Name, EntryInFile, SectionName; Type, SourceLine, AddressMode,
// AddressValue, Length, then the section's Type, AddressMode, AddressValue, Length.
const TagTransferLayout TagTransfer<LocationTag>::layout = {3, TransferOneEntry, 9, TransferOneEntry};

// The single location uses one-dimensional arrays of three texts and nine words; an empty Name
// still takes slot 0, so the other texts keep their indices.
void TagTransfer<LocationTag>::Write(const LocationTag &record, TagTransferOut &entry)
{
    entry.texts[0] = &record.Name;
    entry.texts[1] = &record.EntryInFile;
    entry.texts[2] = &record.SectionName;
    // The first five words describe the location itself and the last four its section; neither
    // third word is sent.
    LONG numbers[] = {record.Type,
                      record.SourceLine,
                      Word(record.AddressMode),
                      Word(record.AddressValue),
                      Word(record.Length),
                      record.SectionType,
                      Word(record.SectionAddressMode),
                      Word(record.SectionAddressValue),
                      Word(record.SectionLength)};
    std::copy(std::begin(numbers), std::end(numbers), entry.numbers);
}

void TagTransfer<LocationTag>::Read(LocationTag &record, const TagTransferIn &entry)
{
    record.Name = entry.texts[0];
    record.EntryInFile = entry.texts[1];
    record.SectionName = entry.texts[2];
    record.Type = entry.numbers[0];
    record.SourceLine = entry.numbers[1];
    record.AddressMode = Unsigned(entry.numbers[2]);
    record.AddressValue = Unsigned(entry.numbers[3]);
    record.Length = Unsigned(entry.numbers[4]);
    // Index 5 starts the section's words. AddressExtra and SectionAddressExtra are not read and
    // keep the record's values.
    record.SectionType = entry.numbers[5];
    record.SectionAddressMode = Unsigned(entry.numbers[6]);
    record.SectionAddressValue = Unsigned(entry.numbers[7]);
    record.SectionLength = Unsigned(entry.numbers[8]);
}
