/*
 * Implements fields and field collections for DAO objects; a CdbField is either bound to a column
 * of an open recordset (m_pRecordset with m_nColumn) or stands for a FieldDef (m_pDef) still being
 * defined. Getters answer from the recordset column first and from the definition otherwise,
 * throwing JET_OBJECT_CLOSED when neither is set. Setters of a definition go through Definition,
 * which refuses a missing or frozen definition; the value calls work only on bound fields. The
 * Append methods hand a definition to a table definition or an index and mark it appended, so one
 * FieldDef joins only one of them.
 */
#include "daoaccess.h"
#include "jeterror.h"
#include "jetnames.h"

#include <cstring>

using namespace qeldao;

namespace {

// A missing definition (as for a bound field) throws JET_INVALID_OPERATION; a frozen one throws
// JET_NOT_SUPPORTED.
FieldDef &Definition(const std::shared_ptr<FieldDef> &def)
{
    if (!def)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    if (def->frozen)
        ThrowJet(SRC_FIELD, JET_NOT_SUPPORTED);
    return *def;
}

// Null or empty text is accepted and ignored; any other text throws with the message "<what> are
// not supported by this engine."
void OnlyEmpty(LPCTSTR text, const char *what)
{
    if (text && *text)
        ThrowDao(SRC_FIELD, JET_INVALID_ARGUMENT, std::string(what) + " are not supported by this engine.");
}

} // namespace

CString CdbField::GetName()
{
    // A bound field answers from the recordset's column even when a definition is also set.
    if (m_pRecordset)
        return CString(m_pRecordset->Column(m_nColumn).name.c_str());
    if (!m_pDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    return CString(m_pDef->schema.name.c_str());
}

SHORT CdbField::GetType()
{
    if (m_pRecordset)
        return m_pRecordset->Column(m_nColumn).type;
    if (!m_pDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    return m_pDef->schema.type;
}

LONG CdbField::GetSize()
{
    if (m_pRecordset)
        return m_pRecordset->Column(m_nColumn).size;
    if (!m_pDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    return m_pDef->schema.size;
}

LONG CdbField::GetAttributes()
{
    if (m_pRecordset)
        return m_pRecordset->Column(m_nColumn).attributes;
    if (!m_pDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    return m_pDef->schema.attributes;
}

VOID CdbField::SetAttributes(LONG lAttributes)
{
    Definition(m_pDef).schema.attributes = lAttributes;
}

VOID CdbField::SetOrdinalPosition(SHORT nPosition)
{
    Definition(m_pDef).ordinal = nPosition;
}

VOID CdbField::SetRequired(BOOL bRequired)
{
    // Any non-zero BOOL is stored as true.
    Definition(m_pDef).schema.required = bRequired != FALSE;
}

VOID CdbField::SetAllowZeroLength(BOOL bAllow)
{
    Definition(m_pDef).schema.allowZeroLength = bAllow != FALSE;
}

VOID CdbField::SetForeignName(LPCTSTR pstrName)
{
    // The result is dropped; the call only applies Definition's checks, so a missing or frozen
    // definition throws before the text is looked at.
    Definition(m_pDef);
    OnlyEmpty(pstrName, "Foreign names");
}

VOID CdbField::SetValidationRule(LPCTSTR pstrRule)
{
    Definition(m_pDef);
    OnlyEmpty(pstrRule, "Validation rules");
}

VOID CdbField::SetValidationText(LPCTSTR pstrText)
{
    Definition(m_pDef);
    OnlyEmpty(pstrText, "Validation texts");
}

VOID CdbField::SetDefaultValue(LPCTSTR pstrValue)
{
    // A null pointer clears the default to an empty string.
    Definition(m_pDef).schema.defaultValue = pstrValue ? pstrValue : "";
}

CdbVariant CdbField::GetValue()
{
    // Only a field bound to a recordset has a value; a definition throws JET_INVALID_OPERATION.
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    CdbVariant value;
    m_pRecordset->GetValue(m_nColumn, &value);
    return value;
}

BOOL CdbField::GetText(CString &text)
{
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    const std::string *held = m_pRecordset->HeldText(m_nColumn);
    // With no text held for the column, FALSE is returned and the caller's string is left
    // unchanged.
    if (!held)
        return FALSE;
    // The member's buffer is reused from row to row.
    const int length = static_cast<int>(held->size());
    // For held text "abc", the buffer is set to length 3 and three bytes are copied; empty held
    // text empties the string.
    if (length)
        std::memcpy(text.GetBufferSetLength(length), held->data(), held->size());
    else
        text.Empty();
    return TRUE;
}

BOOL CdbField::GetLong(LONG &value)
{
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    return m_pRecordset->HeldLong(m_nColumn, &value);
}

BOOL CdbField::IsNull()
{
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    return m_pRecordset->HeldNull(m_nColumn) ? TRUE : FALSE;
}

VOID CdbField::SetValue(const VARIANT &value)
{
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    m_pRecordset->SetValue(m_nColumn, value);
}

VOID CdbField::SetValue(LPCSTR text)
{
    if (!m_pRecordset)
        ThrowJet(SRC_FIELD, JET_INVALID_OPERATION);
    // A null pointer is stored as empty text.
    m_pRecordset->SetText(m_nColumn, text ? text : "");
}

LONG CdbFields::GetCount()
{
    if (m_pRecordset)
        return m_pRecordset->ColumnCount();
    if (!m_pTableDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    return static_cast<LONG>(m_pTableDef->fields.size());
}

CdbField CdbFields::operator[](LONG lIndex)
{
    if (m_pRecordset) {
        // Valid indexes run from 0 to the column count minus 1; for three columns, 3 throws
        // JET_ITEM_NOT_FOUND.
        if (lIndex < 0 || lIndex >= m_pRecordset->ColumnCount())
            ThrowJet(SRC_FIELD, JET_ITEM_NOT_FOUND);
        return DaoAccess::BoundField(m_pRecordset, lIndex);
    }
    if (!m_pTableDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    if (lIndex < 0 || static_cast<size_t>(lIndex) >= m_pTableDef->fields.size())
        ThrowJet(SRC_FIELD, JET_ITEM_NOT_FOUND);
    return DaoAccess::DefinedField(m_pTableDef->fields[lIndex]);
}

CdbField CdbFields::operator[](LPCTSTR pstrName)
{
    // A null name is looked up as empty; for a recordset, FindColumn decides the column or the
    // error.
    std::string_view name = StripBrackets(pstrName ? pstrName : "");
    if (m_pRecordset)
        return DaoAccess::BoundField(m_pRecordset, m_pRecordset->FindColumn(name));
    if (!m_pTableDef)
        ThrowJet(SRC_FIELD, JET_OBJECT_CLOSED);
    // SameName compares names, and the first match in field order is returned.
    for (const std::shared_ptr<FieldDef> &def : m_pTableDef->fields)
        if (SameName(def->schema.name, name))
            return DaoAccess::DefinedField(def);
    ThrowJet(SRC_FIELD, JET_ITEM_NOT_FOUND);
}

VOID CdbFields::Append(CdbField &field)
{
    if (!m_pTableDef)
        ThrowJet(SRC_TABLEDEF, JET_INVALID_OPERATION);
    const std::shared_ptr<FieldDef> &def = DaoAccess::Def(field);
    // A bound field has no definition, and a definition already in a table or index cannot be
    // appended again.
    if (!def || def->appended)
        ThrowJet(SRC_TABLEDEF, JET_INVALID_OPERATION);
    // Fields can be added only before the table definition itself is appended.
    if (m_pTableDef->appended)
        ThrowJet(SRC_TABLEDEF, JET_NOT_SUPPORTED);
    if (!IsValidFieldName(def->schema.name))
        ThrowJet(SRC_TABLEDEF, JET_BAD_NAME, def->schema.name);
    for (const std::shared_ptr<FieldDef> &other : m_pTableDef->fields)
        if (SameName(other->schema.name, def->schema.name))
            ThrowJet(SRC_TABLEDEF, JET_FIELD_TWICE);
    // The flag is also checked by CdbIndexFields::Append, so this definition cannot join an index
    // afterwards.
    def->appended = true;
    m_pTableDef->fields.push_back(def);
}

VOID CdbIndexFields::Append(CdbField &field)
{
    if (!m_pIndex)
        ThrowJet(SRC_INDEX, JET_INVALID_OPERATION);
    const std::shared_ptr<FieldDef> &def = DaoAccess::Def(field);
    if (!def || def->appended)
        ThrowJet(SRC_INDEX, JET_INVALID_OPERATION);
    if (m_pIndex->appended)
        ThrowJet(SRC_INDEX, JET_NOT_SUPPORTED);
    // An index keeps field names only, so duplicates are found by comparing names with SameName.
    for (const std::string &name : m_pIndex->fields)
        if (SameName(name, def->schema.name))
            ThrowJet(SRC_INDEX, JET_FIELD_TWICE);
    // Marking the definition appended keeps the same field from being added to a table or another
    // index later.
    def->appended = true;
    m_pIndex->fields.push_back(def->schema.name);
}
