// Decoding of types and function argument lists.

#include "demangledecoder.h"

namespace demangle {

namespace {

// A declarator that applies to a function or an array needs parentheses: "void (*)(int)".
bool IsFunctionOrArray(const char *p, const char *end)
{
    // Qualifiers in front of F mark a const or volatile member function, so they are stepped over
    // first and "CFv_i" still counts as a function.
    while (p < end && (*p == 'C' || *p == 'V'))
        ++p;
    return p < end && (*p == 'F' || *p == 'A');
}

} // namespace

// Runs a prefix pass and a suffix pass over the same text and returns the end found by the prefix
// pass; e.g. "PFi_v" writes "void", then "(*" and ")(int)", giving "void (*)(int)".
const char *Decoder::DecodeType(const char *p, const char *end)
{
    // A silent reading only needs the end position, which the prefix pass alone yields.
    if (ctl.suppress > 0)
        return DecodeTypePart(p, end, kPrefix);
    const char *q = DecodeTypePart(p, end, kPrefix);
    // A bare function or array type needs Separator() between its result or element prefix and its
    // "(...)" or "[...]" suffix; a pointer to one writes its own separator in front of "("
    // instead.
    if (IsFunctionOrArray(p, end))
        Separator();
    DecodeTypePart(p, end, kSuffix);
    return q;
}

// Writes the prefix or the suffix of the type at p. Returns the type's end from the prefix.
const char *Decoder::DecodeTypePart(const char *p, const char *end, TypePart part)
{
    // When Nest reports not ok, the rest of the region is given up by returning end.
    Nest nest(*this);
    if (!nest.ok)
        return end;
    // A suffix read silently would only repeat what its prefix found.
    if (part == kSuffix && ctl.suppress > 0)
        return end;
    // Any run of C and V is gathered first; the handler decides where the words go: after "*" for
    // a pointer, in front for a named type or an array.
    const char *start = p;
    bool isConst = false;
    bool isVolatile = false;
    while (p < end && (*p == 'C' || *p == 'V')) {
        (*p == 'C' ? isConst : isVolatile) = true;
        ++p;
    }
    if (!Charge(static_cast<size_t>(p - start)))
        return end;
    // Qualifiers with no type after them fail.
    if (p >= end) {
        Fail();
        return end;
    }
    switch (*p) {
    case 'P':
    case 'R':
        return DecodePointer(p, end, part, isConst, isVolatile);
    case 'M':
        return DecodeMemberPointer(p, end, part, isConst, isVolatile);
    case 'A':
        return DecodeArray(p, end, part, isConst, isVolatile);
    case 'F':
        return DecodeFunctionType(p, end, part, isConst, isVolatile);
    default:
        return DecodeNamedType(p, end, part, isConst, isVolatile);
    }
}

// A base type, a class or a template parameter: all prefix, no suffix.
const char *Decoder::DecodeNamedType(const char *p, const char *end, TypePart part, bool isConst, bool isVolatile)
{
    // A named type has no suffix, so the suffix pass writes nothing here.
    if (part == kSuffix)
        return end;
    if (isConst)
        PutText("const ");
    if (isVolatile)
        PutText("volatile ");
    // S and U are accepted only in front of an integral letter: "Ui" gives "unsigned int", while
    // "Sf" fails below.
    bool sign = *p == 'S' || *p == 'U';
    if (sign) {
        PutText(*p == 'S' ? "signed " : "unsigned ");
        ++p;
        if (p >= end) {
            Fail();
            return end;
        }
    }
    const char *text = nullptr;
    switch (*p) {
    case 'c': text = "char"; break;
    case 's': text = "short"; break;
    case 'i': text = "int"; break;
    case 'l': text = "long"; break;
    case 'L': text = "long long"; break;
    case 'f': text = "float"; break;
    case 'd': text = "double"; break;
    case 'r': text = "long double"; break;
    case 'b': text = "bool"; break;
    case 'w': text = "wchar_t"; break;
    case 'v': text = "void"; break;
    default: break;
    }
    bool integral = *p == 'c' || *p == 's' || *p == 'i' || *p == 'l' || *p == 'L';
    if (sign && !integral) {
        Fail();
        return end;
    }
    if (text != nullptr) {
        PutText(text);
        return p + 1;
    }
    // A digit or Q begins a class name and Z a template parameter; any other letter fails the
    // whole reading.
    if (IsDigit(*p) || *p == 'Q')
        return DecodeClass(p, end, nullptr);
    if (*p == 'Z')
        return DecodeTemplateParameter(p, end, true);
    Fail();
    return end;
}

// "P" or "R" and the type pointed to; qualifiers apply to the pointer itself.
const char *Decoder::DecodePointer(const char *p, const char *end, TypePart part, bool isConst, bool isVolatile)
{
    // R differs from P only in the declarator written.
    char declarator = *p == 'P' ? '*' : '&';
    const char *inner = p + 1;
    // A pointer to a function or array is wrapped as "(*)" so that the pointee's suffix lands
    // outside it.
    bool paren = IsFunctionOrArray(inner, end);
    const char *q = end;
    // Qualifiers in front of P belong to the pointer and follow the declarator: "CPc" gives "char*
    // const", while "PCc" gives "const char*".
    if (part == kPrefix) {
        q = DecodeTypePart(inner, end, kPrefix);
        if (paren) {
            Separator();
            Put('(');
        }
        Put(declarator);
        if (isConst)
            PutText(" const");
        if (isVolatile)
            PutText(" volatile");
    } else {
        // The suffix pass closes the parenthesis before the pointee's suffix, so "PA3_i" ends as
        // "int (*)[3]".
        if (paren)
            Put(')');
        q = DecodeTypePart(inner, end, kSuffix);
    }
    return q;
}

// "M" class type: a pointer to a member of class.
const char *Decoder::DecodeMemberPointer(const char *p, const char *end, TypePart part, bool isConst, bool isVolatile)
{
    const char *cls = p + 1;
    const char *inner;
    {
        // The class is read silently only to find where the member's type begins; each pass does
        // this, since it gets only p, and the prefix pass reads the class again aloud.
        Silence silence(*this);
        inner = DecodeClass(cls, end, nullptr);
    }
    if (ctl.error)
        return end;
    bool paren = IsFunctionOrArray(inner, end);
    const char *q = end;
    if (part == kPrefix) {
        q = DecodeTypePart(inner, end, kPrefix);
        // Unlike a plain pointer, Separator() is written between the member's type and the class
        // name in every case.
        Separator();
        if (paren)
            Put('(');
        DecodeClass(cls, end, nullptr);
        PutText("::*");
        if (isConst)
            PutText(" const");
        if (isVolatile)
            PutText(" volatile");
    } else {
        if (paren)
            Put(')');
        q = DecodeTypePart(inner, end, kSuffix);
    }
    return q;
}

// "A" n "_", "A_" expression "_" or "A0_", then the element type.
const char *Decoder::DecodeArray(const char *p, const char *end, TypePart part, bool isConst, bool isVolatile)
{
    // An underscore right after A marks a bound given as an expression; it is read silently here
    // only to find its end, and its start is kept for the suffix pass.
    const char *q = p + 1;
    const char *expression = nullptr;
    UINT bound = 0;
    if (q < end && *q == '_') {
        expression = ++q;
        Silence silence(*this);
        q = DecodeConstant(q, end);
    } else {
        // A plain number follows otherwise; "A0_" leaves bound at 0, which the suffix pass writes
        // as "[]".
        ReadNumber(q, end, bound);
    }
    if (ctl.error || !Expect(q, end, '_'))
        return end;
    const char *element = q;
    if (part == kPrefix) {
        // Qualifiers on an array qualify its elements, so they go in front of the element type's
        // prefix.
        if (isConst)
            PutText("const ");
        if (isVolatile)
            PutText("volatile ");
        q = DecodeTypePart(element, end, kPrefix);
    } else {
        // Bounds come out outermost first: "A2_A3_i" gives "int" in the prefix and "[2][3]" in the
        // suffix.
        Put('[');
        if (expression != nullptr)
            DecodeConstant(expression, end);
        else if (bound != 0)
            PutNumber(bound);
        Put(']');
        q = DecodeTypePart(element, end, kSuffix);
    }
    return q;
}

// "F" ["K"] arguments "_" result; qualifiers in front of F belong to a member function.
const char *Decoder::DecodeFunctionType(const char *p, const char *end, TypePart part, bool isConst, bool isVolatile)
{
    // K writes nothing; only the qualifiers in front of F are written, after the ")".
    const char *args = p + 1;
    if (args < end && *args == 'K')
        ++args;
    const char *q = end;
    if (part == kPrefix) {
        {
            // A function type's prefix is its result's prefix, so the arguments are read silently
            // only to reach the "_" in front of the result.
            Silence silence(*this);
            q = DecodeArgList(args, end);
        }
        if (!Expect(q, end, '_'))
            return end;
        q = DecodeTypePart(q, end, kPrefix);
    } else {
        // The arguments are read again, aloud, and the result's suffix follows, as for a function
        // returning a pointer to an array.
        Put('(');
        q = DecodeArgList(args, end);
        Put(')');
        if (isConst)
            PutText(" const");
        if (isVolatile)
            PutText(" volatile");
        if (!Expect(q, end, '_'))
            return end;
        q = DecodeTypePart(q, end, kSuffix);
    }
    return q;
}

// A function's argument types up to "_" or the end of the region; returns where it
// stopped. "T" d repeats argument d, "N" c d repeats it c times.
const char *Decoder::DecodeArgList(const char *p, const char *end)
{
    // Back-references name earlier arguments, so each argument is kept as a span of the mangled
    // text and decoded again when referred to.
    Nest nest(*this);
    if (!nest.ok)
        return end;
    struct Span {
        const char *begin;
        const char *end;
    } remembered[kRememberedArguments];
    // count goes on rising past kRememberedArguments; only the first kRememberedArguments spans
    // are stored.
    UINT count = 0;
    auto remember = [&](const Span &span) {
        if (count < kRememberedArguments)
            remembered[count] = span;
        ++count;
    };
    // An empty list fails; a lone "v" means no arguments and writes nothing.
    if (p >= end || *p == '_') {
        Fail();
        return end;
    }
    if (*p == 'v' && (p + 1 == end || p[1] == '_'))
        return p + 1;
    bool first = true;
    while (p < end && *p != '_' && !ctl.error) {
        if (!Charge(1))
            return end;
        if (!first)
            PutText(", ");
        first = false;
        // An ellipsis must be the last argument; anything after "e" other than "_" fails.
        if (*p == 'e') {
            PutText("...");
            ++p;
            if (p < end && *p != '_')
                Fail();
            break;
        }
        // The digits are single: d must lie from 1 to the number of arguments so far, so "T1" as
        // the first argument fails.
        if (*p == 'T' || *p == 'N') {
            const char *q = p + 1;
            UINT copies = 1;
            if (*p == 'N') {
                if (q >= end || !IsDigit(*q) || *q == '0') {
                    Fail();
                    return end;
                }
                copies = static_cast<UINT>(*q++ - '0');
            }
            if (q >= end || !IsDigit(*q) || *q == '0' || static_cast<UINT>(*q - '0') > count) {
                Fail();
                return end;
            }
            // E.g. "icN22" reads int and char, then two copies of argument 2, giving "int, char,
            // char, char".
            Span span = remembered[*q++ - '1'];
            for (UINT i = 0; i < copies && !ctl.error; ++i) {
                if (i > 0)
                    PutText(", ");
                // A silent reading skips the repetition: the type was checked when it
                // was first read.
                if (ctl.suppress == 0 && Charge(static_cast<size_t>(span.end - span.begin)))
                    DecodeType(span.begin, span.end);
                // Every copy takes a number of its own, so in "icN22" a following "T4" refers to
                // the second copy of char.
                remember(span);
            }
            p = q;
            continue;
        }
        const char *q = DecodeType(p, end);
        remember(Span{p, q});
        p = q;
    }
    // p stops on the "_" without taking it, so the caller can check for it.
    return p;
}

} // namespace demangle
