/*
 * Implements CString as a pointer to its text, with a header holding the length and capacity
 * directly before it, and a terminator after the text. Every empty string points at one shared
 * read-only block, so it needs no allocation. Buffers come from qelafx::TakeStringBlock and go
 * back with the same byte count. Changes are funnelled through AssignCopy and SpliceAt, which grow
 * via Grow and AllocBuffer. Where a new buffer is needed, the result is built in a temporary and
 * moved in. This keeps a string whole when allocation throws, and lets callers pass pointers into
 * the string's own text.
 */
#include "afxstring.h"

#include "afxexcept.h"
#include "afxstringblocks.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <new>

namespace {

// The empty string: a header of length 0 and capacity 0 followed by its terminator, as
// every buffer's text follows its header. Read-only, so that a write through a pointer to
// the empty string fails at once instead of quietly changing every empty string.
struct EmptyBlock {
    int length;
    int capacity;
    char terminator;
};
const EmptyBlock kEmpty = {0, 0, 0};
// EmptyBuffer points at the terminator, so the header read just before it must be the zero length
// and capacity.
static_assert(offsetof(EmptyBlock, terminator) == 2 * sizeof(int), "the terminator follows the header");

LPSTR EmptyBuffer()
{
    // The pointer is writable only in type. GetBuffer, AssignCopy and SpliceAt all replace the
    // empty buffer before writing, and SetLength is only reached on it when the length changes.
    return const_cast<LPSTR>(&kEmpty.terminator);
}

// The longest text a CString holds; lengths are ints, as in the framework, and the header
// and terminator must fit beside the text.
constexpr int kMaxLength = 0x7FFFFFFF - 64;

LPCSTR Safe(LPCSTR text)
{
    // A null text is treated as the empty text throughout.
    return text != NULL ? text : "";
}

int CheckedLength(long long length)
{
    // Lengths past kMaxLength throw a memory exception instead of wrapping into a negative int.
    if (length > kMaxLength)
        AfxThrowMemoryException();
    return static_cast<int>(length);
}

int Clamp(long long value, int low, int high)
{
    // Takes a long long so that a start plus a count beyond INT_MAX still clamps correctly.
    return value < low ? low : value > high ? high : static_cast<int>(value);
}

bool IsCSpace(char c)
{
    // The fixed C white-space set, independent of the locale, so bytes above 0x7F never count.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// std::less gives a total order even for pointers into different objects.
bool PointsInto(LPCSTR p, LPCSTR begin, int length)
{
    std::less<LPCSTR> before;
    // The range includes the terminator's position, begin + length.
    return !before(p, begin) && before(p, begin + length + 1);
}


} // namespace

CString::CString() : m_pchData(EmptyBuffer()) {}

CString::CString(const CString &other) : m_pchData(EmptyBuffer())
{
    AssignCopy(other.m_pchData, other.GetLength());
}

CString::CString(CString &&other) noexcept : m_pchData(other.m_pchData)
{
    // Takes over the buffer and leaves the source on the shared empty block, so nothing is freed
    // twice.
    other.m_pchData = EmptyBuffer();
}

CString::CString(LPCSTR text) : m_pchData(EmptyBuffer())
{
    text = Safe(text);
    // strlen stops at the first zero; use the (text, length) constructor to keep zero bytes.
    AssignCopy(text, CheckedLength(static_cast<long long>(strlen(text))));
}

CString::CString(LPCSTR text, int length) : m_pchData(EmptyBuffer())
{
    // A zero or negative length gives the empty string.
    if (text != NULL && length > 0)
        AssignCopy(text, length);
}

CString::CString(LPCWSTR text) : m_pchData(EmptyBuffer())
{
    *this = text;
}

CString::CString(char ch, int repeat) : m_pchData(EmptyBuffer())
{
    if (repeat > 0) {
        AllocBuffer(CheckedLength(repeat));
        memset(m_pchData, ch, static_cast<size_t>(repeat));
        // SetLength writes the terminator after the repeated bytes.
        SetLength(repeat);
    }
}

CString::~CString()
{
    Release();
}

void CString::Empty()
{
    Release();
    m_pchData = EmptyBuffer();
}

char CString::GetAt(int index) const
{
    // Index must lie in [0, length); the terminator is not reachable through GetAt or SetAt.
    AfxCheckIndex(index >= 0 && index < GetLength());
    return m_pchData[index];
}

void CString::SetAt(int index, char ch)
{
    AfxCheckIndex(index >= 0 && index < GetLength());
    m_pchData[index] = ch;
}

const CString &CString::operator=(const CString &other)
{
    // Self-assignment is harmless: the capacity already fits, so AssignCopy moves the text onto
    // itself.
    AssignCopy(other.m_pchData, other.GetLength());
    return *this;
}

const CString &CString::operator=(CString &&other) noexcept
{
    // Without this check, Release would free the buffer that is about to be taken back.
    if (this != &other) {
        Release();
        m_pchData = other.m_pchData;
        other.m_pchData = EmptyBuffer();
    }
    return *this;
}

const CString &CString::operator=(LPCSTR text)
{
    text = Safe(text);
    AssignCopy(text, CheckedLength(static_cast<long long>(strlen(text))));
    return *this;
}

const CString &CString::operator=(LPCWSTR text)
{
    int wideLength = 0;
    if (text != NULL)
        while (text[wideLength] != 0)
            wideLength = CheckedLength(wideLength + 1LL);
    CString converted;
    if (wideLength > 0) {
        // Code page 1252 gives at most one byte per UTF-16 unit.
        converted.AllocBuffer(wideLength);
        // A conversion that fails returns 0, which leaves converted empty.
        int length = WideCharToMultiByte(CP_ACP, 0, text, wideLength, converted.m_pchData, wideLength, NULL, NULL);
        converted.SetLength(length > 0 ? length : 0);
    }
    return *this = static_cast<CString &&>(converted);
}

const CString &CString::operator=(char ch)
{
    AssignCopy(&ch, 1);
    return *this;
}

const CString &CString::operator+=(const CString &other)
{
    AppendCopy(other.m_pchData, other.GetLength());
    return *this;
}

const CString &CString::operator+=(LPCSTR text)
{
    text = Safe(text);
    AppendCopy(text, CheckedLength(static_cast<long long>(strlen(text))));
    return *this;
}

const CString &CString::operator+=(char ch)
{
    AppendCopy(&ch, 1);
    return *this;
}

int CString::Compare(LPCSTR text) const
{
    return strcmp(m_pchData, Safe(text));
}

int CString::CompareNoCase(LPCSTR text) const
{
    // Case is folded to lower case, so "a_" sorts before "aB".
    return _stricmp(m_pchData, Safe(text));
}

int CString::Collate(LPCSTR text) const
{
    // Compares bytewise, exactly like Compare.
    return strcmp(m_pchData, Safe(text));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    int length = GetLength();
    int start = Clamp(first, 0, length);
    // For "hello world", Mid(-3, 2) gives start 0 and end 2, so "he"; Mid(50) gives start 11 and
    // an empty result.
    int end = Clamp(static_cast<long long>(start) + (count > 0 ? count : 0), start, length);
    return CString(m_pchData + start, end - start);
}

CString CString::Left(int count) const
{
    return CString(m_pchData, Clamp(count, 0, GetLength()));
}

CString CString::Right(int count) const
{
    int n = Clamp(count, 0, GetLength());
    // Right(50) on an 11-character string clamps n to 11 and returns the whole text.
    return CString(m_pchData + GetLength() - n, n);
}

CString CString::SpanIncluding(LPCSTR charSet) const
{
    return Left(static_cast<int>(strspn(m_pchData, Safe(charSet))));
}

CString CString::SpanExcluding(LPCSTR charSet) const
{
    return Left(static_cast<int>(strcspn(m_pchData, Safe(charSet))));
}

void CString::MakeUpper()
{
    // Only ASCII letters change; a byte such as 0xE9 stays as it is.
    for (int i = 0; i < GetLength(); i++)
        if (m_pchData[i] >= 'a' && m_pchData[i] <= 'z')
            m_pchData[i] = static_cast<char>(m_pchData[i] - 'a' + 'A');
}

void CString::MakeLower()
{
    for (int i = 0; i < GetLength(); i++)
        if (m_pchData[i] >= 'A' && m_pchData[i] <= 'Z')
            m_pchData[i] = static_cast<char>(m_pchData[i] - 'A' + 'a');
}

void CString::MakeReverse()
{
    for (int i = 0, j = GetLength() - 1; i < j; i++, j--) {
        char c = m_pchData[i];
        m_pchData[i] = m_pchData[j];
        m_pchData[j] = c;
    }
}

int CString::Replace(char oldChar, char newChar)
{
    int count = 0;
    // Equal characters return 0 at once, without a scan.
    if (oldChar == newChar)
        return 0;
    for (int i = 0; i < GetLength(); i++)
        if (m_pchData[i] == oldChar) {
            m_pchData[i] = newChar;
            count++;
        }
    return count;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText)
{
    int oldLength = oldText != NULL ? CheckedLength(static_cast<long long>(strlen(oldText))) : 0;
    // An empty or null old text returns 0, since it would match everywhere.
    if (oldLength == 0)
        return 0;
    newText = Safe(newText);
    int newLength = CheckedLength(static_cast<long long>(strlen(newText)));
    // Matches are found left to right and do not overlap; the result is built apart, so
    // either text may point into this string.
    CString result;
    int count = 0;
    int pos = 0;
    int length = GetLength();
    while (pos <= length - oldLength) {
        const void *hit = memmem(m_pchData + pos, static_cast<size_t>(length - pos), oldText,
                                 static_cast<size_t>(oldLength));
        if (hit == NULL)
            break;
        int at = static_cast<int>(static_cast<LPCSTR>(hit) - m_pchData);
        result.AppendCopy(m_pchData + pos, at - pos);
        result.AppendCopy(newText, newLength);
        // For "a/b/c" with "/" to "::": hits at 1 and 3 give "a::b::c" and count 2.
        pos = at + oldLength;
        count++;
    }
    // With no match, the string keeps its buffer untouched.
    if (count > 0) {
        result.AppendCopy(m_pchData + pos, length - pos);
        *this = static_cast<CString &&>(result);
    }
    return count;
}

int CString::Remove(char ch)
{
    int kept = 0;
    int length = GetLength();
    for (int i = 0; i < length; i++)
        if (m_pchData[i] != ch)
            m_pchData[kept++] = m_pchData[i];
    if (kept != length)
        SetLength(kept);
    return length - kept;
}

int CString::Insert(int index, char ch)
{
    // The index is clamped, so Insert(99, ...) appends and Insert(-4, ...) prepends.
    SpliceAt(Clamp(index, 0, GetLength()), 0, &ch, 1);
    return GetLength();
}

int CString::Insert(int index, LPCSTR text)
{
    text = Safe(text);
    SpliceAt(Clamp(index, 0, GetLength()), 0, text, CheckedLength(static_cast<long long>(strlen(text))));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    int start = Clamp(index, 0, GetLength());
    // On "abcde", Delete(3, 99) gives start 3 and end 5, so "abc"; a start past the end deletes
    // nothing.
    int end = Clamp(static_cast<long long>(start) + (count > 0 ? count : 0), start, GetLength());
    if (end > start)
        SpliceAt(start, end - start, NULL, 0);
    return GetLength();
}

void CString::TrimLeft()
{
    int n = 0;
    while (n < GetLength() && IsCSpace(m_pchData[n]))
        n++;
    Delete(0, n);
}

void CString::TrimLeft(char target)
{
    int n = 0;
    while (n < GetLength() && m_pchData[n] == target)
        n++;
    Delete(0, n);
}

void CString::TrimLeft(LPCSTR targets)
{
    targets = Safe(targets);
    int n = 0;
    // strchr also finds a target string's terminator, so without the zero test every zero byte
    // would count as a target.
    while (n < GetLength() && m_pchData[n] != 0 && strchr(targets, m_pchData[n]) != NULL)
        n++;
    Delete(0, n);
}

void CString::TrimRight()
{
    int n = GetLength();
    while (n > 0 && IsCSpace(m_pchData[n - 1]))
        n--;
    // SetLength runs only on a change, so an empty string never writes to the shared block.
    if (n != GetLength())
        SetLength(n);
}

void CString::TrimRight(char target)
{
    int n = GetLength();
    while (n > 0 && m_pchData[n - 1] == target)
        n--;
    if (n != GetLength())
        SetLength(n);
}

void CString::TrimRight(LPCSTR targets)
{
    targets = Safe(targets);
    int n = GetLength();
    while (n > 0 && m_pchData[n - 1] != 0 && strchr(targets, m_pchData[n - 1]) != NULL)
        n--;
    if (n != GetLength())
        SetLength(n);
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    const void *hit = memchr(m_pchData + start, ch, static_cast<size_t>(GetLength() - start));
    return hit != NULL ? static_cast<int>(static_cast<LPCSTR>(hit) - m_pchData) : -1;
}

int CString::Find(LPCSTR text, int start) const
{
    if (text == NULL)
        return -1;
    if (start < 0)
        start = 0;
    // A start equal to the length is allowed, so the empty text is still found there.
    if (start > GetLength())
        return -1;
    // strstr stops at the first zero byte in the string.
    LPCSTR hit = strstr(m_pchData + start, text);
    return hit != NULL ? static_cast<int>(hit - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    const void *hit = memrchr(m_pchData, ch, static_cast<size_t>(GetLength()));
    return hit != NULL ? static_cast<int>(static_cast<LPCSTR>(hit) - m_pchData) : -1;
}

int CString::FindOneOf(LPCSTR charSet) const
{
    LPCSTR hit = strpbrk(m_pchData, Safe(charSet));
    return hit != NULL ? static_cast<int>(hit - m_pchData) : -1;
}

LPSTR CString::GetBuffer(int minLength)
{
    // Always a buffer of this string's own, even for 0, so that the caller may write the
    // terminator.
    if ((m_pchData == EmptyBuffer()) || minLength > Data()->capacity)
        Grow(minLength > GetLength() ? minLength : GetLength());
    return m_pchData;
}

LPSTR CString::GetBufferSetLength(int length)
{
    if (length < 0)
        length = 0;
    GetBuffer(length);
    SetLength(length);
    return m_pchData;
}

void CString::ReleaseBuffer(int newLength)
{
    if (m_pchData == EmptyBuffer())
        return;
    int capacity = Data()->capacity;
    // strnlen is bounded by the capacity, so a buffer without a zero byte is not read past its
    // end.
    if (newLength < 0)
        newLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(capacity)));
    // With capacity 4, ReleaseBuffer(1000) sets the length to 4.
    SetLength(newLength < capacity ? newLength : capacity);
}

void CString::FreeExtra()
{
    if (!(m_pchData == EmptyBuffer()) && Data()->capacity > GetLength()) {
        // Copies into a buffer of exactly the length, then moves it in.
        CString exact(m_pchData, GetLength());
        *this = static_cast<CString &&>(exact);
    }
}

LPSTR CString::LockBuffer()
{
    return GetBuffer(0);
}

void CString::AllocBuffer(int capacity)
{
    // The header, the capacity bytes and one byte for the terminator.
    size_t bytes = sizeof(Header) + static_cast<size_t>(capacity) + 1;
    void *block = qelafx::TakeStringBlock(bytes);
    if (block == NULL)
        AfxThrowMemoryException();
    // The header is built before Release, so a failed allocation leaves the current text intact.
    // The old text is gone afterwards, so callers copy it first.
    Header *header = new (block) Header{0, capacity};
    Release();
    m_pchData = reinterpret_cast<LPSTR>(header + 1);
    m_pchData[0] = 0;
}

void CString::Release()
{
    if (!(m_pchData == EmptyBuffer())) {
        Header *header = Data();
        // Recomputed from the capacity so that the size given back matches the size taken in
        // AllocBuffer.
        const size_t bytes = sizeof(Header) + static_cast<size_t>(header->capacity) + 1;
        header->~Header();
        qelafx::GiveBackStringBlock(header, bytes);
    }
    m_pchData = EmptyBuffer();
}

void CString::SetLength(int length)
{
    // Needs an own buffer and a length no greater than its capacity.
    Data()->length = length;
    m_pchData[length] = 0;
}

void CString::Grow(int capacity)
{
    CString larger;
    larger.AllocBuffer(capacity);
    memcpy(larger.m_pchData, m_pchData, static_cast<size_t>(GetLength()));
    larger.SetLength(GetLength());
    *this = static_cast<CString &&>(larger);
}

void CString::AssignCopy(LPCSTR text, int length)
{
    // A zero length frees the buffer instead of keeping an empty own buffer.
    if (length == 0) {
        Empty();
        return;
    }
    if (!(m_pchData == EmptyBuffer()) && length <= Data()->capacity) {
        // Reuses the buffer when it fits.
        memmove(m_pchData, text, static_cast<size_t>(length)); // the text may be this string's own
        SetLength(length);
        return;
    }
    CString copy;
    copy.AllocBuffer(length);
    memcpy(copy.m_pchData, text, static_cast<size_t>(length));
    copy.SetLength(length);
    *this = static_cast<CString &&>(copy);
}

void CString::AppendCopy(LPCSTR text, int length)
{
    SpliceAt(GetLength(), 0, text, length);
}

void CString::SpliceAt(int index, int removeCount, LPCSTR insert, int insertCount)
{
    int length = GetLength();
    int newLength = CheckedLength(static_cast<long long>(length) - removeCount + insertCount);
    // The inserted text may be this string's own, which Grow would free or memmove would shift, so
    // it is copied first and the splice is redone from the copy.
    if (insertCount > 0 && PointsInto(insert, m_pchData, length)) {
        CString own(insert, insertCount);
        SpliceAt(index, removeCount, own.m_pchData, insertCount);
        return;
    }
    if (newLength == 0) {
        Empty();
        return;
    }
    if ((m_pchData == EmptyBuffer()) || newLength > Data()->capacity) {
        // Grown by half again, so that a string built by many appends is copied only a
        // logarithmic number of times.
        long long wanted = static_cast<long long>(newLength) + (newLength >> 1);
        Grow(CheckedLength(wanted > kMaxLength ? newLength : wanted));
    }
    // Shifts the tail past the removed bytes; SetLength rewrites the terminator.
    memmove(m_pchData + index + insertCount, m_pchData + index + removeCount,
            static_cast<size_t>(length - index - removeCount));
    if (insertCount > 0)
        memcpy(m_pchData + index, insert, static_cast<size_t>(insertCount));
    SetLength(newLength);
}

CString operator+(const CString &a, const CString &b)
{
    // Each operator copies its left operand and appends the right one, so neither argument
    // changes.
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString &a, LPCSTR b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(LPCSTR a, const CString &b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString &a, char b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(char a, const CString &b)
{
    CString result(a);
    result += b;
    return result;
}
