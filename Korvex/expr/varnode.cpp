// The variable node: construction, building from the symbol records, buffers and the
// operations on the tree of nodes.
#include "varnode.h"

#include "varnodeowner.h"
#include "watchnormalize.h"

#include <comerror.h>
#include <programinfointerfaces.h>

#include <cstring>

IMPLEMENT_DYNAMIC(CQelBasicVarNode, CObject)

CQelBasicVarNode::CQelBasicVarNode(IUnknown *owner)
    : m_pOwner(owner), m_SymbolLocation(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), m_ProgramType(IID_IProgramInfo)
{
    // The program type starts as IID_IProgramInfo and is only asked for when there is an owner, so
    // a node without one never counts as word-swapped.
    QelFetchTargetAccess(owner, m_pTargetAccess);
    if (owner != nullptr)
        QelQueryProgramType(owner, &m_ProgramType);
}

// Children go first, through DeleteTree, and then the two value buffers.
CQelBasicVarNode::~CQelBasicVarNode()
{
    DeleteTree(m_pFirstChild);
    delete[] m_pBuffer;
    delete[] m_pPrevious;
}

// Siblings are walked in a loop and only children recurse, so the depth of recursion follows
// nesting, not the length of a sibling chain.
void CQelBasicVarNode::DeleteTree(CQelBasicVarNode *node)
{
    // Along the siblings in a loop: an array's chain of elements may be long.
    while (node != nullptr) {
        CQelBasicVarNode *next = node->m_pNextSibling;
        node->m_pNextSibling = nullptr;
        delete node;
        node = next;
    }
}

namespace {

// No value is larger than this: a size from damaged symbol data (a negative bit count
// reads as nearly 4 GB) gets no buffers rather than taking the host's memory.
constexpr DWORD kMaxValueBytes = 16u << 20;

} // namespace

// A size over the limit becomes 0. The same size with its buffers already in place keeps the bytes
// and the read flag. Any other size frees both buffers, clears the read flag and allocates new
// zeroed ones; size 0 leaves none.
void CQelBasicVarNode::MakeBuffers(DWORD size)
{
    if (size > kMaxValueBytes)
        size = 0;
    if (size == m_nSize && (m_pBuffer != nullptr || size == 0))
        return;
    delete[] m_pBuffer;
    delete[] m_pPrevious;
    m_pBuffer = m_pPrevious = nullptr;
    m_nSize = 0;
    m_bValueRead = FALSE;
    if (size == 0)
        return;
    // Zero-filled: a node whose bytes were never written reads as 0, which the format-name test
    // relies on.
    m_pBuffer = new BYTE[size]();
    m_pPrevious = new BYTE[size]();
    m_nSize = size;
}

// Copies the four name and converter slots from the table row for this class and base type. With
// no row, every name is empty, the kind is 1, and only node slot 0 gets QelCompareMemory.
void CQelBasicVarNode::LookUpConversions()
{
    const QelConversionRow *row = QelFindConversionRow(m_nTypeClass, m_nBaseType);
    for (int i = 0; i < 4; ++i) {
        m_FormatNames[i] = row != nullptr ? row->names[i] : nullptr;
        m_Plain[i] = row != nullptr ? row->plain[i] : nullptr;
        m_Node[i] = row != nullptr ? row->node[i] : nullptr;
    }
    m_nConverterKind = row != nullptr ? row->kind : 1;
    if (row == nullptr)
        m_Node[0] = QelCompareMemory;
}

namespace {

// Two bytes more, not one, for a size that is no whole number of bytes: the bit-field
// converters may look at the byte behind the last one that the field touches.
DWORD BufferSize(DWORD bits)
{
    // 32 bits give 4 bytes, 3 bits give 0 + 2 = 2, 9 bits give 1 + 2 = 3, and 0 bits give no
    // buffer at all.
    return bits / 8 + (bits % 8 != 0 ? 2 : 0);
}

} // namespace

// The display text is the normalised expression, unless normalising gave nothing or split off a
// format, in which case it is the raw name. The bit layout and the format are reset, then the
// buffers are sized, and only then are the conversions looked up from the class and base type just
// set.
void CQelBasicVarNode::BuildFromVariable(const VariableTag &tag)
{
    m_Name = tag.Name;
    CString expression(tag.Name), format;
    CString normalised = NormalizeWatchExpression(expression, format, 0);
    m_DisplayText = normalised.IsEmpty() || !format.IsEmpty() ? CString(tag.Name) : normalised;
    m_nTypeClass = static_cast<DWORD>(tag.TypeCode);
    m_nBaseType = tag.TypeIndex;
    m_TypeName = tag.TypeText;
    m_nSizeInBits = static_cast<DWORD>(tag.SizeInBits);
    m_nTypeAttribute = static_cast<DWORD>(tag.PointerClass);
    m_nSymbolIndex = static_cast<DWORD>(tag.SymbolIndex);
    m_nSymbolId = static_cast<DWORD>(tag.SymbolID);
    m_ScopeText = tag.ScopeText;
    m_SymbolLocation.AddressMode = tag.AddressMode;
    m_SymbolLocation.AddressValue = tag.AddressValue;
    m_SymbolLocation.AddressExtra = tag.AddressExtra;
    m_nBitLayout = 0;
    m_nFormat = 0;
    MakeBuffers(BufferSize(m_nSizeInBits));
    LookUpConversions();
}

// The member's Offset becomes the bit layout (for an enumerator child, its value) and Extra
// becomes the symbol id. A member has no symbol location, so that is set back to all ones.
void CQelBasicVarNode::BuildFromMember(const MemberTag &tag)
{
    m_Name = m_DisplayText = tag.Name;
    m_nTypeClass = static_cast<DWORD>(tag.TypeCode);
    m_nBaseType = tag.TypeIndex;
    m_TypeName = tag.TypeText;
    m_nSizeInBits = static_cast<DWORD>(tag.SizeInBits);
    m_nTypeAttribute = static_cast<DWORD>(tag.PointerClass);
    m_nBitLayout = static_cast<DWORD>(tag.Offset);
    m_nSymbolId = static_cast<DWORD>(tag.Extra);
    m_nSymbolIndex = 0;
    m_ScopeText.Empty();
    m_SymbolLocation = CAddressValue(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    m_nFormat = 0;
    MakeBuffers(BufferSize(m_nSizeInBits));
    LookUpConversions();
}

BOOL CQelBasicVarNode::IsWordSwapped() const
{
    return m_ProgramType == IID_ITaskingC16xInfo;
}

BOOL CQelBasicVarNode::IsRegisterMode() const
{
    DWORD mode = m_Location.AddressMode;
    return mode == QELVAR_MODE_REGISTER || mode == QELVAR_MODE_REGISTER2 || mode == QELVAR_MODE_REGISTER_PAIR;
}

BOOL CQelBasicVarNode::IsConstantMode() const
{
    return m_Location.AddressMode == QELVAR_MODE_CONSTANT || m_Location.AddressMode == QELVAR_MODE_CONSTANT2;
}

// Depth-first: this node, then its children, then the next sibling and its children, returning the
// first node with the handle.
CQelBasicVarNode *CQelBasicVarNode::FindNode(LONG item)
{
    for (CQelBasicVarNode *node = this; node != nullptr; node = node->m_pNextSibling) {
        if (node->m_hItem == item)
            return node;
        if (node->m_pFirstChild != nullptr)
            if (CQelBasicVarNode *found = node->m_pFirstChild->FindNode(item))
                return found;
    }
    return nullptr;
}

BOOL CQelBasicVarNode::GetLocation(LONG item, CAddressValue &location)
{
    // Item 0 stands for this node itself rather than a search, so a node whose handle is 0 can
    // still be reached by the root.
    CQelBasicVarNode *node = item == 0 ? this : FindNode(item);
    if (node == nullptr)
        return FALSE;
    location = node->m_Location;
    return TRUE;
}

BOOL CQelBasicVarNode::GetSymbolLocation(LONG item, CAddressValue &location)
{
    CQelBasicVarNode *node = item == 0 ? this : FindNode(item);
    if (node == nullptr)
        return FALSE;
    location = node->m_SymbolLocation;
    return TRUE;
}

// Codes 0, 1, 10, 101 and 102 pick a text; any other code gives an empty string.
CString CQelBasicVarNode::GetString(int code) const
{
    switch (code) {
    case 0: return m_Name;
    case 1: return m_ValueText;
    case 10: return m_DisplayText;
    case 101: return m_TypeName;
    case 102: return m_ScopeText;
    default: return CString();
    }
}

BOOL CQelBasicVarNode::SetDisplayText(LONG item, LPCSTR text, BOOL valueText)
{
    CQelBasicVarNode *node = FindNode(item);
    if (node == nullptr)
        return FALSE;
    (valueText ? node->m_ValueText : node->m_DisplayText) = text;
    return TRUE;
}

// Handles go along this node's sibling chain only, stopping at `count` or at the end of the chain;
// children keep their handles.
void CQelBasicVarNode::SetItemHandles(const LONG *items, int count)
{
    CQelBasicVarNode *node = this;
    for (int i = 0; i < count && node != nullptr; ++i, node = node->m_pNextSibling)
        node->m_hItem = items[i];
}

// -1 means no such node, or a node with children, whose value has no single base type.
LONG CQelBasicVarNode::GetBaseType(LONG item)
{
    CQelBasicVarNode *node = FindNode(item);
    if (node == nullptr || node->m_pFirstChild != nullptr)
        return -1;
    return node->m_nBaseType;
}

BOOL CQelBasicVarNode::IsEnumeration() const
{
    return ClassIs(QELVAR_CLASS_ENUM);
}

BOOL CQelBasicVarNode::IsArray(CString *displayText) const
{
    if (displayText != nullptr)
        *displayText = m_DisplayText;
    return ClassIs(QELVAR_CLASS_ARRAY);
}

BOOL CQelBasicVarNode::SetCollapsed(LONG item, BOOL expanded)
{
    CQelBasicVarNode *node = FindNode(item);
    if (node == nullptr)
        return FALSE;
    // The flag is stored the other way round from the argument: expanded TRUE leaves the node not
    // collapsed.
    node->m_bCollapsed = !expanded;
    return TRUE;
}

// Only formats 0 to 3 exist; any other value is refused and the current format stays.
BOOL CQelBasicVarNode::SetDisplayFormat(int format)
{
    if (format < 0 || format > 3)
        return FALSE;
    m_nFormat = format;
    return TRUE;
}

// -1 asks for the name of the current format.
CString CQelBasicVarNode::GetDisplayFormatName(int index) const
{
    if (index == -1)
        index = m_nFormat;
    return index >= 0 && index <= 3 ? m_FormatNames[index] : CString();
}

int CQelBasicVarNode::GetEnumeratorCount() const
{
    int count = 0;
    for (const CQelBasicVarNode *child = m_pFirstChild; child != nullptr; child = child->m_pNextSibling)
        ++count;
    return count;
}

// Accepts -1 or any index of an existing enumerator child; anything else is refused and the old
// choice stays.
BOOL CQelBasicVarNode::SetChosenEnumerator(int index)
{
    if (index < -1 || index >= GetEnumeratorCount())
        return FALSE;
    m_nEnumerator = index;
    return TRUE;
}

// The index-th child is the enumerator: its value is its bit layout, taken from the member's
// Offset, and its name is the child's name.
BOOL CQelBasicVarNode::GetEnumerator(int index, LONG *value, CString *name) const
{
    const CQelBasicVarNode *child = m_pFirstChild;
    for (int i = 0; child != nullptr && i < index; ++i)
        child = child->m_pNextSibling;
    if (index < 0 || child == nullptr)
        return FALSE;
    if (value != nullptr)
        *value = static_cast<LONG>(child->m_nBitLayout);
    if (name != nullptr)
        *name = child->m_Name;
    return TRUE;
}

// A failed query other than E_NOINTERFACE throws a COM error. A null object or E_NOINTERFACE gives
// every node a null memory. Each level of children repeats the query on the same object.
void CQelBasicVarNode::SetComplexMemory(IUnknown *object)
{
    CComPtr<IQelComplexMemory> memory;
    if (object != nullptr) {
        HRESULT hr = object->QueryInterface(IID_IQelComplexMemory, reinterpret_cast<void **>(&memory));
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    for (CQelBasicVarNode *node = this; node != nullptr; node = node->m_pNextSibling) {
        node->m_pComplexMemory = memory;
        if (node->m_pFirstChild != nullptr)
            node->m_pFirstChild->SetComplexMemory(object);
    }
}

// Item 0 appends the node as this node's next sibling, and only if there is none yet; any other
// item sets the node as that item's first child, and only if it has none. Either way `name` gets
// the linked node's name.
BOOL CQelBasicVarNode::LinkChild(LONG parentItem, CQelBasicVarNode *node, CString &name)
{
    if (node == nullptr)
        return FALSE;
    if (parentItem == 0) {
        if (m_pNextSibling != nullptr)
            return FALSE;
        m_pNextSibling = node;
    } else {
        CQelBasicVarNode *found = FindNode(parentItem);
        if (found == nullptr || found->m_pFirstChild != nullptr)
            return FALSE;
        found->m_pFirstChild = node;
    }
    name = node->m_Name;
    return TRUE;
}

// Keeps a copy of the current bytes in the previous buffer; with no buffers, as for size 0,
// nothing happens.
void CQelBasicVarNode::SavePrevious()
{
    if (m_pBuffer != nullptr && m_pPrevious != nullptr)
        std::memcpy(m_pPrevious, m_pBuffer, m_nSize);
}
