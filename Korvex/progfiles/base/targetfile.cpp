/*
 * Reads one program file for a reader that derives from it and hands the program's loadable memory
 * to the host. Open is called first: it closes what a previous Open left and checks the format
 * through the reader's IsFileType. It then switches to a temporary copy of the file when one can
 * be made, maps the file read-only whole, and opens the optional text dump. The reader's passes
 * read through the view, add download ranges and report through SetFailure, SetNotice and
 * SetDetail. Each of these writes to the dump and traces to the host. DownloadPattern takes the
 * ranges out, sorts them, merges them into blocks and hands each block to the host's
 * IQelTargetPattern interface. Close, which the destructor also calls, releases the view, the file
 * and the dump.
 */
#include "targetfile.h"

#include <diaghelper.h>
#include <hostinterfaces.h>

#include "progfilepaths.h"
#include "symbolcodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

IMPLEMENT_DYNAMIC(CQelTargetFile, CObject)

namespace {

// A time of {0, 0} is compared with this to mean that no time was recorded.
bool SameTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The host's download interface, or null.
CComPtr<IQelTargetPattern> DownloadSink(IUnknown *host)
{
    // The pointer stays null when there is no host, and it is also null when QueryInterface fails,
    // so callers only test it against null.
    CComPtr<IQelTargetPattern> sink;
    if (host != nullptr)
        host->QueryInterface(qel_uuidof<IQelTargetPattern>(), reinterpret_cast<void **>(&sink));
    return sink;
}

// The system's text for GetLastError, without its line end.
CString LastErrorText()
{
    // When FormatMessage fails it returns 0, and the text is then empty.
    char text[256];
    DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    // The trailing CR and LF are cut so that the text fits inside a sentence. For example "...file
    // specified.\r\n" becomes "...file specified.", which is the form the tests expect.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    return CString(text, static_cast<int>(length));
}

} // namespace

CQelTargetFile::CQelTargetFile(DWORD programId, IUnknown *host) : m_pHost(host), m_nProgramId(programId) {}

CQelTargetFile::~CQelTargetFile()
{
    // Close resets each handle it releases, so this does nothing more after an explicit Close.
    Close();
}

int CQelTargetFile::ReadSections(HWND)
{
    // The base reads nothing. Answering 0 stops the load, so a reader that does not override a
    // pass stops there.
    return 0;
}

int CQelTargetFile::ReadGlobals(HWND)
{
    return 0;
}

int CQelTargetFile::ReadModules(int, int)
{
    return 0;
}

BOOL CQelTargetFile::Open(LPCSTR path, LPCSTR dumpTarget)
{
    // Closing first releases the file, view and dump of a previous Open on the same object.
    Close();
    m_nFailureStatus = QEL_LOAD_READER_FAILED;
    m_strFailure.Empty();
    // Each Open clears the dump error and the refusal, so reasons left by an earlier file do not
    // carry over.
    m_strDumpError.Empty();
    m_strRefusal.Empty();
    if (path == nullptr)
        return OpenFailed(QEL_LOAD_FILE_ERROR, "No program file is named.");
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return OpenFailed(QEL_LOAD_FILE_ERROR, "The program file %s cannot be opened: %s", path,
                          static_cast<LPCSTR>(LastErrorText()));
    // Only an answer of exactly 1 is accepted. The handle is closed here because it is not yet in
    // m_hFile, so OpenFailed's Close would not release it.
    if (IsFileType(file) != 1) {
        CloseHandle(file);
        return OpenFailed(QEL_LOAD_READER_FAILED, "The program file %s cannot be read: %s.", path,
                          m_strRefusal.IsEmpty() ? "it is not of this reader's format"
                                                 : static_cast<LPCSTR>(m_strRefusal));
    }
    // From here on the handle is owned, and every later failure releases it through OpenFailed.
    m_hFile = file;

    CString fullPath = MakeFullPath(path);
    // When no full path can be made, the name, path, time and size stay empty. CheckFileChanged
    // then always answers 1, and the original file is read without a copy.
    if (!fullPath.IsEmpty()) {
        m_strPath = fullPath;
        m_strName = ExtractFileName(fullPath);
        WIN32_FIND_DATA found;
        HANDLE find = FindFirstFile(fullPath, &found);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            m_storedTime = found.ftLastWriteTime;
            // Only the low 32 bits of the size are kept, and CheckFileChanged compares only these.
            m_nStoredSize = found.nFileSizeLow;
            HANDLE copy = INVALID_HANDLE_VALUE;
            // If the copy succeeds, the original is closed and the copy replaces it, so the view
            // is of the copy and the program file can be rewritten meanwhile. If it fails, the
            // original handle stays.
            if (OpenCopy(path, &copy)) {
                CloseHandle(m_hFile);
                m_hFile = copy;
            }
        }
    }
    // Whichever handle is now in m_hFile is the one mapped.
    if (!MapFile())
        return OpenFailed(QEL_LOAD_FILE_ERROR, "The program file %s cannot be mapped: %s", path,
                          static_cast<LPCSTR>(LastErrorText()));
    // The dump comes last. If it fails, OpenFailed also releases the view and the file opened
    // above.
    return OpenDump(path, dumpTarget);
}

BOOL CQelTargetFile::OpenFailed(int status, LPCSTR format, ...)
{
    // Close runs before the failure is formatted. The dump is therefore already shut and the
    // failure text is not dumped, and because the path is emptied first, the trace carries no path
    // prefix.
    Close();
    m_strName.Empty();
    m_strPath.Empty();
    m_storedTime = FILETIME{0, 0};
    m_nStoredSize = 0;
    va_list args;
    va_start(args, format);
    SetFailureV(status, format, args);
    va_end(args);
    return FALSE;
}

BOOL CQelTargetFile::OpenCopy(LPCSTR path, HANDLE *file)
{
    CString copyName;
    // An answer of 0 from MakeTempCopyName is taken as failure, and no copy is made.
    if (MakeTempCopyName("qel", &copyName) == 0)
        return FALSE;
    // The copy is gone once it is open (delete on close); a copy that cannot be made or
    // opened is removed here, so that no temporary file stays behind.
    if (CopyFile(path, copyName, FALSE)) {
        *file = CreateFile(copyName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
        if (*file != INVALID_HANDLE_VALUE)
            return TRUE;
    }
    DeleteFile(copyName);
    return FALSE;
}

BOOL CQelTargetFile::MapFile()
{
    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(m_hFile, &sizeHigh);
    // The size is read before mapping, and sizes 0, 0 map the whole file.
    HANDLE mapping = CreateFileMapping(m_hFile, nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr);
    if (mapping == nullptr)
        return FALSE;
    m_pView = static_cast<const BYTE *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    // The view keeps the mapping alive, so the mapping handle is not needed after MapViewOfFile.
    CloseHandle(mapping);
    if (m_pView == nullptr)
        return FALSE;
    // For example, a high word of 1 and a low word of 0x10 give 0x100000010 bytes.
    m_nViewSize = (uint64_t(sizeHigh) << 32) | sizeLow;
    return TRUE;
}

BOOL CQelTargetFile::OpenDump(LPCSTR path, LPCSTR dumpTarget)
{
    // The program's path without its extension, which runs from the last '.' of its name.
    CString stem = path;
    const int dot = stem.ReverseFind('.');
    // A dot inside a directory name does not count. For "/x/a.d/prog" the dot at index 4 lies
    // before the directory's end, so the stem stays whole. For "/x/prog.q" the dot at 7 lies after
    // it, and the stem becomes "/x/prog". With no dot, ReverseFind gives -1 and nothing is cut.
    if (dot >= ExtractDirectory(path).GetLength())
        stem = stem.Left(dot);
    // The first eight characters of the stem's file name are compared without case, so
    // "TESTSUIT_1.elf" is dumped. This applies only when no dump target was given; the path then
    // stands as the target and becomes "<stem>.dmp" below.
    if (strncasecmp(ExtractFileName(stem), "testsuit", 8) == 0 && dumpTarget == nullptr)
        dumpTarget = path;
    if (dumpTarget == nullptr)
        return TRUE;
    CStdioFile *stream = nullptr;
    m_strDumpName = dumpTarget;
    // The names are compared without case, so "STDERR" also selects the standard error stream.
    if (strcasecmp(dumpTarget, "stdout") == 0 || strcasecmp(dumpTarget, "stderr") == 0) {
        stream = new CStdioFile(strcasecmp(dumpTarget, "stdout") == 0 ? stdout : stderr);
        // What the process wrote to the stream before comes first.
        fflush(stream->m_pStream);
    } else {
        // Only an exact match with the program path selects "<stem>.dmp". For "/x/prog.q" that is
        // "/x/prog.dmp".
        if (strcmp(dumpTarget, path) == 0)
            m_strDumpName = stem + ".dmp";
        stream = new CStdioFile;
        CFileException error;
        // modeCreate replaces an existing dump file of that name.
        if (!stream->Open(m_strDumpName, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite |
                                             CFile::typeText,
                          &error)) {
            delete stream;
            // The exception's OS error is given to strerror as an errno value. The dump file is
            // named in the text, not the program.
            return OpenFailed(QEL_LOAD_FILE_ERROR, "The dump file %s cannot be created: %s.",
                              static_cast<LPCSTR>(m_strDumpName), strerror(static_cast<int>(error.m_lOsError)));
        }
    }
    // The text goes to the stream's descriptor in large pieces, never through the stream.
    m_pDumpStream = stream;
    // If the buffer cannot take the descriptor, the dump is dropped but the open still succeeds. A
    // dump failure never fails the load.
    if (!m_dump.Attach(fileno(stream->m_pStream)))
        CloseDump();
    return TRUE;
}

void CQelTargetFile::Close()
{
    // Each resource is reset to its empty value, so a second Close does nothing. Closing the
    // handle of a copy opened delete-on-close removes that copy.
    if (m_pView != nullptr) {
        UnmapViewOfFile(m_pView);
        m_pView = nullptr;
        m_nViewSize = 0;
    }
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    CloseDump();
}

void CQelTargetFile::CloseDump()
{
    if (m_pDumpStream == nullptr)
        return;
    // Detach writes out what is still collected. Reading the error after it catches a failure of
    // that last write, as happens with /dev/full in the tests.
    m_dump.Detach();
    int error = m_dump.GetError();
    try {
        // The buffer's own error takes precedence over one from closing the stream. An exception
        // without an OS error counts as EIO.
        m_pDumpStream->Close();
    } catch (CFileException *e) {
        if (error == 0)
            error = e->m_lOsError != 0 ? static_cast<int>(e->m_lOsError) : EIO;
        e->Delete();
    }
    delete m_pDumpStream;
    m_pDumpStream = nullptr;
    // Only the first reason is kept; only Open empties it.
    if (error != 0 && m_strDumpError.IsEmpty())
        m_strDumpError.Format("The dump to %s cannot be written: %s.", static_cast<LPCSTR>(m_strDumpName),
                              strerror(error));
}

int CQelTargetFile::IsFileOfType(LPCSTR path)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // The reader's answer is passed on as is. Apart from what IsFileType records itself, the open
    // file, view and failure are not touched.
    int result = IsFileType(file);
    CloseHandle(file);
    return result;
}

// Linux cannot tell whether another program still has the file open for writing, so the
// change counts as finished only when the same new size and time are seen twice in a row.
int CQelTargetFile::CheckFileChanged()
{
    // With no basis to compare against, the file counts as unchanged.
    if (m_strPath.IsEmpty() || m_nStoredSize == 0 || SameTime(m_storedTime, FILETIME{0, 0}))
        return 1;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(m_strPath, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 1;
    FindClose(find);
    // A match with what Open stored leaves the observed values alone.
    if (found.nFileSizeLow == m_nStoredSize && SameTime(found.ftLastWriteTime, m_storedTime))
        return 1;
    // Worked through the tests: "Q1" is stored with size 2, and a rewrite to size 10 meets
    // observed size 0, giving 0 and recording 10. The next call sees 10 again and gives 2. What
    // Open stored never changes here, so the file counts as changed until it is opened again.
    int result = found.nFileSizeLow == m_nObservedSize && SameTime(found.ftLastWriteTime, m_observedTime) ? 2 : 0;
    m_nObservedSize = found.nFileSizeLow;
    m_observedTime = found.ftLastWriteTime;
    return result;
}

void CQelTargetFile::DumpPrintf(LPCSTR format, ...)
{
    // Without a dump nothing is even formatted.
    if (m_pDumpStream == nullptr)
        return;
    va_list args;
    va_start(args, format);
    // AppendV cuts a line at 8191 characters. A write error closes the dump, and later calls then
    // return at the check above.
    m_dump.AppendV(format, args);
    va_end(args);
    if (m_dump.GetError() != 0)
        CloseDump();
}

void CQelTargetFile::FlushDump()
{
    if (m_pDumpStream == nullptr)
        return;
    m_dump.Flush();
    if (m_dump.GetError() != 0)
        CloseDump();
}

void CQelTargetFile::DumpHex(DWORD address, const void *data, DWORD count)
{
    if (m_pDumpStream == nullptr)
        return;
    const BYTE *bytes = static_cast<const BYTE *>(data);
    DWORD i = 0;
    // The do-while writes the address prefix even for a count of 0, which gives "    300h: "
    // followed by the final newline.
    do {
        char line[64];
        // "%7Xh: " takes 9 characters and 16 bytes take 48, so a line of at most 57 characters
        // fits in 64.
        int used = std::snprintf(line, sizeof line, "%7Xh: ", address + i);
        for (DWORD end = std::min(count, i + 16); i < end; ++i)
            used += std::snprintf(line + used, sizeof line - used, (i + 1) % 16 == 0 ? "%02X\n" : "%02X ", bytes[i]);
        m_dump.Append(line, used);
    } while (i < count && m_dump.GetError() == 0);
    DumpPrintf("\n");
}

void CQelTargetFile::PostProgress(HWND window, WPARAM what, DWORD value)
{
    PostMessage(window, WM_QEL_LOAD_PROGRESS, what, static_cast<LPARAM>(value));
}

void CQelTargetFile::PostProgressStart(HWND window, DWORD total)
{
    // A phase with a total of 0 posts nothing.
    if (IsWindow(window) && total != 0)
        PostProgress(window, QEL_PROGRESS_START, total);
}

void CQelTargetFile::PostProgressTotal(HWND window, DWORD total)
{
    // The state is reset even without a window, so the positions that follow are counted against
    // this total.
    if (IsWindow(window))
        PostProgress(window, QEL_PROGRESS_TOTAL, total);
    m_nProgressTotal = total;
    m_nProgressStep = 0;
}

void CQelTargetFile::PostProgressPosition(HWND window, DWORD position)
{
    // Readers call this for every record; the window is looked up only when a step is
    // reached.
    if (m_nProgressTotal == 0)
        return;
    // A total below 20 gives a step of 0, and no position is then posted.
    DWORD step = m_nProgressTotal / 20;
    if (step == 0)
        return;
    DWORD reached = position / step;
    // With a total of 1000 the step is 50, and positions 0 to 1000 post at 50, 100 and so on up to
    // 1000, which is 20 messages. With a total of 1010, position 1010 reaches no new step (it is
    // still 20), but it is posted because it equals the total. The step advances only when the
    // window exists.
    if ((reached > m_nProgressStep || position == m_nProgressTotal) && IsWindow(window)) {
        m_nProgressStep = reached;
        PostProgress(window, QEL_PROGRESS_POSITION, position);
    }
}

void CQelTargetFile::AddDownloadRange(const CAddressValue &address, DWORD length, DWORD kind, const void *data)
{
    if (length == 0)
        return;
    // The address fields are copied, but the data pointer is only stored. What it points to has to
    // stay valid until DownloadPattern.
    m_downloadRanges.push_back({address.AddressMode, address.AddressValue, address.AddressExtra, kind, length, data});
}

BOOL CQelTargetFile::HasDownloadSink() const
{
    // The interface is queried again on each call.
    return m_nProgramId != 0 && DownloadSink(m_pHost) != nullptr;
}

BOOL CQelTargetFile::TakeDownloadRanges(std::vector<DownloadRange> *ranges)
{
    ranges->clear();
    // Swapping hands over the pattern and leaves the member empty, even when the check below
    // fails.
    ranges->swap(m_downloadRanges);
    // stable_sort keeps the order in which ranges with equal keys were added.
    std::stable_sort(ranges->begin(), ranges->end(), [](const DownloadRange &a, const DownloadRange &b) {
        if (a.AddressMode != b.AddressMode)
            return a.AddressMode < b.AddressMode;
        if (a.AddressExtra != b.AddressExtra)
            return a.AddressExtra < b.AddressExtra;
        return a.AddressValue < b.AddressValue;
    });
    // The target has no address above 0xFFFFFFFF: a range past it would reach the host
    // wrapped, at address 0 on. The readers refuse such ranges; this keeps any reader's
    // from being handed over.
    for (const DownloadRange &range : *ranges) {
        // For example, 0xFFFFFFFE plus 2 ends exactly at 0x100000000 and is allowed. Plus 4
        // reaches 0x100000002 and is refused.
        if (uint64_t(range.AddressValue) + range.Length > 0x100000000ull) {
            SetFailure(QEL_LOAD_READER_FAILED,
                       "The download range of %u bytes at %08Xh runs past the end of the 32-bit address space.",
                       range.Length, range.AddressValue);
            return FALSE;
        }
    }
    return TRUE;
}

std::vector<DownloadBlock> CQelTargetFile::MergeDownloadRanges(const std::vector<DownloadRange> &ranges,
                                                                DWORD alignment, BOOL joinVirtual)
{
    if (alignment == 0)
        alignment = 1;
    std::vector<DownloadBlock> blocks;
    for (size_t i = 0; i < ranges.size();) {
        DownloadBlock block{i, i + 1, ranges[i].Length};
        const DownloadRange &head = ranges[i];
        // Ends are kept in 64 bits: a range that reaches the top of the address space
        // has no follower, instead of one that wraps to address 0.
        for (; block.Last < ranges.size() && (joinVirtual || head.AddressMode != SYAM_VIRTUAL); ++block.Last) {
            const DownloadRange &next = ranges[block.Last];
            uint64_t end = uint64_t(head.AddressValue) + block.Length;
            // The gap is the end modulo the alignment. With alignment 4, a block ending at 0x101
            // has gap 1, so a follower at 0x102 joins and the length grows by 1 plus the
            // follower's. At the end 0x107 the gap is 3, so only 0x10A would join, and 0x108 does
            // not.
            uint64_t gap = end % alignment;
            // A 32-bit start can never equal a 64-bit end of 0x100000000, so a range at the top of
            // the address space is always followed by a new block.
            if (next.AddressMode != head.AddressMode || next.Kind != head.Kind ||
                (next.AddressValue != end && (gap == 0 || next.AddressValue != end + gap)))
                break;
            block.Length += (next.AddressValue - end) + next.Length;
        }
        blocks.push_back(block);
        // The next block starts at the first range that did not join.
        i = block.Last;
    }
    return blocks;
}

BOOL CQelTargetFile::FillDownloadBlock(const std::vector<DownloadRange> &ranges, const DownloadBlock &block,
                                       std::vector<BYTE> *buffer)
{
    const DownloadRange &head = ranges[block.First];
    try {
        // Presetting 0xFF fills the gaps, and ranges without data stay 0xFF as well. The buffer is
        // reused across blocks, and assign overwrites it.
        buffer->assign(block.Length, 0xFF);
    } catch (const std::bad_alloc &) {
        SetFailure(QEL_LOAD_CONTENTS_REFUSED, "No memory for the download block of %llu bytes at %08Xh.",
                   static_cast<unsigned long long>(block.Length), head.AddressValue);
        return FALSE;
    }
    for (size_t r = block.First; r < block.Last; ++r) {
        const DownloadRange &range = ranges[r];
        if (range.Data != nullptr)
            memcpy(buffer->data() + (range.AddressValue - head.AddressValue), range.Data, range.Length);
    }
    return TRUE;
}

BOOL CQelTargetFile::DownloadPattern(HWND progressWindow, DWORD alignment)
{
    std::vector<DownloadRange> ranges;
    // The pattern is taken out first, so it is empty afterwards whether the download succeeds or
    // fails.
    if (!TakeDownloadRanges(&ranges))
        return FALSE;
    // An empty pattern posts no progress and announces nothing.
    if (ranges.empty())
        return TRUE;
    const std::vector<DownloadBlock> blocks = MergeDownloadRanges(ranges, alignment, TRUE);
    uint64_t totalBytes = 0;
    // The total includes the gap bytes. In the tests, blocks of 6 (3 + 1 gap + 2), 1 and 2 bytes
    // give 9.
    for (const DownloadBlock &block : blocks)
        totalBytes += block.Length;

    PostProgressStart(progressWindow, static_cast<DWORD>(totalBytes));
    AnnouncePattern(static_cast<DWORD>(blocks.size()), static_cast<DWORD>(totalBytes));
    // Without a download interface or a program there is nothing to hand over, which
    // is no failure.
    if (!HasDownloadSink())
        return TRUE;

    std::vector<BYTE> buffer;
    for (const DownloadBlock &block : blocks) {
        const DownloadRange &head = ranges[block.First];
        if (!FillDownloadBlock(ranges, block, &buffer))
            return FALSE;
        // Kind 1 goes to the host as 0, and every other kind as 2.
        DWORD sinkKind = head.Kind == 1 ? 0 : 2;
        // The first refusal ends the loop. Blocks before it have already been handed over, and
        // those after it are never sent.
        if (!CallDownloadSink(head.AddressValue, static_cast<DWORD>(block.Length), buffer.data(), sinkKind,
                              m_nProgramId)) {
            SetFailure(QEL_LOAD_CONTENTS_REFUSED, "The host refused the download block of %u bytes at %08Xh.",
                       static_cast<unsigned>(block.Length), head.AddressValue);
            return FALSE;
        }
    }
    return TRUE;
}

void CQelTargetFile::AnnouncePattern(DWORD blockCount, DWORD byteCount)
{
    CComPtr<IQelTargetPattern> sink = DownloadSink(m_pHost);
    if (sink == nullptr || m_nProgramId == 0)
        return;
    // The host's answer is not checked. The program information is filled whenever there is a sink
    // and a program id.
    sink->AnnounceDownload(blockCount, byteCount, m_nProgramId);
    if (m_pProgramInfo != nullptr) {
        m_pProgramInfo->m_nDownloadBlocks = blockCount;
        m_pProgramInfo->m_nDownloadBytes = byteCount;
    }
}

BOOL CQelTargetFile::CallDownloadSink(DWORD start, DWORD length, const void *data, DWORD kind, DWORD programId)
{
    CComPtr<IQelTargetPattern> sink = DownloadSink(m_pHost);
    if (sink == nullptr || programId == 0)
        return FALSE;
    // Only S_OK counts as taken, so S_FALSE is a refusal.
    return sink->DownloadBlock(start, length, static_cast<const BYTE *>(data), kind, programId) == S_OK;
}

void CQelTargetFile::SetFailure(int status, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    SetFailureV(status, format, args);
    va_end(args);
}

void CQelTargetFile::SetFailureV(int status, LPCSTR format, va_list args)
{
    // Each call replaces the previous failure, so the last one is what GetFailureStatus reports.
    m_strFailure.FormatV(format, args);
    m_nFailureStatus = status;
    DumpPrintf("%s\n", static_cast<LPCSTR>(m_strFailure));
    Trace(CQelDiagHelper::KindError, m_strFailure);
}

void CQelTargetFile::SetNotice(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    NoteV(CQelDiagHelper::KindWarning, format, args);
    va_end(args);
}

void CQelTargetFile::SetDetail(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    NoteV(CQelDiagHelper::KindInformation, format, args);
    va_end(args);
}

void CQelTargetFile::NoteV(LONG kind, LPCSTR format, va_list args)
{
    CString notice;
    // A notice or detail leaves the failure status and text as they are.
    notice.FormatV(format, args);
    DumpPrintf("%s\n", static_cast<LPCSTR>(notice));
    Trace(kind, notice);
}

void CQelTargetFile::Trace(LONG kind, const CString &text)
{
    if (m_pHost == nullptr)
        return;
    // Each trace builds its own helper, and a level of 0 means tracing is off.
    CQelDiagHelper diagnostics(m_pHost, "QelSymbolEngine", nullptr);
    if (diagnostics.GetLevel() == 0)
        return;
    if (m_strPath.IsEmpty())
        diagnostics.TraceKind(kind, "%s", static_cast<LPCSTR>(text));
    else
        diagnostics.TraceKind(kind, "%s: %s", static_cast<LPCSTR>(m_strPath), static_cast<LPCSTR>(text));
}
