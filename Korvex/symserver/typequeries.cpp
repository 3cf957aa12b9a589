// Codes 500 and 501: a type found by its name, and the members of a type, each entry
// with the type words of its own type.
#include "queryrows.h"

#include <symdbstrings.h>

namespace {

typedef CArray<MemberTag, MemberTag &> MemberArray;

// The entry's type words from the packed type index in its TypeIndex; the bit layout
// that a bit field gives goes to `bitInfo`, which starts where the caller says.
void DescribeType(CSymbolEngine &engine, MemberTag &entry, LONG &bitInfo)
{
    engine.TypeDescription(entry.TypeIndex, entry.TypeCode, entry.TypeText, entry.SizeInBits, bitInfo,
                           entry.PointerClass);
}

void DescribeType(CSymbolEngine &engine, MemberTag &entry)
{
    LONG unused = 0;
    DescribeType(engine, entry, unused);
}

// The members of a structure, union or class, in the query's order. A bit field's
// offset counts from its member's offset, and its word 7 becomes its bit layout; any
// other member keeps its offset there.
void CollectMembers(CSymbolEngine &engine, CStoredQuery &query, MemberArray &members, BOOL classMembers)
{
    CDBTypeInfo rs(ProgramDatabase(engine));
    rs.OpenQueryDef(query);
    CollectRows(rs, members, [&](MemberTag &entry, CDBTypeInfo &row) {
        entry.Name = row.m_Name;
        entry.TypeIndex = row.m_Data_1;
        entry.Extra = classMembers ? row.m_Data_3 : 0;
        LONG bitInfo = row.m_Data_2;
        DescribeType(engine, entry, bitInfo);
        entry.Offset = bitInfo;
    });
}

// A kept answer into the request's array.
void Hand(const std::vector<MemberTag> &kept, MemberArray &members)
{
    members.SetSize(static_cast<int>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        members[static_cast<int>(i)] = kept[i];
}

// Keeps `members` as the answer of `key`; a long session is let to start over.
template <class Key>
void Keep(std::map<Key, std::vector<MemberTag>> &answers, const Key &key, const MemberArray &members)
{
    const size_t kMostAnswers = 4096;
    if (answers.size() >= kMostAnswers)
        answers.clear();
    std::vector<MemberTag> &kept = answers[key];
    kept.assign(members.GetData(), members.GetData() + members.GetSize());
}

} // namespace

void CSymbolEngine::OnType(CSymbolRequest &request)
{
    MemberArray &types = NewResult<MemberTag>(request);
    const CString name = TextParameter(request.Param1);
    // Kept while the types stay (ForgetModulRows), and only an answer that read no module
    // or tried to: one that a module's read would change is asked again, as is one whose
    // module could not be read, which is tried again.
    CString key;
    const BOOL keep = WholeTextParameter(request.Param1, key);
    const std::string held(key, key.GetLength());
    if (keep) {
        auto known = m_TypesByName.find(held);
        if (known != m_TypesByName.end()) {
            Hand(known->second, types);
            return;
        }
    }
    const UINT reads = ModulReads();
    CStoredQuery query(*this, IDS_Q_TYPEBYNAME);
    query.Set("_Name", request.Param1);
    CDBTypeInfo rs(ProgramDatabase(*this));
    rs.OpenQueryDef(query);
    CollectRows(rs, types, [&](MemberTag &entry, CDBTypeInfo &row) {
        entry.Name = name;
        entry.TypeIndex = row.m_TypeIndex;
        DescribeType(*this, entry);
    });
    if (keep && reads == ModulReads())
        Keep(m_TypesByName, held, types);
}

void CSymbolEngine::OnMembersOfType(CSymbolRequest &request)
{
    MemberArray &members = NewResult<MemberTag>(request);
    // Kept as OnType's answers are, for the numbers that the method passes.
    const BOOL keep = request.Param1.vt == VT_I4;
    if (keep) {
        auto known = m_MembersOfTypes.find(request.Param1.lVal);
        if (known != m_MembersOfTypes.end()) {
            Hand(known->second, members);
            return;
        }
    }
    const UINT reads = ModulReads();
    DescribeMembers(request, members);
    if (keep && reads == ModulReads())
        Keep(m_MembersOfTypes, request.Param1.lVal, members);
}

void CSymbolEngine::DescribeMembers(CSymbolRequest &request, CArray<MemberTag, MemberTag &> &members)
{
    CStoredQuery query(*this, IDS_Q_TYPEBYINDEX);
    query.Set("_TypeIndex", request.Param1);
    CDBTypeInfo type(ProgramDatabase(*this));
    type.OpenQueryDef(query);
    if (type.IsEOF())
        return;
    const LONG typeID = type.m_TypeID, typeIndex = type.m_TypeIndex;
    const LONG data1 = type.m_Data_1, data2 = type.m_Data_2;
    type.Close();

    MemberTag entry;
    switch (typeID) {
    case 3: // pointer
        // The names of a pointer's and an array's entries are patterns that the client
        // fills with its expression.
        entry.Name = "*%s";
        entry.PointerClass = data2;
        entry.TypeIndex = data1;
        DescribeType(*this, entry);
        members.Add(entry);
        break;
    case 4: // array
        entry.Name = "%s[%d]";
        entry.TypeIndex = data1;
        DescribeType(*this, entry);
        entry.Offset = data2;
        members.Add(entry);
        break;
    case 5: // structure
    case 6: // union
    {
        CStoredQuery fields(*this, IDS_Q_MEMBERSOFSTRUCT);
        fields.Set("_TypeIndex", typeIndex);
        CollectMembers(*this, fields, members, FALSE);
        break;
    }
    case 8: // class
    {
        CStoredQuery fields(*this, IDS_Q_MEMBERSOFCLASS);
        fields.Set("_TypeIndex", typeIndex);
        CollectMembers(*this, fields, members, TRUE);
        break;
    }
    case 7: // enumeration
    {
        // Enumerators carry the enumeration's index and size, and their value.
        CStoredQuery enumerators(*this, IDS_Q_MEMBERSOFENUM);
        enumerators.Set("_TypeIndex", typeIndex);
        CDBTypeInfo rs(ProgramDatabase(*this));
        rs.OpenQueryDef(enumerators);
        CollectRows(rs, members, [&](MemberTag &enumerator, CDBTypeInfo &row) {
            enumerator.Name = row.m_Name;
            enumerator.TypeCode = 12;
            enumerator.TypeIndex = typeIndex;
            enumerator.SizeInBits = data1;
            enumerator.Offset = row.m_Data_1;
        });
        break;
    }
    default:
        break;
    }
}
