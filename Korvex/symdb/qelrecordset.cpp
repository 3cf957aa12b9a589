/*
 * Binds members of recordset classes to the columns of a DAO recordset and moves values between
 * them. On the first exchange after an open, DoFieldExchange calls a DFX_ function per member;
 * each goes through CQelFieldExchange::Exchange, which looks the field up by name and records a
 * BoundColumn with the member's address. From then on the recordset walks that column list
 * directly, reading after each open, move, seek or requery that lands on a record, and writing in
 * Update. AddNew caches the values of the first new record and copies them into the members for
 * later ones. Close drops the binding, so the next open binds again.
 */
#include "qelrecordset.h"

#include "qeldbexception.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CQelRecordset, CObject)

namespace {

const char kSource[] = "Korvex.Recordset";

// A column's value as the member type needs it: Null is the member's empty value, and
// a value of another type is converted as Automation converts it.
bool Converted(const CdbVariant &value, VARTYPE type, CdbVariant &out)
{
    // Null and Empty return false and leave out untouched; each caller then sets the member's
    // empty value, e.g. 0, FALSE, an empty string or a null date.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return false;
    if (value.vt == type) {
        out = value;
        return true;
    }
    // Flags 0 asks for the default Automation conversion; a value that cannot convert throws 3421
    // instead of leaving the member with a stale value.
    if (FAILED(VariantChangeType(&out, &value, 0, type)))
        ThrowQeldbException(3421, kSource, "A column's value cannot be converted to the member's type.");
    return true;
}

void ReadLong(CdbField &field, LONG &value)
{
    // When GetLong succeeds its value is taken as is; otherwise Null reads as 0 and other types go
    // through Converted.
    if (field.GetLong(value))
        return;
    // The fields of a new record are mostly Null, which reads as 0 and needs no
    // VARIANT made to say so.
    if (field.IsNull()) {
        value = 0;
        return;
    }
    CdbVariant number;
    value = Converted(field.GetValue(), VT_I4, number) ? number.lVal : 0;
}

void WriteLong(CdbField &field, LONG value)
{
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = value;
    field.SetValue(number);
}

void ReadBool(CdbField &field, BOOL &value)
{
    CdbVariant flag;
    // Null reads as FALSE; any VARIANT_BOOL other than VARIANT_FALSE counts as TRUE.
    value = Converted(field.GetValue(), VT_BOOL, flag) && flag.boolVal != VARIANT_FALSE;
}

void WriteBool(CdbField &field, BOOL value)
{
    VARIANT flag;
    flag.vt = VT_BOOL;
    flag.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    field.SetValue(flag);
}

void ReadText(CdbField &field, CString &value)
{
    if (field.GetText(value)) {
        // A zero inside the text ends it, as it ends the text read through UTF-16.
        const int end = static_cast<int>(std::strlen(value));
        if (end < value.GetLength())
            value = value.Left(end);
        return;
    }
    if (field.IsNull()) {
        value.Empty();
        return;
    }
    CdbVariant text;
    if (Converted(field.GetValue(), VT_BSTR, text))
        value = static_cast<LPCWSTR>(text.bstrVal);
    else
        value.Empty();
}

void ReadDateTime(CdbField &field, COleDateTime &value)
{
    CdbVariant date;
    if (Converted(field.GetValue(), VT_DATE, date)) {
        value = COleDateTime(date.date);
    } else {
        // A Null column gives a date with status null rather than a valid zero date, and
        // WriteDateTime writes such a date back as Null.
        value = COleDateTime();
        value.SetStatus(COleDateTime::null);
    }
}

void WriteDateTime(CdbField &field, const COleDateTime &value)
{
    VARIANT date;
    date.vt = VT_NULL;
    // Any status other than valid, invalid included, writes Null.
    if (value.GetStatus() == COleDateTime::valid) {
        date.vt = VT_DATE;
        date.date = value.m_dt;
    }
    field.SetValue(date);
}

} // namespace

void CQelFieldExchange::Exchange(LPCTSTR name, Kind kind, void *member)
{
    std::vector<CQelRecordset::BoundColumn> &columns = m_pSet->m_columns;
    // A column index equal to the list's size means this pass is the first to reach the column, so
    // the field is looked up once and appended in the order DoFieldExchange binds; later passes
    // walk that same list.
    if (m_nColumn == columns.size()) {
        CdbField field = m_pSet->m_Recordset.Fields[name];
        // The auto-increment flag is kept so that Write never assigns a number the engine makes
        // itself.
        BOOL isAuto = (field.GetAttributes() & dbAutoIncrField) != 0;
        columns.push_back(CQelRecordset::BoundColumn{field, isAuto, kind, member});
    }
    // The binding pass reads or writes at once, so it doubles as the first exchange.
    CQelRecordset::BoundColumn &column = columns[m_nColumn++];
    if (m_nMode == Read)
        column.Read();
    else
        column.Write();
}

void DFX_Long(CQelFieldExchange *pFX, LPCTSTR name, LONG &value)
{
    pFX->Exchange(name, CQelFieldExchange::Long, &value);
}

void DFX_Bool(CQelFieldExchange *pFX, LPCTSTR name, BOOL &value)
{
    pFX->Exchange(name, CQelFieldExchange::Bool, &value);
}

void DFX_Text(CQelFieldExchange *pFX, LPCTSTR name, CString &value)
{
    pFX->Exchange(name, CQelFieldExchange::Text, &value);
}

void DFX_DateTime(CQelFieldExchange *pFX, LPCTSTR name, COleDateTime &value)
{
    pFX->Exchange(name, CQelFieldExchange::DateTime, &value);
}

// member is the address recorded at binding, so the bound members must stay where they are while
// the recordset is bound.
void CQelRecordset::BoundColumn::Read()
{
    switch (kind) {
    case CQelFieldExchange::Long:
        ReadLong(field, *static_cast<LONG *>(member));
        break;
    case CQelFieldExchange::Bool:
        ReadBool(field, *static_cast<BOOL *>(member));
        break;
    case CQelFieldExchange::Text:
        ReadText(field, *static_cast<CString *>(member));
        break;
    case CQelFieldExchange::DateTime:
        ReadDateTime(field, *static_cast<COleDateTime *>(member));
        break;
    }
}

void CQelRecordset::BoundColumn::Write()
{
    switch (kind) {
    case CQelFieldExchange::Long:
        if (!autoIncrement)
            WriteLong(field, *static_cast<LONG *>(member));
        break;
    case CQelFieldExchange::Bool:
        WriteBool(field, *static_cast<BOOL *>(member));
        break;
    case CQelFieldExchange::Text:
        field.SetValue(static_cast<LPCTSTR>(*static_cast<CString *>(member)));
        break;
    case CQelFieldExchange::DateTime:
        WriteDateTime(field, *static_cast<COleDateTime *>(member));
        break;
    }
}

CQelRecordset::CQelRecordset(CdbDatabase *pDatabase)
    : m_nDefaultType(dbOpenTable), m_nFields(0), m_pDatabase(pDatabase), m_bOpen(FALSE)
{
}

CQelRecordset::~CQelRecordset()
{
    // Close may throw through QeldbCall; the destructor discards that exception so that it never
    // throws itself.
    try {
        Close();
    } catch (CQeldbException *e) {
        e->Delete();
    }
}

void CQelRecordset::OpenQueryDef(CQelQueryDef &queryDef, LONG openType, LONG options)
{
    // A snapshot is opened read-only whatever options say.
    if (openType == dbOpenSnapshot)
        options |= dbReadOnly;
    // The new recordset is opened before the old one is closed, so a refusal leaves the previous
    // recordset open and bound.
    CdbRecordset opened = QeldbCall([&] { return queryDef.m_QueryDef.OpenRecordset(openType, options); });
    Close();
    m_Recordset = opened;
    m_bOpen = TRUE;
    // A copy of the query definition is held while the recordset is open; Close releases it.
    m_pQueryDef = std::make_unique<CQelQueryDef>(queryDef);
    ReadCurrent();
}

void CQelRecordset::Open(LONG openType, LPCTSTR sql, LONG options)
{
    // -1 selects the class's default type.
    LONG type = openType == -1 ? static_cast<LONG>(m_nDefaultType) : openType;
    if (type == dbOpenSnapshot)
        options |= dbReadOnly;
    CString source(sql);
    if (!sql) {
        // The default names its table or query in brackets, or holds SQL in them.
        CString defaultSql = GetDefaultSQL();
        // The default is bracketed, e.g. "[Sections]" opens "Sections"; shorter than 3 characters
        // leaves nothing to open, as with the empty default of this class.
        if (defaultSql.GetLength() < 3)
            ThrowQeldbException(3001, kSource, "The recordset names no table or query to open.");
        source = defaultSql.Mid(1, defaultSql.GetLength() - 2);
    }
    if (!m_pDatabase)
        ThrowQeldbException(3420, kSource, "The recordset has no database.");
    CdbRecordset opened = QeldbCall([&] { return m_pDatabase->OpenRecordset(source, type, options, -1); });
    Close();
    m_Recordset = opened;
    m_bOpen = TRUE;
    ReadCurrent();
}

void CQelRecordset::Close()
{
    if (m_bOpen) {
        // m_bOpen is cleared and the binding dropped before DAO closes, so a failing close still
        // leaves the recordset counted as closed.
        m_bOpen = FALSE;
        Unbind();
        QeldbCall([&] { m_Recordset.Close(); });
    }
    m_pQueryDef.reset();
}

void CQelRecordset::Unbind()
{
    m_columns.clear();
    m_bBound = FALSE;
    // The cached new-record values go too, so the first AddNew after a new open caches them again.
    m_newValues.clear();
}

CString CQelRecordset::GetDefaultDBName()
{
    return CString();
}

CString CQelRecordset::GetDefaultSQL()
{
    return CString();
}

// Binding nothing still marks the recordset bound, with an empty column list.
void CQelRecordset::DoFieldExchange(CQelFieldExchange *)
{
}

void CQelRecordset::AddNew()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.AddNew(); });
    // The first AddNew of a binding reads every column (binding them if needed) and caches the
    // values the engine gave the new record; a binding with no columns caches nothing and comes
    // back here each time.
    if (!m_bBound || m_newValues.empty()) {
        Exchange(CQelFieldExchange::Read);
        if (!m_bBound)
            return;
        m_newValues.resize(m_columns.size());
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const BoundColumn &column = m_columns[c];
            NewValue &value = m_newValues[c];
            switch (column.kind) {
            case CQelFieldExchange::Long:
                value.number = *static_cast<const LONG *>(column.member);
                break;
            case CQelFieldExchange::Bool:
                // A BOOL is kept in the numeric slot of the cache.
                value.number = *static_cast<const BOOL *>(column.member);
                break;
            case CQelFieldExchange::Text:
                value.text = *static_cast<const CString *>(column.member);
                break;
            case CQelFieldExchange::DateTime:
                value.date = *static_cast<const COleDateTime *>(column.member);
                break;
            }
        }
        return;
    }
    // A new record holds what the first one held, but for its auto number: no field
    // needs to be read to know it.
    QeldbCall([&] {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            BoundColumn &column = m_columns[c];
            const NewValue &value = m_newValues[c];
            // Each new record has its own auto number, so that column alone is read from the
            // field.
            if (column.autoIncrement) {
                column.Read();
                continue;
            }
            switch (column.kind) {
            case CQelFieldExchange::Long:
                *static_cast<LONG *>(column.member) = value.number;
                break;
            case CQelFieldExchange::Bool:
                *static_cast<BOOL *>(column.member) = value.number;
                break;
            case CQelFieldExchange::Text:
                *static_cast<CString *>(column.member) = value.text;
                break;
            case CQelFieldExchange::DateTime:
                *static_cast<COleDateTime *>(column.member) = value.date;
                break;
            }
        }
    });
}

void CQelRecordset::Edit()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.Edit(); });
    // Reading the current values first means Update writes back unchanged members as they were.
    Exchange(CQelFieldExchange::Read);
}

void CQelRecordset::Update()
{
    // Every bound member but the auto numbers is written before DAO stores the record.
    Exchange(CQelFieldExchange::Write);
    QeldbCall([&] { m_Recordset.Update(dbUpdateRegular, FALSE); });
}

void CQelRecordset::CancelUpdate()
{
    QeldbCall([&] { m_Recordset.CancelUpdate(dbUpdateRegular); });
}

void CQelRecordset::SetCurrentIndex(LPCTSTR indexName)
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.SetIndex(indexName); });
}

LONG CQelRecordset::GetRecordCount()
{
    EnsureOpen();
    return QeldbCall([&] { return m_Recordset.GetRecordCount(); });
}

BOOL CQelRecordset::IsEOF()
{
    EnsureOpen();
    return QeldbCall([&] { return m_Recordset.IsEOF(); });
}

BOOL CQelRecordset::IsBOF()
{
    EnsureOpen();
    return QeldbCall([&] { return m_Recordset.IsBOF(); });
}

void CQelRecordset::MoveFirst()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.MoveFirst(); });
    ReadCurrent();
}

void CQelRecordset::MoveNext()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.MoveNext(); });
    ReadCurrent();
}

void CQelRecordset::MovePrev()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.MovePrevious(); });
    ReadCurrent();
}

void CQelRecordset::MoveLast()
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.MoveLast(); });
    ReadCurrent();
}

BOOL CQelRecordset::Seek(LPCTSTR comparison, const VARIANT *key1, const VARIANT *key2, const VARIANT *key3)
{
    EnsureOpen();
    const VARIANT *given[] = {key1, key2, key3};
    CdbVariant keys[3];
    LONG count = 0;
    // Keys are taken up to the first null pointer; with key1 and key2 given and key3 null, count
    // is 2 and Seek gets no third key.
    while (count < 3 && given[count]) {
        keys[count] = DatabaseValue(*given[count]);
        ++count;
    }
    BOOL found = QeldbCall([&] {
        m_Recordset.Seek(comparison, count, &keys[0], count > 1 ? &keys[1] : nullptr,
                         count > 2 ? &keys[2] : nullptr);
        return !m_Recordset.GetNoMatch();
    });
    // On no match the members keep the values they had.
    if (found)
        Exchange(CQelFieldExchange::Read);
    return found;
}

BOOL CQelRecordset::Requery()
{
    EnsureOpen();
    BOOL empty = QeldbCall([&] {
        m_Recordset.Requery();
        // Both EOF and BOF means the requeried set is empty; FALSE is returned and no member is
        // read.
        return m_Recordset.IsEOF() && m_Recordset.IsBOF();
    });
    if (empty)
        return FALSE;
    Exchange(CQelFieldExchange::Read);
    return TRUE;
}

void CQelRecordset::SetBookmark(const VARIANT &bookmark)
{
    EnsureOpen();
    QeldbCall([&] { m_Recordset.SetBookmark(bookmark); });
    ReadCurrent();
}

CdbBookmark CQelRecordset::GetLastModifiedBookmark()
{
    EnsureOpen();
    return QeldbCall([&] { return m_Recordset.GetLastModified(); });
}

void CQelRecordset::EnsureOpen()
{
    // Methods that call this open a recordset that is not yet open with Open's defaults, so a
    // class with a default SQL needs no explicit Open.
    if (!m_bOpen)
        Open();
}

void CQelRecordset::Exchange(UINT mode)
{
    QeldbCall([&] {
        // Once bound, DoFieldExchange is not called again; a change to what it binds takes effect
        // only after Close drops the binding.
        if (m_bBound) {
            for (BoundColumn &column : m_columns) {
                if (mode == CQelFieldExchange::Read)
                    column.Read();
                else
                    column.Write();
            }
            return;
        }
        CQelFieldExchange exchange(mode, this);
        DoFieldExchange(&exchange);
        m_bBound = TRUE;
    });
}

void CQelRecordset::ReadCurrent()
{
    // Off a record (EOF or BOF) nothing is read: after MoveNext past the last record the members
    // still hold that last record's values.
    BOOL onRecord = QeldbCall([&] { return !m_Recordset.IsEOF() && !m_Recordset.IsBOF(); });
    if (onRecord)
        Exchange(CQelFieldExchange::Read);
}
