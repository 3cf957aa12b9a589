// Fuzz target of the watch-file reader: any bytes read as a watch file give trimmed texts,
// none empty, none a comment, none holding a line feed (a carriage return alone ends no
// line); loaded into the watch window they make entries that, saved and loaded into a
// new window, come back as they were (less a line that repeats an earlier one, which the
// second load refuses as already shown). Afterwards no variable object keeps a reference
// of the window's.
// fuzz-seeds: testdata/watchwindow/*.wat
#include "talvixresources.h"
#include "watchfile.h"
#include "testing/watchfuzzwindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

QEL_DEFINE_MODULE_RESOURCES(TalvixModuleResources())

namespace {

std::string TempPath(const char *name)
{
    return "/tmp/watchfile_fuzz." + std::to_string(getpid()) + "." + name;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void CheckText(const CString &text)
{
    const std::string line(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
    if (line.empty() || line[0] == ';' || IsBlank(line.front()) || IsBlank(line.back()) ||
        line.find('\n') != std::string::npos)
        std::abort();
}

// The entries that loading `path` into a new window leaves, as the window writes them;
// `saved` (when not empty) is where they are written then.
std::vector<std::string> Load(const std::string &path, const std::string &saved)
{
    WatchFuzzWindow window;
    if (!window.Init(nullptr) || !window.tree.LoadWatchFile(path.c_str()))
        std::abort();
    window.Settle();
    if (!saved.empty() && !window.tree.SaveWatchFile(saved.c_str()))
        std::abort();
    return window.Lines();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string input = TempPath("input.wat"), saved = TempPath("saved.wat");
    FILE *file = std::fopen(input.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    std::vector<CString> texts;
    if (!ReadWatchFile(input.c_str(), &texts))
        std::abort(); // a file that opens is read whole
    for (const CString &text : texts)
        CheckText(text);
    std::vector<std::string> first = Load(input, saved);
    if (first.size() > texts.size())
        std::abort();
    if (Load(saved, "") != WithoutRepeats(first))
        std::abort();
    return 0;
}
