/*
 * Formats each tag record as one line. The Line builder starts with the decimal request code and,
 * for each << it receives, appends a tab and a field. Texts pass through Escaped, DWORD and LONG
 * values print as 0x hex, and an address prints as its mode, value and extra words. Each
 * RecordLine overload only chooses the fields and their order for its record kind.
 */
#include "qelhostrecords.h"

#include "qelhostanswers.h"

#include <cstdio>

namespace QelHost {

namespace {

class Line {
public:
    explicit Line(LONG code) : m_text(std::to_string(code)) {}

    Line &operator<<(const CString &text)
    {
        m_text += '\t';
        m_text += Escaped(static_cast<LPCSTR>(text));
        return *this;
    }
    Line &operator<<(DWORD number)
    {
        // Sixteen characters hold the tab, "0x", at most eight hex digits and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "\t0x%X", static_cast<unsigned>(number));
        m_text += text;
        return *this;
    }
    // A LONG is shown by its 32 bits, so -1 prints as 0xFFFFFFFF rather than as a signed number.
    Line &operator<<(LONG number) { return *this << static_cast<DWORD>(number); }
    Line &operator<<(const CAddressValue &address)
    {
        return *this << address.AddressMode << address.AddressValue << address.AddressExtra;
    }

    // Converting to std::string lets each RecordLine return the built chain directly.
    operator std::string() const { return m_text; }

private:
    std::string m_text;
};

} // namespace

std::string RecordLine(LONG code, const SectionTag &r)
{
    return Line(code) << r.Type << r.AddressMode << r.AddressValue << r.AddressExtra << r.Length << r.Name;
}

std::string RecordLine(LONG code, const SourceFileTag &r)
{
    return Line(code) << r.Name << r.Type << r.EntryInFile << r.SourceLine << r.AddressMode << r.AddressValue
                      << r.AddressExtra << r.Length;
}

std::string RecordLine(LONG code, const FunctionTag &r)
{
    return Line(code) << r.Name << r.AddressMode << r.AddressValue << r.AddressExtra << r.Length << r.ReturnType
                      << r.Scope << r.CallType;
}

std::string RecordLine(LONG code, const SourceLineTag &r)
{
    return Line(code) << r.SourceLine << r.AddressMode << r.AddressValue << r.AddressExtra << r.Length;
}

std::string RecordLine(LONG code, const MemberTag &r)
{
    return Line(code) << r.Name << r.TypeCode << r.TypeIndex << r.TypeText << r.SizeInBits << r.PointerClass
                      << r.Offset << r.Extra;
}

std::string RecordLine(LONG code, const LifetimeTag &r)
{
    return Line(code) << r.From << r.To;
}

std::string RecordLine(LONG code, const VariableTag &r)
{
    return Line(code) << r.Name << r.TypeCode << r.TypeIndex << r.TypeText << r.SizeInBits << r.PointerClass
                      << r.SymbolID << r.SymbolIndex << r.ScopeText << r.AddressMode << r.AddressValue
                      << r.AddressExtra;
}

std::string RecordLine(LONG code, const LabelTag &r)
{
    return Line(code) << r.Name << r.AddressMode << r.AddressValue << r.AddressExtra << r.Size;
}

std::string RecordLine(LONG code, const RegisterMapTag &r)
{
    return Line(code) << r.Name << r.Number << r.RegisterIndex;
}

std::string RecordLine(LONG code, const VarEdTag &r)
{
    return Line(code) << r.Kind << r.Data;
}

std::string RecordLine(LONG code, const LocationTag &r)
{
    // A location record carries its section's fields after its own, with the section address as
    // three separate words.
    return Line(code) << r.Name << r.Type << r.EntryInFile << r.SourceLine << r.AddressMode << r.AddressValue
                      << r.AddressExtra << r.Length << r.SectionName << r.SectionType << r.SectionAddressMode
                      << r.SectionAddressValue << r.SectionAddressExtra << r.SectionLength;
}

} // namespace QelHost
