/*
 * Evaluates a watch expression by building a tree of CExpr nodes over a parse tree. Each node
 * creates its operand nodes lazily through Operand and MakeChild, evaluates on demand, and caches
 * a value, address, location, type and pointer level, each with its own validity flag. A member
 * name is resolved against the node given as its parent, and a node built with the derefOf
 * constructor only dereferences that operand. Evaluation runs once per node until ResetValues
 * clears the flags, and ResetSymbols also drops cached members and lifetimes. A failure stores an
 * index into kErrorTexts, and GetError finds it by searching children, the dereferenced operand
 * and the parent.
 */
#include "expr.h"

#include "watchtokens.h"

#include <comerrorinfo.h>

namespace {

// The texts as the user has always seen them, spelling included.
const char *const kErrorTexts[] = {
    "Expression is no Symbol",
    "Expression does not have this member",
    "Bad type",
    "Can not convert type",
    "Can not deref expression",
    "Expression is no simple data type",
    "Wrong Token",
    "Symbol is ambignous",
};

// Walks the right-child chain while each node's number is '*'. A node that is not an operator is
// still counted, then ends the walk. For example, operator '*', then operator '*', then a leaf '*'
// gives 3.
int CountStars(const WatchParseNode *node)
{
    int stars = 0;
    for (; node != nullptr; node = node->child[1]) {
        if (node->number != '*')
            break;
        ++stars;
        if (node->kind != kWatchOperator)
            break;
    }
    return stars;
}

} // namespace

// Any index outside the table, including the -1 that GetError returns for no error, yields the
// empty text.
LPCSTR ExprErrorText(int error)
{
    if (error < 0 || error >= static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]))
        return "";
    return kErrorTexts[error];
}

CExpr::CExpr(WatchParseNode *node, CSymbolProcessing *client, IMemAccess *memory, IQelTargetAccess *target,
             const CRegisterMapTagArray *registerMap, CExpr *parent, CTarArchConverter *converter, int lookupMode,
             LPCSTR scopeName)
    : m_pClient(client), m_pMemory(memory), m_pTarget(target), m_pConverter(converter), m_pNode(node),
      m_pParent(parent), m_nLookupMode(lookupMode), m_scopeName(scopeName != nullptr ? scopeName : ""),
      m_pRegisterMap(registerMap)
{
    // This AddRef is paired with the Release in the destructor, so each node holds its own
    // reference to the target.
    if (m_pTarget != nullptr)
        m_pTarget->AddRef();
    // Both type fields stay -1 until evaluation finds a type, so GetTypeId returns -1 for a node
    // that has none.
    m_variable.TypeCode = -1;
    m_variable.TypeIndex = -1;
}

// Builds a node with no parse node and no parent that shares the context of like. Evaluate sees
// m_pDerefOf first and never reads the missing parse node.
CExpr::CExpr(CExpr *derefOf, CExpr *like)
    : CExpr(nullptr, like->m_pClient, like->m_pMemory, like->m_pTarget, like->m_pRegisterMap, nullptr,
            like->m_pConverter, like->m_nLookupMode, like->m_scopeName)
{
    m_pDerefOf = derefOf;
}

// Only the operand nodes and the dereference node are owned here. m_pParent and m_pDerefOf are
// borrowed and not deleted.
CExpr::~CExpr()
{
    delete m_pLeft;
    delete m_pRight;
    delete m_pThird;
    delete m_pDereferenced;
    if (m_pTarget != nullptr)
        m_pTarget->Release();
}

BOOL CExpr::GetValue(ExprValue *value)
{
    Evaluate();
    if (!m_bValueValid)
        return FALSE;
    *value = m_value;
    return TRUE;
}

BOOL CExpr::GetAddress(DWORD *address)
{
    Evaluate();
    if (!m_bAddressValid)
        return FALSE;
    *address = m_address;
    return TRUE;
}

// The variable is copied even when there is no value, so callers still get the type of a node that
// has only an address or only a type.
BOOL CExpr::GetVariable(VariableTag *variable)
{
    Evaluate();
    *variable = m_variable;
    return m_bValueValid;
}

LONG CExpr::GetTypeId()
{
    Evaluate();
    return m_variable.TypeCode;
}

BOOL CExpr::GetLocation(CAddressValue *location)
{
    Evaluate();
    if (!m_bLocationValid)
        return FALSE;
    *location = m_location;
    return TRUE;
}

int CExpr::GetPointerLevel()
{
    Evaluate();
    return m_nPointerLevel;
}

// Returns FALSE only when evaluation failed. A type without members still returns TRUE with an
// empty list.
BOOL CExpr::LoadMembers()
{
    Evaluate();
    if (m_bFailed)
        return FALSE;
    // The cached list is reused only while the type index is the same one it was loaded for. A
    // node whose type changes after a reset loads again.
    if (m_bMembersLoaded && m_membersOf == m_variable.TypeIndex)
        return TRUE;
    m_members.RemoveAll();
    m_bMembersLoaded = TRUE;
    m_membersOf = m_variable.TypeIndex;
    // Only these classes have members; asking for those of a base type would ask for the
    // type whose index happens to equal the base-type code.
    switch (m_nPointerLevel == 0 ? TypeClass() : -1) {
    case 3: case 4: case 5: case 6: case 8:
        if (m_pClient != nullptr)
            m_pClient->GetMembers(m_pClient->RequestMembersOfType(m_variable.TypeIndex, 0), m_members);
        break;
    default:
        break;
    }
    return TRUE;
}

const MemberTag *CExpr::GetMember(int index)
{
    if (!LoadMembers() || index < 0 || index >= m_members.GetSize())
        return nullptr;
    return &m_members[index];
}

const MemberTag *CExpr::FindMember(LPCSTR name)
{
    if (!LoadMembers())
        return nullptr;
    for (int i = 0; i < m_members.GetSize(); ++i)
        if (m_members[i].Name == name)
            return &m_members[i];
    return nullptr;
}

// m_bFailed is not cleared here, so a node that failed keeps failing: Evaluate returns at once for
// it.
void CExpr::ResetValues()
{
    m_bEvaluated = FALSE;
    m_bValueValid = FALSE;
    m_bAddressValid = FALSE;
    m_bLocationValid = FALSE;
    for (CExpr *below : {m_pLeft, m_pRight, m_pThird, m_pDereferenced})
        if (below != nullptr)
            below->ResetValues();
}

void CExpr::ResetSymbols()
{
    m_bSymbolFound = FALSE;
    m_bMembersLoaded = FALSE;
    m_bLifetimeLoaded = FALSE;
    m_lifetime.RemoveAll();
    m_members.RemoveAll();
    ResetValues();
    for (CExpr *below : {m_pLeft, m_pRight, m_pThird, m_pDereferenced})
        if (below != nullptr)
            below->ResetSymbols();
}

// Returns -1 when the node has not failed. Otherwise it returns the node's own error, or for a
// node that failed only by passing on another node's failure, the error of the first failed node
// among its children, dereferenced operand, derefOf and parent.
int CExpr::GetError() const
{
    if (!m_bFailed)
        return -1;
    if (m_nError >= 0)
        return m_nError;
    for (const CExpr *below : {m_pLeft, m_pRight, m_pThird, m_pDereferenced, m_pDerefOf, m_pParent})
        if (below != nullptr && below->m_bFailed)
            return below->GetError();
    return -1;
}

void CExpr::Fail(int error)
{
    m_nError = error;
    SetComErrorInfo(ExprErrorText(error), "QelExpr", nullptr, nullptr, 0);
    m_bFailed = TRUE;
    m_bValueValid = FALSE;
    m_bAddressValid = FALSE;
}

// Evaluates the operand and passes a failure up through FailWith. It returns FALSE only on
// failure, so a TRUE result does not mean the operand has a value or an address.
BOOL CExpr::Took(CExpr *operand)
{
    operand->Evaluate();
    if (operand->m_bFailed) {
        FailWith();
        return FALSE;
    }
    return TRUE;
}

CExpr *CExpr::MakeChild(WatchParseNode *node, CExpr *parent)
{
    return new CExpr(node, m_pClient, m_pMemory, m_pTarget, m_pRegisterMap, parent, m_pConverter, m_nLookupMode,
                     m_scopeName);
}

// Child 0 is the left slot, 1 the right slot, and any other number the third slot. A child is
// created once, with no parent, and only when the parse node has that child.
CExpr *CExpr::Operand(int child)
{
    CExpr **slot = child == 0 ? &m_pLeft : child == 1 ? &m_pRight : &m_pThird;
    if (*slot == nullptr && m_pNode->child[child] != nullptr)
        *slot = MakeChild(m_pNode->child[child], nullptr);
    return *slot;
}

// Any pointer level reads as an unsigned value, whatever the type codes say.
LONG CExpr::ValueKind() const
{
    if (m_nPointerLevel > 0)
        return kValueUnsigned;
    return ValueKindOfType(m_variable.TypeCode, m_variable.TypeIndex);
}

void CExpr::TakeType(const MemberTag &type)
{
    m_variable.TypeCode = type.TypeCode;
    m_variable.TypeIndex = type.TypeIndex;
    m_variable.TypeText = type.TypeText;
    m_variable.SizeInBits = type.SizeInBits;
    m_variable.PointerClass = type.PointerClass;
}

void CExpr::TakeResult(CExpr *from)
{
    if (!Took(from))
        return;
    m_variable = from->m_variable;
    m_nPointerLevel = from->m_nPointerLevel;
    m_value = from->m_value;
    m_bValueValid = from->m_bValueValid;
    m_address = from->m_address;
    m_bAddressValid = from->m_bAddressValid;
    m_location = from->m_location;
    m_bLocationValid = from->m_bLocationValid;
}

// The evaluated flag is set before any work, so a repeated call during this evaluation returns at
// once. All three validity flags start cleared for each evaluation.
void CExpr::Evaluate()
{
    if (m_bFailed || m_bEvaluated)
        return;
    m_bEvaluated = TRUE;
    m_bValueValid = FALSE;
    m_bAddressValid = FALSE;
    m_bLocationValid = FALSE;
    if (m_pDerefOf != nullptr) {
        Dereference(m_pDerefOf);
        return;
    }
    switch (m_pNode->kind) {
    case kWatchInteger:
        m_value = ExprValue::Integer(kValueSigned, m_pNode->number);
        m_bValueValid = TRUE;
        break;
    case kWatchFloating:
        m_value = ExprValue::Floating(m_pNode->real);
        m_bValueValid = TRUE;
        break;
    case kWatchTypeName:
        EvaluateTypeName(m_pNode->name);
        break;
    case kWatchKeyword:
        EvaluateKeyword();
        break;
    case kWatchIdentifier:
        // An identifier whose node was given a parent is a member name and is looked up among the
        // parent's members, not as a symbol.
        if (m_pParent != nullptr)
            EvaluateMemberName();
        else
            EvaluateIdentifier();
        break;
    case kWatchOperator:
        EvaluateOperator();
        break;
    default:
        Fail(kErrorWrongToken);
        break;
    }
}

void CExpr::EvaluateOperator()
{
    const int op = static_cast<int>(m_pNode->number);
    switch (op) {
    case kWatchCast: EvaluateCast(); return;
    case kWatchPointerType: EvaluatePointerType(); return;
    case kWatchIndex: EvaluateIndex(); return;
    case kWatchConditional: EvaluateConditional(); return;
    case T_STRUCT: EvaluateTagType(5); return;
    case T_UNION: EvaluateTagType(6); return;
    case T_ENUM: EvaluateTagType(7); return;
    case '.':
        // The right side is built with the left node as its parent so that it resolves as a member
        // name, and it inherits the address-only request.
        if (m_pRight == nullptr && Operand(0) != nullptr && m_pNode->child[1] != nullptr) {
            m_pRight = MakeChild(m_pNode->child[1], m_pLeft);
            m_pRight->m_bAddressOnly = m_bAddressOnly;
        }
        if (m_pLeft != nullptr && m_pRight != nullptr)
            EvaluateMember(m_pLeft);
        return;
    case PTR_OP:
        // The node for a -> b is handled as (*a).b. The left operand is wrapped in a dereference
        // node, which becomes the parent of the member name on the right.
        if (m_pDereferenced == nullptr && Operand(0) != nullptr)
            m_pDereferenced = new CExpr(m_pLeft, this);
        if (m_pRight == nullptr && m_pDereferenced != nullptr && m_pNode->child[1] != nullptr) {
            m_pRight = MakeChild(m_pNode->child[1], m_pDereferenced);
            m_pRight->m_bAddressOnly = m_bAddressOnly;
        }
        if (m_pRight != nullptr)
            EvaluateMember(m_pDereferenced);
        return;
    default:
        break;
    }
    CExpr *right = Operand(1);
    if (right == nullptr) {
        Fail(kErrorWrongToken);
        return;
    }
    // An operator whose left child is missing is unary, with its operand on the right.
    if (m_pNode->child[0] == nullptr) {
        // The operand of & is asked only for its place.
        if (op == '&')
            right->m_bAddressOnly = TRUE;
        if (!Took(right))
            return;
        ExprOutcome outcome = ExprOutcome::NoValue;
        switch (op) {
        case '&':
            m_variable = right->m_variable;
            // The result keeps the operand's type one pointer level up, and its value is the
            // operand's address as an unsigned integer. Without an address, the node has a type
            // but no value.
            m_nPointerLevel = right->m_nPointerLevel + 1;
            if (right->m_bAddressValid) {
                m_value = ExprValue::Integer(kValueUnsigned, right->m_address);
                outcome = ExprOutcome::Value;
            }
            break;
        case '*': Dereference(right); return;
        case '-': case '+': case '!': case '~':
            outcome = ApplyUnary(op, right->m_bValueValid ? right->m_value : ExprValue(), &m_value);
            break;
        default: Fail(kErrorWrongToken); return;
        }
        switch (outcome) {
        case ExprOutcome::Value: m_bValueValid = TRUE; break;
        case ExprOutcome::NoValue: break;
        case ExprOutcome::BadType: Fail(kErrorBadType); break;
        case ExprOutcome::NoCommon: Fail(kErrorConvert); break;
        }
        return;
    }
    switch (op) {
    // Only these operators are binary here. Any other operator fails with the wrong-token error.
    case '+': case '-': case '*': case '/': case '%': case '&': case '|': case '^': case LEFT_OP: case RIGHT_OP:
    case AND_OP: case OR_OP: case '<': case '>': case LE_OP: case GE_OP: case EQ_OP: case NE_OP:
        break;
    default:
        Fail(kErrorWrongToken);
        return;
    }
    CExpr *left = Operand(0);
    // Both sides are evaluated, also for && and ||.
    const BOOL leftTaken = Took(left);
    if (!Took(right) || !leftTaken)
        return;
    // A missing value is passed as an empty ExprValue, and ApplyBinary decides whether the result
    // is a value, no value, or an error.
    switch (ApplyBinary(op, left->m_bValueValid ? left->m_value : ExprValue(),
                        right->m_bValueValid ? right->m_value : ExprValue(), &m_value)) {
    case ExprOutcome::Value: m_bValueValid = TRUE; break;
    case ExprOutcome::NoValue: break;
    case ExprOutcome::BadType: Fail(kErrorBadType); break;
    case ExprOutcome::NoCommon: Fail(kErrorConvert); break;
    }
}

// The holder is evaluated first so that its failure stops this node. The member node on the right
// then supplies the whole result and reads the holder through its parent link.
void CExpr::EvaluateMember(CExpr *holder)
{
    if (!Took(holder))
        return;
    TakeResult(m_pRight);
}

// Looking the name up loads the parent's members, so a failure of the parent is checked right
// after the lookup.
void CExpr::EvaluateMemberName()
{
    const MemberTag *member = m_pParent->FindMember(m_pNode->name);
    if (m_pParent->m_bFailed) {
        FailWith();
        return;
    }
    if (member == nullptr) {
        Fail(kErrorNoMember);
        return;
    }
    const MemberTag found = *member;
    m_variable.Name = found.Name;
    TakeType(found);
    m_nPointerLevel = 0;
    DWORD holder = 0;
    // A parent with no address leaves this node with a name and type but no address or value.
    if (!m_pParent->GetAddress(&holder))
        return;
    if (TypeClass() == 2) {
        ReadBitField(found, holder);
        return;
    }
    // The offset is in bits. A member at offset 96 in a holder at 0x1000 is at 0x1000 + 12 =
    // 0x100C.
    m_address = holder + static_cast<DWORD>(found.Offset) / 8;
    m_bAddressValid = TRUE;
    m_location = CAddressValue(m_address, 1, 0);
    m_bLocationValid = TRUE;
    ReadValue();
}

// A pointer level above 0 is lowered by one and the type is kept. At level 0, type class 3 takes
// its first member as the type pointed to. The operand's integer value becomes the address, so a
// value of 0x2000 reads at 0x2000.
void CExpr::Dereference(CExpr *operand)
{
    if (!Took(operand))
        return;
    if (operand->m_nPointerLevel > 0) {
        m_variable = operand->m_variable;
        m_nPointerLevel = operand->m_nPointerLevel - 1;
    } else if (operand->TypeClass() == 3) {
        const MemberTag *to = operand->GetMember(0);
        if (to == nullptr) {
            Fail(kErrorNoMember);
            return;
        }
        const MemberTag target = *to;
        m_variable = VariableTag();
        m_variable.Name = target.Name;
        TakeType(target);
        m_nPointerLevel = 0;
    } else {
        Fail(kErrorDeref);
        return;
    }
    if (!operand->m_bValueValid || !operand->m_value.IsInteger()) {
        Fail(kErrorBadType);
        return;
    }
    m_address = operand->m_value.bits;
    m_bAddressValid = TRUE;
    m_location = CAddressValue(m_address, 1, 0);
    m_bLocationValid = TRUE;
    ReadValue();
}

// The type comes from the left operand and must be known before the operand on the right is
// evaluated, and the cast keeps that type's pointer level.
void CExpr::EvaluateCast()
{
    CExpr *type = Operand(0);
    CExpr *operand = Operand(1);
    if (type == nullptr || operand == nullptr) {
        Fail(kErrorWrongToken);
        return;
    }
    if (!Took(type))
        return;
    if (!type->TypeKnown()) {
        Fail(kErrorBadType);
        return;
    }
    m_variable = type->m_variable;
    m_nPointerLevel = type->m_nPointerLevel;
    if (!Took(operand))
        return;
    const LONG kind = ValueKind();
    // A variable that the cast type fits in is read again in that type's size, as an
    // operand with a place and no value is; a value is cut or widened as C does.
    if (operand->m_bAddressValid && (!operand->m_bValueValid || ReadsInCastSize(operand))) {
        m_address = operand->m_address;
        m_location = CAddressValue(m_address, 1, 0);
        m_bLocationValid = TRUE;
        ReadValue();
        // After the read, the location is cleared, so GetLocation reports no location for a cast
        // even though its address is valid.
        m_bLocationValid = FALSE;
    } else if (operand->m_bValueValid) {
        // A pointer result is converted to 32 bits, and other results to the cast type's size. A
        // conversion that yields no kind leaves no value.
        m_value = ConvertValue(operand->m_value, kind, m_nPointerLevel > 0 ? 32 : m_variable.SizeInBits);
        m_bValueValid = m_value.kind != kValueNone;
    }
}

// Identifiers, member access, ->, indexing and unary * name a place in memory. Other nodes yield
// only values.
BOOL CExpr::NamesAnObject() const
{
    if (m_pNode->kind == kWatchIdentifier)
        return TRUE;
    if (m_pNode->kind != kWatchOperator)
        return FALSE;
    switch (m_pNode->number) {
    case '.':
    case PTR_OP:
    case kWatchIndex: return TRUE;
    case '*': return m_pNode->child[0] == nullptr;
    default: return FALSE;
    }
}

BOOL CExpr::ReadsInCastSize(const CExpr *operand) const
{
    // Integers and enumerations only, no wider than the variable (a wider read would take
    // its neighbours' bytes); a bit-field's bits do not start at its address, and a
    // pointer's value is the linear address that its own bits were converted to.
    const LONG kind = ValueKind();
    const LONG operandClass = operand->TypeClass();
    // For example, casting a 32-bit integer variable to a 16-bit integer type reads 16 bits at its
    // address. Casting the same variable to a 64-bit type converts its value instead.
    return operand->NamesAnObject() && operand->m_value.IsInteger() && operand->m_nPointerLevel == 0 &&
           (operandClass == 0 || operandClass == 7) && (kind == kValueSigned || kind == kValueUnsigned) &&
           m_nPointerLevel == 0 &&
           (TypeClass() == 0 || TypeClass() == 7) && m_variable.SizeInBits > 0 &&
           m_variable.SizeInBits <= operand->m_variable.SizeInBits;
}

// The base type is kept, and the stars written after it are added to its pointer level. A base at
// level 0 followed by "**" gives level 2.
void CExpr::EvaluatePointerType()
{
    CExpr *base = Operand(0);
    if (base == nullptr) {
        Fail(kErrorWrongToken);
        return;
    }
    if (!Took(base))
        return;
    m_variable = base->m_variable;
    m_nPointerLevel = base->m_nPointerLevel + CountStars(m_pNode->child[1]);
}

void CExpr::EvaluateIndex()
{
    CExpr *left = Operand(0);
    CExpr *right = Operand(1);
    if (left == nullptr || right == nullptr) {
        Fail(kErrorWrongToken);
        return;
    }
    if (!Took(left))
        return;
    DWORD base = 0;
    // A left side with a pointer level, or one without a usable base, ends evaluation with no
    // value and no error.
    if (left->m_nPointerLevel != 0)
        return;
    if (left->TypeClass() == 4 && left->m_bAddressValid)
        base = left->m_address;
    else if (left->TypeClass() == 3 && left->m_bValueValid && left->m_value.IsInteger())
        base = left->m_value.bits; // a pointer is indexed from where it points
    else
        return;
    // Type class 4 is indexed from its address and class 3 from its value. Either way the first
    // member gives the element type and size, and the index is evaluated only after that member is
    // found.
    const MemberTag *element = left->GetMember(0);
    if (element == nullptr)
        return;
    const MemberTag found = *element;
    if (!Took(right))
        return;
    if (!right->m_bValueValid || !right->m_value.IsInteger()) {
        Fail(kErrorBadType);
        return;
    }
    m_variable = VariableTag();
    m_variable.Name = found.Name;
    TakeType(found);
    m_nPointerLevel = 0;
    // The element size is in bits. A 32-bit element at base 0x1000 with index 3 is at 0x1000 + 4 ×
    // 3 = 0x100C.
    m_address = base + static_cast<DWORD>(found.SizeInBits) / 8 * right->m_value.bits;
    m_bAddressValid = TRUE;
    m_location = CAddressValue(m_address, 1, 0);
    m_bLocationValid = TRUE;
    ReadValue();
}

void CExpr::EvaluateConditional()
{
    CExpr *condition = Operand(0);
    CExpr *first = Operand(1);
    CExpr *second = Operand(2);
    if (condition == nullptr || first == nullptr || second == nullptr) {
        Fail(kErrorWrongToken);
        return;
    }
    // All three operands are evaluated before any failure is reported, even the branch that is not
    // taken.
    const BOOL conditionTaken = Took(condition);
    const BOOL firstTaken = Took(first);
    if (!Took(second) || !firstTaken || !conditionTaken)
        return;
    if (!condition->m_bValueValid || condition->m_value.kind == kValueNone)
        return;
    ExprValue a = first->m_bValueValid ? first->m_value : ExprValue();
    ExprValue b = second->m_bValueValid ? second->m_value : ExprValue();
    // Both branches must be balanced to a common form, even though only one becomes the value. A
    // condition without a value leaves the node with no value and no error.
    if (!Balance(a, b)) {
        Fail(kErrorConvert);
        return;
    }
    m_value = condition->m_value.IsTrue() ? a : b;
    m_bValueValid = TRUE;
}
