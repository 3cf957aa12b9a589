#include "bstr.h"

#include "internal/blockheap.h"
#include "internal/bstrs.h"
#include "internal/liveset.h"
#include "sanitizers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Sanitized builds make every BSTR a malloc block of its own, counted in the live set as
// the long ones are, so that the sanitizers watch each (sanitizers.h).
constexpr bool kSmallBstrsInHeap = !kQelAddressSanitizer;

// A block holds the 32-bit byte length, the bytes, and three zero bytes at most.
constexpr UINT kMaxByteLength = 0x7FFFFFF0u;

char *BlockOf(BSTR bstr)
{
    return reinterpret_cast<char *>(bstr) - sizeof(UINT32);
}

// Where the block of `bstr` would start, for any pointer: the heap judges the address
// without reading anything that it did not make.
const void *ClaimedBlockOf(BSTR bstr)
{
    return reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(bstr) - sizeof(UINT32));
}

BSTR NewBstr(const void *bytes, UINT byteLength)
{
    if (byteLength > kMaxByteLength)
        return nullptr;
    // Two zero bytes end the text; a third, after an odd length, makes the first
    // character after the last whole one a zero as well.
    size_t tail = 2 + (byteLength & 1);
    size_t size = sizeof(UINT32) + byteLength + tail;
    // Most texts are short and go into the heap; the rest are malloc blocks, entered in
    // the live set.
    char *block = kSmallBstrsInHeap ? static_cast<char *>(qelcom::BstrHeap().Allocate(size)) : nullptr;
    const bool inHeap = block != nullptr;
    if (!inHeap)
        block = static_cast<char *>(std::malloc(size));
    if (!block)
        return nullptr;
    UINT32 length = byteLength;
    std::memcpy(block, &length, sizeof length);
    if (bytes)
        std::memcpy(block + sizeof length, bytes, byteLength);
    else
        std::memset(block + sizeof length, 0, byteLength);
    std::memset(block + sizeof length + byteLength, 0, tail);
    BSTR bstr = reinterpret_cast<BSTR>(block + sizeof length);
    if (!inHeap && !qelcom::LiveBstrs().Add(bstr)) {
        std::free(block);
        return nullptr;
    }
    return bstr;
}

// `fresh` is made before the old BSTR goes, because the new text may lie inside it.
INT Replace(BSTR *pbstr, BSTR fresh)
{
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

} // namespace

STDAPI_(BSTR) SysAllocString(const OLECHAR *psz)
{
    if (!psz)
        return nullptr;
    size_t length = 0;
    while (psz[length] != 0) {
        if (++length > kMaxByteLength / sizeof(OLECHAR))
            return nullptr;
    }
    return NewBstr(psz, static_cast<UINT>(length * sizeof(OLECHAR)));
}

STDAPI_(BSTR) SysAllocStringLen(const OLECHAR *strIn, UINT ui)
{
    if (ui > kMaxByteLength / sizeof(OLECHAR))
        return nullptr;
    return NewBstr(strIn, ui * static_cast<UINT>(sizeof(OLECHAR)));
}

STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT len)
{
    return NewBstr(psz, len);
}

STDAPI_(INT) SysReAllocString(BSTR *pbstr, const OLECHAR *psz)
{
    if (!pbstr)
        return FALSE;
    // A NULL text makes the NULL BSTR, as SysAllocString does.
    BSTR fresh = SysAllocString(psz);
    if (!fresh && psz)
        return FALSE;
    return Replace(pbstr, fresh);
}

STDAPI_(INT) SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh)
        return FALSE;
    return Replace(pbstr, fresh);
}

STDAPI_(void) SysFreeString(BSTR bstrString)
{
    if (!bstrString)
        return;
    if (kSmallBstrsInHeap) {
        switch (qelcom::BstrHeap().Free(ClaimedBlockOf(bstrString))) {
        case qelcom::HeapFree::Freed:
            return;
        case qelcom::HeapFree::Refused:
            qelcom::NoteInvalidFree();
            return;
        case qelcom::HeapFree::NotHeap:
            break;
        }
    }
    if (qelcom::LiveBstrs().Remove(bstrString))
        std::free(BlockOf(bstrString));
}

void qelcom::FreeBstrs(BSTR *texts, size_t count)
{
    if (kSmallBstrsInHeap) {
        LONG refused = 0;
        {
            BlockHeap::Hold heap(BstrHeap());
            for (size_t i = 0; i < count; ++i) {
                if (texts[i] == nullptr)
                    continue;
                const HeapFree outcome = heap.Free(ClaimedBlockOf(texts[i]));
                if (outcome == HeapFree::Refused)
                    ++refused;
                if (outcome != HeapFree::NotHeap)
                    texts[i] = nullptr;
            }
        }
        for (LONG k = 0; k < refused; ++k)
            NoteInvalidFree();
    }
    // What the heap did not make is left for the other path.
    for (size_t i = 0; i < count; ++i) {
        SysFreeString(texts[i]);
        texts[i] = nullptr;
    }
}

STDAPI_(UINT) SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    UINT32 length;
    std::memcpy(&length, BlockOf(bstr), sizeof length);
    return length;
}

STDAPI_(UINT) SysStringLen(BSTR bstr)
{
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}
