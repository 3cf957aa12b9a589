// The pseudo variables "current IP" and "expression": their value is handed in from
// outside, shown through the conversion table or a user format, and never edited.
#include "varnodekinds.h"
#include "varnodestrings.h"
#include "watchnormalize.h"

#include <cstring>

// Set takes an expression text, a kind and a value with its result type and raw bytes. It stores a
// type, size and kind for the node, copies the bytes into the node's buffer and marks whether the
// value changed. UpdateText then builds the shown text from the stored kind: kind 0 as not valid,
// kind 1 through Convert, and kind 2 through the user format. GetDisplayState maps the kind and
// the changed flag to a state. Set must run before UpdateText for the text to reflect a value.
IMPLEMENT_DYNAMIC(CQelComplexVarNode, CQelBasicVarNode)

CQelComplexVarNode::CQelComplexVarNode(IUnknown *owner) : CQelBasicVarNode(owner)
{
    // A base type of 0 is also what Set computes for an unsupported result type. So the first Set
    // with a supported type always counts as a type change and looks up conversions.
    m_nBaseType = 0;
}

DWORD CQelComplexVarNode::Set(DWORD kind, LPCSTR text, const QelComplexValue &value)
{
    m_TypeName = "expression";
    m_ScopeText = "current IP";
    m_SymbolLocation = CAddressValue(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    m_nSymbolIndex = m_nBitLayout = m_nTypeAttribute = m_nSymbolId = 0;
    m_UserFormat.Empty();
    // Kind 0 keeps the text as name and display text. Any other kind is replaced by 1 when
    // normalizing the text yields no format, and by 2 when it yields one.
    if (kind == 0) {
        m_Name = m_DisplayText = text;
    } else {
        CString expression(text), format;
        NormalizeWatchExpression(expression, format, 0);
        m_UserFormat = format;
        kind = format.IsEmpty() ? 1 : 2;
    }

    LONG baseType = 0;
    DWORD size = 0;
    switch (value.resultType) {
    case 1: baseType = 11; size = 4; break;
    case 2: baseType = 12; size = 4; break;
    case 3: baseType = QELVAR_BASE_DOUBLE; size = 8; break;
    // An unknown result type forces kind 0 and size 0. No bytes reach the buffer, and UpdateText
    // shows the not-valid text.
    default: kind = 0; break;
    }
    m_nKind = kind;
    m_nSizeInBits = size * 8;
    // The first value, or the first after none, is no change: there is none to compare with.
    const bool hadValue = m_Value.resultType >= 1 && m_Value.resultType <= 3;
    // A new base type resets the chosen format to 0 after the conversions are looked up again. It
    // counts as a change whenever an earlier value existed, even if the bytes are equal.
    if (baseType != m_nBaseType) {
        m_nBaseType = baseType;
        LookUpConversions();
        m_nFormat = 0;
        SetChanged(hadValue);
    } else {
        SetChanged(hadValue && std::memcmp(value.bytes, m_Value.bytes, sizeof value.bytes) != 0);
    }
    m_Value = value;
    MakeBuffers(size);
    if (m_pBuffer != nullptr)
        std::memcpy(m_pBuffer, value.bytes, size);
    return m_nKind;
}

void CQelComplexVarNode::UpdateText(IUnknown *tree, BOOL notify)
{
    CComPtr<IQelCommonWatch> watch = WatchOf(tree);
    CString text;
    if (m_nKind == 0) {
        text.LoadString(IDS_VARNODE_COMPLEX_NOT_VALID);
    } else if (m_nKind == 1) {
        BYTE slot[8];
        std::memcpy(slot, m_Value.bytes, sizeof slot);
        LONG op = QELCONV_FORMAT;
        Convert(&op, text, slot, nullptr, tree, -1);
    } else if (QelIsUserFormat(m_UserFormat)) {
        text = QelFormatUser(m_UserFormat, m_Value.resultType, m_Value.bytes);
    } else {
        text = m_UserFormat + " <Invalid syntax!>";
    }
    m_ValueText = text;
    NotifyText(watch, notify);
}

BOOL CQelComplexVarNode::ParseEditText(IUnknown *)
{
    // Always refuses the edit, so the value can only come through Set.
    return FALSE;
}

LONG CQelComplexVarNode::GetDisplayState()
{
    switch (m_nKind) {
    case 1: return m_bChanged ? 3 : 0;
    case 2: return m_bChanged ? 5 : 2;
    default: return 0;
    }
}
