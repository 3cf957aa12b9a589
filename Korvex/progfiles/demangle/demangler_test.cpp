/*
 * Google Test checks of DecodeIdentifier. Decode runs it on a buffer with one guard byte past the
 * given size and gathers the text, both flags and the required size; ExpectDecoded and
 * ExpectNotMangled apply the two expected outcomes to lists of names. The tests go through the
 * encodings feature by feature, then malformed and hostile names, a null identifier and the
 * behaviour at small buffer sizes.
 */
#include "demangler.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The outputs of one call; text is what the buffer holds up to its NUL or its size.
struct Decoded {
    std::string text;
    int error;
    int overflow;
    UINT required;
};

// The default of 1024 holds every expected declaration here, so only the overflow tests pass a
// smaller size.
Decoded Decode(const char *mangled, UINT size = 1024)
{
    // Every byte starts as 'X', so a write at index size shows up as a changed guard byte.
    std::vector<char> buffer(size + 1, 'X'); // one guard byte beyond the size given
    Decoded d{};
    DecodeIdentifier(mangled, buffer.data(), size, &d.error, &d.overflow, &d.required);
    EXPECT_EQ(buffer[size], 'X') << "written beyond the buffer for " << mangled;
    // With size 0 the decoder gets a real buffer it may not touch, and the text stays empty.
    if (size > 0)
        d.text.assign(buffer.data(), strnlen(buffer.data(), size));
    return d;
}

struct Case {
    const char *mangled;
    const char *declaration;
};

// A decoded case must also report its text's length plus one as the required size, 7 for "f(int)".
void ExpectDecoded(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        Decoded d = Decode(c.mangled);
        EXPECT_EQ(d.error, 0) << c.mangled;
        EXPECT_EQ(d.overflow, 0) << c.mangled;
        EXPECT_EQ(d.text, c.declaration) << c.mangled;
        EXPECT_EQ(d.required, strlen(c.declaration) + 1) << c.mangled;
    }
}

// Not mangled: the buffer stays empty so that the caller shows the identifier itself.
void ExpectNotMangled(const std::vector<const char *> &names)
{
    for (const char *name : names) {
        Decoded d = Decode(name);
        EXPECT_EQ(d.error, 1) << name;
        EXPECT_EQ(d.overflow, 0) << name;
        EXPECT_EQ(d.text, "") << name << " gave " << d.text;
        EXPECT_EQ(d.required, 1u) << name;
    }
}

} // namespace

TEST(DecodeIdentifier, NamesWithoutEncodingsStayAsTheyAre)
{
    // These keep the plain name: "my__var" and "a__b__c" have "__" followed by no signature, class
    // or template encoding, "x__" and "___" are too short to hold one, and "__opinion" starts like
    // a conversion operator but its type is not followed by "__" or the end.
    ExpectDecoded({{"main", "main"}, {"_start", "_start"}, {"my__var", "my__var"}, {"a__b__c", "a__b__c"},
                   {"x__", "x__"}, {"___", "___"}, {"__foo", "__foo"}, {"__opinion", "__opinion"}});
}

TEST(DecodeIdentifier, FunctionsAndTheirArguments)
{
    // After "F" come the argument codes: "v" alone is an empty list, "e" the ellipsis, a leading
    // "K" is skipped, and "_" introduces the result type, which is written first. "a___Fv" gives
    // "a_" because the name ends at the last two underscores of a run.
    ExpectDecoded({
        {"f__Fi", "f(int)"},
        {"f__Fv", "f()"},
        {"f__FPcRi", "f(char*, int&)"},
        {"printf__FPCce", "printf(const char*, ...)"},
        {"f__Fe", "f(...)"},
        {"f__Fie_v", "void f(int, ...)"},
        {"f__FKi", "f(int)"},
        {"f__Fv_i", "int f()"},
        {"a___Fv", "a_()"},
        {"f__F1A", "f(A)"},
        {"f__FQ2_1A1B", "f(A::B)"},
    });
}

TEST(DecodeIdentifier, BaseTypesAndQualifiers)
{
    // c, s, i, l, L, f, d, r, b, w and v are the base types, S and U make them signed or unsigned,
    // and C and V add const and volatile.
    ExpectDecoded({
        {"f__Fcsil", "f(char, short, int, long)"},
        {"f__FLfdr", "f(long long, float, double, long double)"},
        {"f__Fbwv", "f(bool, wchar_t, void)"},
        {"f__FScUcUsUiUlUL", "f(signed char, unsigned char, unsigned short, unsigned int, unsigned long, "
                             "unsigned long long)"},
        {"f__FCiVcCVUi", "f(const int, volatile char, const volatile unsigned int)"},
        {"f__FPCcRC1A", "f(const char*, const A&)"},
        // Qualifiers in front of a pointer qualify the pointer, not what it points to.
        {"f__FCPc", "f(char* const)"},
        {"f__FPCPCc", "f(const char* const*)"},
        {"f__FVPVi", "f(volatile int* volatile)"},
    });
}

TEST(DecodeIdentifier, MembersOfClasses)
{
    // After the class, "S" is dropped while "C" and "V" become the function's qualifiers; a class
    // with no "F" behind it names a data member.
    ExpectDecoded({
        {"f__1AFi", "A::f(int)"},
        {"f__1ACFv", "A::f() const"},
        {"f__1AVFv", "A::f() volatile"},
        {"f__1ACVFv", "A::f() const volatile"},
        {"f__1ASFv", "A::f()"},
        {"f__Q2_5Outer5InnerFv", "Outer::Inner::f()"},
        {"x__1A", "A::x"},
        {"x__Q2_1A1B", "A::B::x"},
        {"count__Q3_1A1B1C", "A::B::C::count"},
    });
}

TEST(DecodeIdentifier, ConstructorsDestructorsAndConversions)
{
    // Constructors and destructors take their name from the last part of the class without its
    // template arguments, so "10A__pt__2_i" yields "A<int>::A()". "__op" is followed by a type
    // code, here "i", "PCc" and "1B".
    ExpectDecoded({
        {"__ct__1AFv", "A::A()"},
        {"__ct__1AFRC1A", "A::A(const A&)"},
        {"__dt__1AFv", "A::~A()"},
        {"__ct__Q2_1A1BFRCQ2_1A1B", "A::B::B(const A::B&)"},
        {"__ct__10A__pt__2_iFv", "A<int>::A()"},
        {"__dt__10A__pt__2_iFv", "A<int>::~A()"},
        {"__opi__1AFv", "A::operator int()"},
        {"__opPCc__1ACFv", "A::operator const char*() const"},
        {"__op1B__1AFv", "A::operator B()"},
    });
}

TEST(DecodeIdentifier, EveryOperatorCode)
{
    // Matches the operator table entry by entry; each code is tried as a member of A with one int
    // argument.
    const Case operators[] = {
        {"nw", "new"},   {"dl", "delete"}, {"nwa", "new[]"}, {"dla", "delete[]"}, {"pl", "+"},   {"mi", "-"},
        {"ml", "*"},     {"dv", "/"},      {"md", "%"},      {"er", "^"},        {"ad", "&"},   {"or", "|"},
        {"co", "~"},     {"nt", "!"},      {"as", "="},      {"lt", "<"},        {"gt", ">"},   {"apl", "+="},
        {"ami", "-="},   {"amu", "*="},    {"adv", "/="},    {"amd", "%="},      {"aer", "^="}, {"aad", "&="},
        {"aor", "|="},   {"ls", "<<"},     {"rs", ">>"},     {"ars", ">>="},     {"als", "<<="}, {"eq", "=="},
        {"ne", "!="},    {"le", "<="},     {"ge", ">="},     {"aa", "&&"},       {"oo", "||"},  {"pp", "++"},
        {"mm", "--"},    {"cm", ","},      {"rm", "->*"},    {"rf", "->"},       {"cl", "()"},  {"vc", "[]"},
    };
    // Both string vectors are filled before any c_str is taken, so growing them cannot disturb the
    // pointers stored in cases.
    std::vector<std::string> names, texts;
    for (const Case &op : operators) {
        names.push_back(std::string("__") + op.mangled + "__1AFi");
        texts.push_back(std::string("A::operator ") + op.declaration + "(int)");
    }
    std::vector<Case> cases;
    for (size_t i = 0; i < names.size(); ++i)
        cases.push_back({names[i].c_str(), texts[i].c_str()});
    // An operator may also stand without a class, or end the identifier with no signature at all.
    cases.push_back({"__pl__FRC1AT1", "operator +(const A&, const A&)"});
    cases.push_back({"__pl", "operator +"});
    ExpectDecoded(cases);
}

TEST(DecodeIdentifier, DeclaratorsOfFunctionsArraysAndMemberPointers)
{
    // "A10_" is an array of 10, "A0_" one without bound, "A_Z1Z_" one bounded by a template
    // parameter, and "M1A" a pointer to a member of A. Parentheses appear where the declarator
    // binds closer than the type around it: "int (*)[10]" against "int [10]".
    ExpectDecoded({
        {"f__FPFi_v", "f(void (*)(int))"},
        {"f__FRFv_i", "f(int (&)())"},
        {"f__FPA10_i", "f(int (*)[10])"},
        {"f__FRA3_A4_c", "f(char (&)[3][4])"},
        {"f__FA10_i", "f(int [10])"},
        {"f__FPA0_i", "f(int (*)[])"},
        {"f__FA_Z1Z_i", "f(int [N1])"},
        {"f__FM1Ai", "f(int A::*)"},
        {"f__FM1AFi_v", "f(void (A::*)(int))"},
        {"f__FM1ACFv_v", "f(void (A::*)() const)"},
        {"f__FPFi_PFc_v", "f(void (*(*)(int))(char))"},
        {"f__FA10_PFi_v", "f(void (*[10])(int))"},
        {"f__FFi_v", "f(void (int))"},
        {"__T_PFPc_i", "typeinfo for int (*)(char*)"},
    });
}

TEST(DecodeIdentifier, BackReferencesRepeatEarlierArguments)
{
    // "T2" repeats argument 2, counting from 1, and "N31" repeats argument 1 three times, so
    // "f__FiN31" is an int followed by three more. In "f__FPcN21T3" the third argument is itself a
    // copy, and T3 repeats it.
    ExpectDecoded({
        {"f__F1AT1", "f(A, A)"},
        {"f__FiPcT2T1", "f(int, char*, char*, int)"},
        {"f__FiN31", "f(int, int, int, int)"},
        {"f__FPcN21T3", "f(char*, char*, char*, char*)"},
        {"f__FiPFiT1_vT2", "f(int, void (*)(int, int), void (*)(int, int))"},
    });
}

TEST(DecodeIdentifier, ClassTemplates)
{
    // A class length counts its template encoding too: "10A__pt__2_i" is ten characters, of which
    // "2" covers "_i". "Z1_3Z" is parameter 1 at level 3, written V1, and "Z2_9Z" gives T_9_2.
    // Encodings in a row each print their own list, as in "A<T1*><int*>".
    ExpectDecoded({
        {"x__10A__pt__2_i", "A<int>::x"},
        {"f__10A__pt__2_iFi", "A<int>::f(int)"},
        {"f__10A__pt__2_iF10A__pt__2_i", "A<int>::f(A<int>)"},
        {"x__13B__pt__5_ic1A", "B<int, char, A>::x"},
        {"x__22A__pt__13_10B__pt__2_i", "A<B<int>>::x"},
        {"x__12B__pt__4_Z1Z", "B<T1>::x"},
        {"x__14B__pt__6_Z1_3Z", "B<V1>::x"},
        {"x__14B__pt__6_Z2_9Z", "B<T_9_2>::x"},
        {"x__10A__ps__2_i", "A<int>::x"},
        {"x__7A__S2_i", "A<int>::x"},
        {"x__20A__ps__5_PZ1Z__S3_Pi", "A<T1*><int*>::x"},
        {"f__FQ2_10A__pt__2_i1B", "f(A<int>::B)"},
    });
}

TEST(DecodeIdentifier, ConstantTemplateArguments)
{
    // "X" marks a constant. "CiL13" casts to int a literal of length 1 with text "3"; in literal
    // text "n", "d" and "p" come out as "-", "." and "+". A bool gives true or false, a name gives
    // its address, and "LM" with a member pointer type gives null for "_0", a named member, a
    // virtual function number or an operator.
    ExpectDecoded({
        {"x__15B__pt__7_XCiL13", "B<(int)3>::x"},
        {"x__16B__pt__8_XCiL2n5", "B<(int)-5>::x"},
        {"x__17B__pt__9_XCdL31d5", "B<(double)1.5>::x"},
        {"x__17B__pt__9_XCdL31p5", "B<(double)1+5>::x"},
        {"x__29B__pt__20_XCiL12_123456789012", "B<(int)123456789012>::x"},
        {"x__30B__pt__21_XCiL_12_123456789012", "B<(int)123456789012>::x"},
        {"x__15B__pt__7_XCbL11", "B<true>::x"},
        {"x__15B__pt__7_XCbL10", "B<false>::x"},
        {"x__14B__pt__6_X3buf", "B<&buf>::x"},
        {"x__16B__pt__8_X5f__Fi", "B<&f(int)>::x"},
        {"x__13B__pt__5_XZ1Z", "B<N1>::x"},
        {"x__15B__pt__7_XZ1_2Z", "B<O1>::x"},
        {"x__15B__pt__7_XZ1_3Z", "B<P1>::x"},
        {"x__15B__pt__7_XZ1_4Z", "B<N_4_1>::x"},
        {"x__19B__pt__10_XLMM1Ai_0", "B<(int A::*)0>::x"},
        {"x__20B__pt__11_XLMM1Ai_1x", "B<&A::x>::x"},
        {"x__24B__pt__15_XLMM1AFv_v_V2_", "B<&A::virtual-function-2>::x"},
        {"x__26B__pt__17_XLMM1AFv_v_4__pl", "B<&A::operator +>::x"},
    });
}

TEST(DecodeIdentifier, ExpressionTemplateArguments)
{
    // "O" operator code, operand count, operands and "O" form an expression, written in
    // parentheses except for sizeof and alignof: "Opl2Z1ZCiL11O" is N1 plus (int)1.
    ExpectDecoded({
        {"x__24B__pt__15_XOpl2Z1ZCiL11O", "B<(N1+(int)1)>::x"},
        {"x__19B__pt__10_XOmi1Z1ZO", "B<(-N1)>::x"},
        {"x__20B__pt__11_XOcs2lZ1ZO", "B<(long)N1>::x"},
        {"x__16B__pt__8_XOsz1iO", "B<sizeof(int)>::x"},
        {"x__16B__pt__8_XOaf1dO", "B<__ALIGNOF__(double)>::x"},
        {"x__25B__pt__16_XOqu3Z1ZZ2ZZ3ZO", "B<(N1?N2:N3)>::x"},
    });
}

TEST(DecodeIdentifier, FunctionTemplatesShowTheirBindings)
{
    // The arguments of a "__tm__" encoding appear after the name and again, at the end after any
    // qualifiers, as bindings of T1, T2 or N1.
    ExpectDecoded({
        {"f__tm__2_i__FZ1Z", "f<int>(T1) [with T1=int]"},
        {"f__tm__2_i__FZ1Z_Z1Z", "T1 f<int>(T1) [with T1=int]"},
        {"f__tm__3_ic__FZ1ZZ2Z", "f<int, char>(T1, T2) [with T1=int, T2=char]"},
        {"f__tm__7_XCiL13__FA_Z1Z_i", "f<(int)3>(int [N1]) [with N1=(int)3]"},
        {"f__tm__2_i__1ACFZ1Z_v", "void A::f<int>(T1) const [with T1=int]"},
        {"__pl__tm__2_i__FRCZ1ZT1_Z1Z", "T1 operator +<int>(const T1&, const T1&) [with T1=int]"},
    });
}

TEST(DecodeIdentifier, LocalNamesFollowTheirFunction)
{
    // A local name follows its enclosing function and block, and block 0 shows none. In
    // "__ct__14Loc__L1__g__FvFv" the class is the 14 characters "Loc__L1__g__Fv", and the final
    // "Fv" is the constructor's own signature.
    ExpectDecoded({
        {"x__L1__f__Fv", "f()[block 1]::x"},
        {"x__L0__f__Fv", "f()::x"},
        {"x__L12__f__1AFi", "A::f(int)[block 12]::x"},
        {"f__F14Loc__L1__g__Fv", "f(g()[block 1]::Loc)"},
        {"__ct__14Loc__L1__g__FvFv", "g()[block 1]::Loc::Loc()"},
    });
}

TEST(DecodeIdentifier, SpecialNames)
{
    // Prefixes that name data made for a declaration put their text first; "__STV__" keeps only
    // the variable's name, and "__" with a number before the name drops the number.
    ExpectDecoded({
        {"__vtbl__1A", "virtual function table for A"},
        {"__vtbl__1A__1B", "virtual function table for A in B"},
        {"__vtbl__1A__1B__1C", "virtual function table for A in B in C"},
        {"__vtbl__1A__A__1B", "virtual function table for A (ambiguous) in B"},
        {"__vtbl__10A__pt__2_i", "virtual function table for A<int>"},
        {"__CBI__f__tm__2_i__FZ1Z", "can-be-instantiated flag for f<int>(T1) [with T1=int]"},
        {"__DNI__x__10A__pt__2_i", "do-not-instantiate flag for A<int>::x"},
        {"__TIR__f__1AFv", "template-instantiation-request flag for A::f()"},
        {"__LSG__x__L1__f__Fv", "initialization guard variable for f()[block 1]::x"},
        {"__TID_1A", "type identifier for A"},
        {"__T_Pc", "typeinfo for char*"},
        {"__VFE__1A__f__1BFv", "surrogate in class A for B::f()"},
        {"__Q2_1A1B", "A::B"},
        {"__STV__counter__file_c", "counter"},
        {"__STF__f__Fi", "f(int)"},
        {"__12abc", "abc"},
        {"___12_abc", "abc"},
    });
}

TEST(DecodeIdentifier, MalformedNamesAreNotMangled)
{
    // Each must fail as a whole, leaving the buffer empty rather than holding part of a
    // declaration.
    ExpectNotMangled({
        "",
        "f__Fq",            // no such type code
        "f__F",             // empty argument list
        "f__Fi_",           // result type missing
        "f__FPFi",          // nested function type without result
        "f__FUd",           // unsigned double
        "f__FT1",           // back-reference to an argument not yet seen
        "f__FiT0",          // arguments count from 1
        "f__FiN01",         // no copies
        "f__FiT2",          // beyond the arguments seen
        "f__Fei",           // ellipsis not at the end
        "x__9A",            // length prefix beyond the identifier
        "x__12B__pt__3_2AB", // length prefix beyond its template argument list
        "x__99999999999A",  // length that does not fit 32 bits
        "x__Q0_",           // qualified name of no parts
        "f__1A__x",         // characters left over after a data member
        "__vtbl__1A__1B__1C__1D",
        "__ct__Fv",         // constructor without class
        "do__Fancy",        // looks like a signature but is none
        "x__15B__pt__7_XCiL9a", // literal text beyond its list
        "x__19B__pt__10_XOxx2Z1ZO", // no such operator
        "x__17B__pt__9_XOsz2iiO", // sizeof of two operands
        "x__16B__pt__8_XLMi_1x", // member constant of a type that is no member pointer
    });
}

TEST(DecodeIdentifier, HostileNamesAreNotMangled)
{
    // Nested beyond any real name.
    std::string deep = "f__F" + std::string(1000, 'P') + "i";
    // Each level repeats the previous one eight times: the text would grow exponentially.
    std::string bomb = "i";
    // Each level wraps the previous type in a pointer to a function whose arguments hold it once
    // and repeat it eight times, so each level multiplies the decoded text ninefold while the
    // input grows by only a few characters.
    for (int level = 0; level < 12; ++level) {
        std::string repeats;
        for (int i = 0; i < 8; ++i)
            repeats += "T1";
        bomb = "PF" + bomb + repeats + "_v";
    }
    bomb = "f__F" + bomb + "T1T1T1T1T1T1T1T1";
    // The first is nested beyond any real name and the second costs more work than its length
    // allows; both must end in the not-mangled result.
    ExpectNotMangled({deep.c_str(), bomb.c_str()});
}

TEST(DecodeIdentifier, NullIdentifierIsNotMangled)
{
    // The buffer starts as "junk" and overflow as 1, so the test sees that both are overwritten.
    char buffer[8] = "junk";
    int error = 0, overflow = 1;
    UINT required = 0;
    DecodeIdentifier(nullptr, buffer, sizeof buffer, &error, &overflow, &required);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(overflow, 0);
    EXPECT_STREQ(buffer, "");
}

TEST(DecodeIdentifier, OverflowKeepsTheStartAndTellsTheSize)
{
    // A buffer of 4 holds three characters and the NUL; required is 7, the six characters of
    // "f(int)" plus one.
    Decoded small = Decode("f__Fi", 4);
    EXPECT_EQ(small.error, 0);
    EXPECT_EQ(small.overflow, 1);
    EXPECT_EQ(small.text, "f(i");
    EXPECT_EQ(small.required, 7u);

    // A size of 7 is the exact fit, so there is no overflow.
    Decoded exact = Decode("f__Fi", 7);
    EXPECT_EQ(exact.overflow, 0);
    EXPECT_EQ(exact.text, "f(int)");

    // Size 1 holds only the NUL, yet the full size is still reported.
    Decoded one = Decode("f__Fi", 1);
    EXPECT_EQ(one.overflow, 1);
    EXPECT_EQ(one.text, "");
    EXPECT_EQ(one.required, 7u);

    // Size 0 still reports overflow and the full size.
    Decoded none = Decode("f__Fi", 0);
    EXPECT_EQ(none.overflow, 1);
    EXPECT_EQ(none.required, 7u);
}

TEST(DecodeIdentifier, MalformedInputIsReportedApartFromOverflow)
{
    // With a buffer of 4 even the name alone would overflow, yet the error takes precedence: the
    // buffer is emptied and overflow stays clear.
    Decoded d = Decode("abcdefgh__Fq", 4);
    EXPECT_EQ(d.error, 1);
    EXPECT_EQ(d.overflow, 0);
    EXPECT_EQ(d.text, "");
    EXPECT_EQ(d.required, 1u);
}
