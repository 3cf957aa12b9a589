/*
 * Tests ParseLocationDescriptor on each form, on the ways each form fails, on round trips of texts
 * built with the patterns the query writes, and at each part's limit and one past it. Parse fills
 * the outputs with "stale" and 99 beforehand, so a failure shows that every output was
 * overwritten. ExpectEmpty checks every output but the offset, which each test checks itself
 * because its value depends on the form tried.
 */
#include "locationdescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parsed {
    BOOL ok = FALSE;
    CString first, second, text;
    int number = 99, occurrence = 99, distance = 99, offset = 99;
};

Parsed Parse(LPCSTR descriptor)
{
    Parsed p;
    p.first = "stale";
    p.second = "stale";
    p.text = "stale";
    p.ok = ParseLocationDescriptor(descriptor, p.first, p.second, p.number, p.text, p.occurrence, p.distance,
                                   p.offset);
    return p;
}

void ExpectEmpty(const Parsed &p)
{
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.first.IsEmpty());
    EXPECT_TRUE(p.second.IsEmpty());
    EXPECT_TRUE(p.text.IsEmpty());
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.occurrence, 0);
    EXPECT_EQ(p.distance, 0);
}

// The forms as the breakpoint-description query writes them.
CString SourcePosition(LPCSTR function, LPCSTR file, int line, LPCSTR marker, LPCSTR modules, int occurrence,
                       int distance, LPCSTR offset)
{
    CString text;
    text.Format("'%s {%s} .%d%s;%s;%d;%d;%s;", function, file, line, marker, modules, occurrence, distance, offset);
    return text;
}

CString AtLabel(LPCSTR label, LPCSTR module)
{
    CString text;
    text.Format("'%s';%s;", label, module);
    return text;
}

CString PastLabel(LPCSTR label, DWORD offset, LPCSTR module)
{
    CString text;
    text.Format("'%s+0x%X';%s;", label, offset, module);
    return text;
}

CString Address(DWORD address)
{
    CString text;
    text.Format("0x%X", address);
    return text;
}

std::string Repeat(char c, int count)
{
    return std::string(static_cast<size_t>(count), c);
}

TEST(LocationDescriptor, ASourcePositionGivesAllItsParts)
{
    // The parts go by position only: the text before the brace is first and the braced one second,
    // and 0x1A gives 26.
    Parsed p = Parse("'main.c {main} .12';x;1;2;0x1A;");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first, "main.c");
    EXPECT_EQ(p.second, "main");
    EXPECT_EQ(p.number, 12);
    EXPECT_EQ(p.text, "x");
    EXPECT_EQ(p.occurrence, 1);
    EXPECT_EQ(p.distance, 2);
    EXPECT_EQ(p.offset, 26);
}

TEST(LocationDescriptor, AnOffsetThatIsNoAddressGivesMinusOneAndStillParses)
{
    // "zz" is read as the eighth part but holds no address, so the offset keeps -1 while the rest
    // parses.
    Parsed p = Parse("'main.c {main} .12';x;1;2;zz;");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.offset, -1);
    EXPECT_EQ(p.distance, 2);
}

TEST(LocationDescriptor, ASourcePositionNeedsEveryPartUpToTheDistance)
{
    // These read six parts (no DISTANCE), four (the empty MODULES fails its span) and two (no '.'
    // after the file), all fewer than seven.
    ExpectEmpty(Parse("'main.c {main} .12';x;1;"));
    ExpectEmpty(Parse("'main.c {main} .12';;1;2;"));
    ExpectEmpty(Parse("'main.c {main}"));
    // Without OFFSET seven parts are read, enough to parse; the offset stays -1.
    Parsed p = Parse("'main.c {main} .12';x;1;2;");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.offset, -1);
}

TEST(LocationDescriptor, AFunctionNameWithABlankDoesNotParse)
{
    // The first span stops at the blank after "operator", and '{' then fails to match 'n', so one
    // part is read; the '{' chose the source-position form, hence offset -1.
    Parsed p = Parse("'operator new(unsigned int) {src/new.cpp} .4+';new;1;0;0x0;");
    ExpectEmpty(p);
    EXPECT_EQ(p.offset, -1);
}

TEST(LocationDescriptor, ABareAddressGivesItsValue)
{
    // 0x8000 is 32768, and the address form never sets the offset, so it keeps -1.
    Parsed p = Parse("0x8000");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.number, 32768);
    EXPECT_EQ(p.offset, -1);
    EXPECT_TRUE(p.first.IsEmpty());
    EXPECT_TRUE(p.second.IsEmpty());

    // Above 0x7FFFFFFF the address comes as the negative int of the same 32 bits.
    EXPECT_EQ(Parse("0xD0001000").number, static_cast<int>(0xD0001000u));
}

TEST(LocationDescriptor, AnAddressBeyond32BitsOrWithoutDigitsDoesNotParse)
{
    // Nine significant digits overflow, "0x" has no digit, and "0X10" starts with '0' so takes the
    // address form but fails on the uppercase X.
    ExpectEmpty(Parse("0x123456789"));
    ExpectEmpty(Parse("0x"));
    ExpectEmpty(Parse("0X10"));
    EXPECT_TRUE(Parse("0x00000000FFFFFFFF").ok); // leading zeros are no digits too many
}

TEST(LocationDescriptor, ALabelFormGivesTheLabelTheModuleAndTheOffset)
{
    // 0x10 gives 16.
    Parsed past = Parse("'start+0x10';x;");
    EXPECT_TRUE(past.ok);
    EXPECT_EQ(past.first, "start");
    EXPECT_EQ(past.text, "x");
    EXPECT_EQ(past.offset, 16);

    Parsed at = Parse("'start';x;");
    EXPECT_TRUE(at.ok);
    EXPECT_EQ(at.first, "start");
    EXPECT_EQ(at.text, "x");
    EXPECT_EQ(at.offset, 0);
}

TEST(LocationDescriptor, ALabelWithAPlusInItsNameIsReadWhole)
{
    // The offset pattern stops at the '+' and then needs "0x", which 'b' is not, so the plain
    // pattern reads the label whole.
    Parsed p = Parse("'a+b';mod;");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first, "a+b");
    EXPECT_EQ(p.offset, 0);
}

TEST(LocationDescriptor, ALabelFormWithoutItsModuleDoesNotParse)
{
    // The empty module fails its span in both patterns; the offset is 0 because the label form
    // sets it before scanning.
    Parsed p = Parse("'start';");
    ExpectEmpty(p);
    EXPECT_EQ(p.offset, 0);
}

TEST(LocationDescriptor, AFileAndLineGiveTheFileAsSecondPart)
{
    Parsed p = Parse("main.c 42");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.second, "main.c");
    EXPECT_EQ(p.number, 42);
    EXPECT_TRUE(p.first.IsEmpty());
    EXPECT_EQ(p.offset, 0);

    Parsed alone = Parse("main.c");
    EXPECT_TRUE(alone.ok);
    EXPECT_EQ(alone.second, "main.c");
    EXPECT_EQ(alone.number, 0);

    // The separator span takes " .\t. " whole, and the number after it is 7.
    Parsed dotted = Parse("src/main.c .\t. 7");
    EXPECT_TRUE(dotted.ok);
    EXPECT_EQ(dotted.second, "src/main.c");
    EXPECT_EQ(dotted.number, 7);
}

TEST(LocationDescriptor, ShortAndMissingDescriptorsFail)
{
    // Nothing is tried for an empty text, so the offset keeps -1; "x" is too short, and " 42"
    // fails because the file span cannot start with a blank.
    Parsed empty = Parse("");
    ExpectEmpty(empty);
    EXPECT_EQ(empty.offset, -1);
    ExpectEmpty(Parse("x"));
    ExpectEmpty(Parse(nullptr));
    ExpectEmpty(Parse(" 42"));
}

// The round trips of what the breakpoint-description query writes.

TEST(LocationDescriptorRoundTrip, ASourcePositionWithItsOffset)
{
    // The text is "'main {src/main.c} .12+';main;2;3;0x6;".
    Parsed p = Parse(SourcePosition("main", "src/main.c", 12, "+'", "main", 2, 3, "0x6"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first, "main");
    EXPECT_EQ(p.second, "src/main.c");
    EXPECT_EQ(p.number, 12);
    EXPECT_EQ(p.text, "main");
    EXPECT_EQ(p.occurrence, 2);
    EXPECT_EQ(p.distance, 3);
    EXPECT_EQ(p.offset, 6);
}

TEST(LocationDescriptorRoundTrip, ASourcePositionAtTheStartOfItsRange)
{
    // The file span stops only at '}', so the blanks and backslashes of a Windows path pass
    // through.
    Parsed p = Parse(SourcePosition("_c_init", "C:\\Tasking Files\\cstart.c", 1, "+'", "cstart", 1, 0, "0x0"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first, "_c_init");
    EXPECT_EQ(p.second, "C:\\Tasking Files\\cstart.c"); // the file may hold blanks
    EXPECT_EQ(p.number, 1);
    EXPECT_EQ(p.text, "cstart");
    EXPECT_EQ(p.occurrence, 1);
    EXPECT_EQ(p.distance, 0);
    EXPECT_EQ(p.offset, 0);
}

TEST(LocationDescriptorRoundTrip, ASourcePositionForAllRangesOfSeveralModules)
{
    // With the lone ' marker the OFFSET is empty, so its span fails, seven parts are read and the
    // offset is -1.
    Parsed p = Parse(SourcePosition("inl", "inc/inl.h", 30, "'", "a,b,c", 1, 4, ""));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first, "inl");
    EXPECT_EQ(p.second, "inc/inl.h");
    EXPECT_EQ(p.number, 30);
    EXPECT_EQ(p.text, "a,b,c");
    EXPECT_EQ(p.occurrence, 1);
    EXPECT_EQ(p.distance, 4);
    EXPECT_EQ(p.offset, -1);
}

TEST(LocationDescriptorRoundTrip, ALabelForms)
{
    Parsed at = Parse(AtLabel("_start", "crt0"));
    EXPECT_TRUE(at.ok);
    EXPECT_EQ(at.first, "_start");
    EXPECT_EQ(at.text, "crt0");
    EXPECT_EQ(at.offset, 0);

    // 0x8000001C is above the int range, so the offset comes as a negative int; casting back to
    // DWORD gives the same bits.
    Parsed past = Parse(PastLabel("_start", 0x8000001Cu, "crt0"));
    EXPECT_TRUE(past.ok);
    EXPECT_EQ(past.first, "_start");
    EXPECT_EQ(past.text, "crt0");
    EXPECT_EQ(static_cast<DWORD>(past.offset), 0x8000001Cu);
}

TEST(LocationDescriptorRoundTrip, ABareAddress)
{
    // Each value is written with 0x%X, from "0x0" up to the eight digits of 0xFFFFFFFF.
    for (DWORD address : {0u, 0x10u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        Parsed p = Parse(Address(address));
        EXPECT_TRUE(p.ok) << address;
        EXPECT_EQ(static_cast<DWORD>(p.number), address);
    }
}

// Each part has a limit; a longer part does not match and nothing is written past it.

TEST(LocationDescriptorLimits, TheFunctionAndFileOfASourcePosition)
{
    std::string function = Repeat('f', kDescriptorFunctionLimit);
    std::string file = Repeat('d', kDescriptorFileLimit);
    Parsed p = Parse(SourcePosition(function.c_str(), file.c_str(), 1, "+'", "m", 1, 0, "0x0"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.first.GetLength(), kDescriptorFunctionLimit);
    EXPECT_EQ(p.second.GetLength(), kDescriptorFileLimit);

    // One character past a limit makes the whole descriptor fail, since the span does not match.
    std::string longFunction = function + "f";
    ExpectEmpty(Parse(SourcePosition(longFunction.c_str(), "f.c", 1, "+'", "m", 1, 0, "0x0")));
    std::string longFile = file + "d";
    ExpectEmpty(Parse(SourcePosition("f", longFile.c_str(), 1, "+'", "m", 1, 0, "0x0")));
}

TEST(LocationDescriptorLimits, TheModulesMarkerAndOffsetOfASourcePosition)
{
    std::string modules = Repeat('m', kDescriptorModulesLimit);
    EXPECT_TRUE(Parse(SourcePosition("f", "f.c", 1, "+'", modules.c_str(), 1, 0, "0x0")).ok);
    std::string longModules = modules + "m";
    ExpectEmpty(Parse(SourcePosition("f", "f.c", 1, "+'", longModules.c_str(), 1, 0, "0x0")));

    // "+'+'" is four marker characters, one more than the limit of 3.
    ExpectEmpty(Parse(SourcePosition("f", "f.c", 1, "+'+'", "m", 1, 0, "0x0")));

    // An over-long offset is left unread, as one that is no address.
    std::string offset = "0x" + Repeat('0', kDescriptorOffsetLimit - 3) + "1";
    // "0x", 28 zeros and "1" make 31 characters, exactly the limit, so the offset 1 is read.
    EXPECT_EQ(Parse(SourcePosition("f", "f.c", 1, "+'", "m", 1, 0, offset.c_str())).offset, 1);
    // One more zero makes 32 characters, so the OFFSET span fails and seven parts remain: the
    // descriptor parses with offset -1.
    std::string longOffset = "0x" + Repeat('0', kDescriptorOffsetLimit - 2) + "1";
    Parsed p = Parse(SourcePosition("f", "f.c", 1, "+'", "m", 1, 0, longOffset.c_str()));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.offset, -1);
}

TEST(LocationDescriptorLimits, TheLabelAndModuleOfALabelForm)
{
    std::string label = Repeat('l', kDescriptorSymbolLimit);
    std::string module = Repeat('m', kDescriptorLabelModuleLimit);
    // Both label patterns accept the label and module at their limits.
    EXPECT_TRUE(Parse(PastLabel(label.c_str(), 4, module.c_str())).ok);
    EXPECT_TRUE(Parse(AtLabel(label.c_str(), module.c_str())).ok);

    std::string longLabel = label + "l";
    // A label one past its limit fails the offset pattern and the plain one alike.
    ExpectEmpty(Parse(PastLabel(longLabel.c_str(), 4, "m")));
    ExpectEmpty(Parse(AtLabel(longLabel.c_str(), "m")));
    std::string longModule = module + "m";
    ExpectEmpty(Parse(PastLabel("l", 4, longModule.c_str())));
    ExpectEmpty(Parse(AtLabel("l", longModule.c_str())));
}

TEST(LocationDescriptorLimits, TheFileOfAFileAndLine)
{
    std::string name = Repeat('n', kDescriptorNameLimit);
    EXPECT_TRUE(Parse((name + " 3").c_str()).ok);
    // 260 characters before the blank fail the file span, and the file form has nothing else to
    // fall back on.
    ExpectEmpty(Parse((name + "n 3").c_str()));
}

TEST(LocationDescriptorLimits, NumbersBeyond32BitsDoNotMatch)
{
    // 2147483648 without a '-' is above the int range, so LINE fails and only two parts are read.
    ExpectEmpty(Parse("'f {f.c} .2147483648+';m;1;0;0x0;"));
    EXPECT_EQ(Parse("'f {f.c} .2147483647+';m;1;0;0x0;").number, 2147483647);
    Parsed p = Parse("main.c 99999999999");
    // The number only follows the separators and its failure is ignored, so the file still parses
    // with number 0.
    EXPECT_TRUE(p.ok); // the name alone is enough
    EXPECT_EQ(p.number, 0);
}

} // namespace
