/*
 * Implements the value arithmetic of the expression evaluator: builders for the integer and double
 * shapes, a map from type codes to value kinds, kind balancing, C-style conversion, and the unary
 * and binary operators. ApplyBinary handles shifts itself and checks that bitwise and remainder
 * operands are integers. It then calls Balance so both sides share one kind, and only after that
 * dispatches to Compare or Arithmetic, which is why those two read only the left operand's kind.
 * Integer results are always computed on the raw 32 bits, and failures are reported as an
 * ExprOutcome instead of a value.
 */
#include "exprvalue.h"

#include "watchtokens.h"

#include <cmath>
#include <cstdint>

// Stores whatever kind it is given and leaves real at 0.0, so the result reads as an integer only
// when kind is kValueSigned or kValueUnsigned.
ExprValue ExprValue::Integer(LONG kind, DWORD bits)
{
    ExprValue value;
    value.kind = kind;
    value.bits = bits;
    return value;
}

ExprValue ExprValue::Floating(double real)
{
    ExprValue value;
    value.kind = kValueFloating;
    value.real = real;
    return value;
}

// Any class or base code not listed gives kValueNone, which Balance and ConvertValue then refuse.
// The mask clears the flag bit first, so class 0x40000002 is read as class 2 and gives
// kValueUnsigned.
LONG ValueKindOfType(LONG typeClass, LONG baseCode)
{
    // A typedef keeps the class of the type it names.
    switch (typeClass & ~0x40000000) {
    // Only class 0 consults baseCode; every other class ignores it.
    case 0:
        switch (baseCode) {
        case 0: case 1: case 3: case 5: case 9: case 11:
            return kValueSigned;
        // 13 is a single bit; 17 is unsigned as 15 is.
        case 2: case 4: case 6: case 10: case 12: case 13: case 14: case 15: case 16: case 17:
            return kValueUnsigned;
        case 7: case 8:
            return kValueFloating;
        default:
            return kValueNone;
        }
    case 2: case 3: case 7:
        return kValueUnsigned;
    default:
        return kValueNone;
    }
}

namespace {

// Signed bits are reinterpreted as int32_t first. For example, 0xFFFFFFFF gives -1.0 for
// kValueSigned but 4294967295.0 for any other kind, kValueNone included.
double ToDouble(const ExprValue &value)
{
    if (value.kind == kValueFloating)
        return value.real;
    if (value.kind == kValueSigned)
        return static_cast<double>(static_cast<int32_t>(value.bits));
    return static_cast<double>(value.bits);
}

// Toward zero, saturating; NaN is 0.
DWORD ToInteger(double real, LONG kind)
{
    // NaN is tested first because it fails every comparison below and would otherwise reach a cast
    // whose result is undefined.
    if (std::isnan(real))
        return 0;
    if (kind == kValueSigned) {
        // The range is checked before casting because converting an out-of-range double to an
        // integer is undefined. For example, 3e9 gives 0x7FFFFFFF, while -5.7 truncates to -5,
        // which is 0xFFFFFFFB.
        if (real <= -2147483648.0)
            return 0x80000000u;
        if (real >= 2147483647.0)
            return 0x7FFFFFFFu;
        return static_cast<DWORD>(static_cast<int32_t>(real));
    }
    // For the unsigned kind a negative double saturates to 0, so -1.0 gives 0 and not 0xFFFFFFFF.
    if (real <= 0.0)
        return 0;
    if (real >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(real);
}

int32_t Signed(DWORD bits)
{
    return static_cast<int32_t>(bits);
}

} // namespace

BOOL Balance(ExprValue &left, ExprValue &right)
{
    if (left.kind == kValueNone || right.kind == kValueNone)
        return FALSE;
    // Matching kinds are left untouched, including two doubles and two signed values.
    if (left.kind == right.kind)
        return TRUE;
    // The integer side converts by its own kind. For example, signed 0xFFFFFFFF with 2.5 becomes
    // -1.0 and 2.5.
    if (left.kind == kValueFloating || right.kind == kValueFloating) {
        left = ExprValue::Floating(ToDouble(left));
        right = ExprValue::Floating(ToDouble(right));
        return TRUE;
    }
    // A signed and unsigned pair is only relabelled and the bits stay unchanged. Signed -1 against
    // unsigned 1 therefore compares as 0xFFFFFFFF against 1.
    left.kind = right.kind = kValueUnsigned;
    return TRUE;
}

ExprValue ConvertValue(const ExprValue &value, LONG kind, LONG sizeInBits)
{
    if (kind == kValueNone || value.kind == kValueNone)
        return ExprValue();
    if (kind == kValueFloating)
        return ExprValue::Floating(ToDouble(value));
    // An integer source keeps its bits, so a signed/unsigned change reinterprets the bits without
    // altering them.
    DWORD bits = value.kind == kValueFloating ? ToInteger(value.real, kind) : value.bits;
    // Sizes of 0 or below, or of 32 and above, skip masking, so the shift below never reaches 32.
    // Example: signed, size 8, bits 0x1FF masks to 0xFF; its top bit is set, so it extends to
    // 0xFFFFFFFF, which is -1.
    if (sizeInBits > 0 && sizeInBits < 32) {
        const DWORD mask = (DWORD(1) << sizeInBits) - 1;
        bits &= mask;
        if (kind == kValueSigned && (bits >> (sizeInBits - 1)) != 0)
            bits |= ~mask;
    }
    return ExprValue::Integer(kind, bits);
}

namespace {

ExprOutcome Compare(int op, const ExprValue &left, const ExprValue &right, ExprValue *result)
{
    int order; // -1, 0, 1; 2 when unordered (a NaN)
    // Balance has already given both sides the same kind, so the left kind alone selects how they
    // are ordered.
    if (left.kind == kValueFloating) {
        // A NaN fails all three tests and yields 2, which makes every operator except NE_OP false.
        order = left.real < right.real ? -1 : left.real > right.real ? 1 : left.real == right.real ? 0 : 2;
    } else if (left.kind == kValueSigned) {
        order = Signed(left.bits) < Signed(right.bits) ? -1 : Signed(left.bits) > Signed(right.bits) ? 1 : 0;
    } else {
        order = left.bits < right.bits ? -1 : left.bits > right.bits ? 1 : 0;
    }
    // The 1 or 0 result is typed signed for signed operands and unsigned for everything else,
    // doubles included.
    bool holds = false;
    switch (op) {
    case '<': holds = order == -1; break;
    case '>': holds = order == 1; break;
    case LE_OP: holds = order == -1 || order == 0; break;
    case GE_OP: holds = order == 1 || order == 0; break;
    case EQ_OP: holds = order == 0; break;
    case NE_OP: holds = order != 0; break;
    default: break;
    }
    *result = ExprValue::Integer(left.kind == kValueSigned ? kValueSigned : kValueUnsigned, holds ? 1 : 0);
    return ExprOutcome::Value;
}

ExprOutcome Arithmetic(int op, const ExprValue &left, const ExprValue &right, ExprValue *result)
{
    // For doubles the default branch is only '/', because ApplyBinary stops '%' on doubles. A zero
    // divisor gives NoValue instead of an infinity or NaN.
    if (left.kind == kValueFloating) {
        switch (op) {
        case '+': *result = ExprValue::Floating(left.real + right.real); break;
        case '-': *result = ExprValue::Floating(left.real - right.real); break;
        case '*': *result = ExprValue::Floating(left.real * right.real); break;
        default:
            if (right.real == 0.0)
                return ExprOutcome::NoValue;
            *result = ExprValue::Floating(left.real / right.real);
            break;
        }
        return ExprOutcome::Value;
    }
    // Adding, subtracting and multiplying wrap modulo 2^32, which gives the same bits for the
    // signed kind as two's-complement arithmetic.
    const DWORD a = left.bits, b = right.bits;
    DWORD bits = 0;
    switch (op) {
    case '+': bits = a + b; break;
    case '-': bits = a - b; break;
    case '*': bits = a * b; break;
    default:
        if (b == 0)
            return ExprOutcome::NoValue;
        // Unsigned operands divide the raw bits. Signed operands truncate toward zero, so -7 / 2
        // is -3 and -7 % 2 is -1. A divisor of -1 negates the dividend (0x80000000 stays
        // 0x80000000) and gives remainder 0.
        if (left.kind == kValueUnsigned)
            bits = op == '/' ? a / b : a % b;
        else if (Signed(b) == -1) // INT_MIN / -1 would trap
            bits = op == '/' ? 0u - a : 0u;
        else
            bits = static_cast<DWORD>(op == '/' ? Signed(a) / Signed(b) : Signed(a) % Signed(b));
        break;
    }
    *result = ExprValue::Integer(left.kind, bits);
    return ExprOutcome::Value;
}

} // namespace

ExprOutcome ApplyBinary(int op, ExprValue left, ExprValue right, ExprValue *result)
{
    switch (op) {
    // Shifts bypass Balance, so the result keeps the left operand's kind. The count is taken
    // modulo 32, so a count of 33 shifts by 1. A signed right shift is arithmetic: 0x80000000 >> 4
    // gives 0xF8000000.
    case LEFT_OP:
    case RIGHT_OP: {
        if (!left.IsInteger() || !right.IsInteger())
            return ExprOutcome::BadType;
        const unsigned count = right.bits % 32;
        DWORD bits;
        if (op == LEFT_OP)
            bits = left.bits << count;
        else if (left.kind == kValueSigned)
            bits = static_cast<DWORD>(Signed(left.bits) >> count);
        else
            bits = left.bits >> count;
        *result = ExprValue::Integer(left.kind, bits);
        return ExprOutcome::Value;
    }
    // Checking here means a double never reaches Arithmetic's remainder or the bitwise cases
    // below.
    case '%':
    case '&':
    case '|':
    case '^':
        if (!left.IsInteger() || !right.IsInteger())
            return ExprOutcome::BadType;
        break;
    default:
        break;
    }
    if (!Balance(left, right))
        return ExprOutcome::NoCommon;
    switch (op) {
    // Both operands were already evaluated by the caller. The 1 or 0 result keeps the balanced
    // kind, so a double operand gives 1.0 or 0.0.
    case AND_OP:
    case OR_OP: {
        const bool holds = op == AND_OP ? left.IsTrue() && right.IsTrue() : left.IsTrue() || right.IsTrue();
        *result = left.kind == kValueFloating ? ExprValue::Floating(holds ? 1.0 : 0.0)
                                              : ExprValue::Integer(left.kind, holds ? 1 : 0);
        return ExprOutcome::Value;
    }
    case '<': case '>': case LE_OP: case GE_OP: case EQ_OP: case NE_OP:
        return Compare(op, left, right, result);
    // Both sides passed the integer check above, so Balance only turned a signed/unsigned mix into
    // unsigned.
    case '&': *result = ExprValue::Integer(left.kind, left.bits & right.bits); return ExprOutcome::Value;
    case '|': *result = ExprValue::Integer(left.kind, left.bits | right.bits); return ExprOutcome::Value;
    case '^': *result = ExprValue::Integer(left.kind, left.bits ^ right.bits); return ExprOutcome::Value;
    case '+': case '-': case '*': case '/': case '%':
        return Arithmetic(op, left, right, result);
    default:
        return ExprOutcome::BadType;
    }
}

ExprOutcome ApplyUnary(int op, const ExprValue &operand, ExprValue *result)
{
    // Unary plus copies even a value with no kind, and reports NoValue where the other operators
    // report NoCommon.
    if (op == '+') {
        *result = operand;
        return operand.kind == kValueNone ? ExprOutcome::NoValue : ExprOutcome::Value;
    }
    if (operand.kind == kValueNone)
        return ExprOutcome::NoCommon;
    switch (op) {
    // Integer negation is 0 - bits, which wraps, so signed 0x80000000 stays 0x80000000.
    case '-':
        *result = operand.kind == kValueFloating ? ExprValue::Floating(-operand.real)
                                                 : ExprValue::Integer(operand.kind, 0u - operand.bits);
        return ExprOutcome::Value;
    // The result keeps the operand's kind, so !2.5 is the double 0.0 and not an integer.
    case '!':
        *result = operand.kind == kValueFloating ? ExprValue::Floating(operand.real == 0.0 ? 1.0 : 0.0)
                                                 : ExprValue::Integer(operand.kind, operand.bits == 0 ? 1 : 0);
        return ExprOutcome::Value;
    case '~':
        if (operand.kind == kValueFloating)
            return ExprOutcome::BadType;
        *result = ExprValue::Integer(operand.kind, ~operand.bits);
        return ExprOutcome::Value;
    default:
        return ExprOutcome::BadType;
    }
}
