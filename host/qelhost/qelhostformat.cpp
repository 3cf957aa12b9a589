/*
 * Runs qelhost format by building a variable node from a member tag made of the type class, base
 * type, bit layout and the byte count, then filling its buffer with the given bytes. It prints the
 * node's value text in the chosen display format. With --parse the node instead reads an edit
 * text, which takes a watch tree object, and the buffer it leaves is printed as hex. The node's
 * size must match the byte count before anything is copied into it.
 */
#include "qelhostformat.h"

#include "hostwatchtree.h"

#include <programinfointerfaces.h>
#include <varnode.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FormatOptions {
    DWORD typeClass = 0;
    LONG baseType = 0;
    DWORD layout = 0;
    DWORD mode = 1;
    bool swapped = false;
    std::string format; // empty: the node's first
    bool parse = false;
    std::string text;
    std::vector<BYTE> bytes;
};

// A whole number in decimal or with "0x" in hex, negative ones as their 32 bits.
bool Number(const char *text, DWORD *value)
{
    char *end = nullptr;
    errno = 0;
    long long number = std::strtoll(text, &end, 0);
    // Accepts -2147483648 through 4294967295, so -1 is stored as 0xFFFFFFFF. An empty text,
    // trailing characters or an overflow is refused.
    if (end == text || *end != '\0' || errno != 0 || number < INT32_MIN || number > UINT32_MAX)
        return false;
    *value = static_cast<DWORD>(number);
    return true;
}

bool Hex(const char *text, std::vector<BYTE> *bytes)
{
    size_t length = std::strlen(text);
    // Every byte takes exactly two digits, so no digits or an odd count is refused.
    if (length == 0 || length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = {text[i], text[i + 1], '\0'};
        char *end = nullptr;
        long value = std::strtol(pair, &end, 16);
        // strtol would take a sign or a leading blank, so " f" or "-1" would otherwise pass as a
        // pair. Only two hex digits may count.
        if (end != pair + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ')
            return false;
        bytes->push_back(static_cast<BYTE>(value));
    }
    return true;
}

bool Layout(const char *text, DWORD *layout)
{
    unsigned width = 0, offset = 0, isSigned = 0;
    int used = -1;
    // %n records how far the three numbers reached, so any trailing text is refused. For example,
    // 8,4,1 packs as width 8, offset 4 at bit 16 and the sign at bit 31, giving 0x80040008.
    if (std::sscanf(text, "%u,%u,%u%n", &width, &offset, &isSigned, &used) != 3 || used < 0 || text[used] != '\0'
        || width > 0xFFFF || offset > 0x7FFF || isSigned > 1)
        return false;
    *layout = width | offset << 16 | isSigned << 31;
    return true;
}

bool ReadOptions(int argc, char **argv, FormatOptions &options)
{
    int i = 0;
    // Requiring a word after each option always leaves the last word for the hex bytes. A valued
    // option reads argv[i + 1] and skips it with ++i.
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        DWORD value = 0;
        if (option == "--swapped") {
            options.swapped = true;
        } else if (option == "--class" && Number(argv[i + 1], &value)) {
            options.typeClass = value;
            ++i;
        } else if (option == "--base" && Number(argv[i + 1], &value)) {
            options.baseType = static_cast<LONG>(value);
            ++i;
        } else if (option == "--mode" && Number(argv[i + 1], &value)) {
            options.mode = value;
            ++i;
        } else if (option == "--layout" && Layout(argv[i + 1], &options.layout)) {
            ++i;
        } else if (option == "--format") {
            options.format = argv[++i];
        } else if (option == "--parse") {
            options.parse = true;
            options.text = argv[++i];
        } else {
            return false;
        }
    }
    // Exactly one word must remain after the options, and it must be valid hex.
    return i + 1 == argc && Hex(argv[i], &options.bytes);
}

// The format by index or by name; -1 when the node has no such format.
int FormatIndex(const CQelBasicVarNode &node, const std::string &format)
{
    // Without --format index 0 is used. A single digit 0 to 3 is taken as an index, and anything
    // else must equal one of the node's four non-empty format names.
    if (format.empty())
        return 0;
    if (format.size() == 1 && format[0] >= '0' && format[0] <= '3')
        return format[0] - '0';
    for (int i = 0; i < 4; ++i)
        if (!node.GetDisplayFormatName(i).IsEmpty() && format == static_cast<LPCSTR>(node.GetDisplayFormatName(i)))
            return i;
    return -1;
}

std::string HexText(const BYTE *bytes, DWORD count)
{
    std::string text;
    char pair[3];
    for (DWORD i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

int Usage()
{
    std::fprintf(stderr, "usage: qelhost format [--class C] [--base B] [--layout W,OFF,S] [--mode M] [--swapped] "
                         "[--format N|NAME] [--parse TEXT] HEXBYTES\n");
    return 2;
}

} // namespace

int FormatValue(int argc, char **argv)
{
    FormatOptions options;
    if (!ReadOptions(argc, argv, options))
        return Usage();
    const DWORD count = static_cast<DWORD>(options.bytes.size());
    CQelBasicVarNode node(nullptr);
    MemberTag tag;
    tag.TypeCode = static_cast<LONG>(options.typeClass);
    tag.TypeIndex = options.baseType;
    tag.SizeInBits = static_cast<LONG>(8 * count);
    tag.Offset = static_cast<LONG>(options.layout);
    node.BuildFromMember(tag);
    if (options.swapped)
        node.SetProgramType(IID_ITaskingC16xInfo);
    // Modes 0 and 0x40000000 are treated as constant: the first eight bytes go to SetAddress as
    // two words, and other modes pass zeros.
    const bool constant = options.mode == 0 || options.mode == 0x40000000;
    DWORD words[2] = {};
    // Fewer than eight bytes leave the rest of the words zero.
    std::memcpy(words, options.bytes.data(), count < 8 ? count : 8);
    node.SetAddress(options.mode, constant ? words[0] : 0, constant ? words[1] : 0);
    // The size comes from the tag and layout, and a mismatch exits with 2 before the buffer is
    // written.
    if (node.GetSize() != count) {
        std::fprintf(stderr, "qelhost: the value takes %u bytes, not %u\n", node.GetSize(), count);
        return 2;
    }
    if (count > 0)
        std::memcpy(node.GetBuffer(), options.bytes.data(), count);
    int format = FormatIndex(node, options.format);
    if (format < 0) {
        std::fprintf(stderr, "qelhost: the value has no format %s\n", options.format.c_str());
        return 2;
    }
    node.SetDisplayFormat(format);
    if (!options.parse) {
        node.UpdateText(nullptr, FALSE);
        std::printf("%s\n", static_cast<LPCSTR>(node.GetValueText()));
        return 0;
    }
    // Reading an edit takes a tree and an item, as in the watch window.
    CComObject<QelHost::CHostWatchTree> *tree = nullptr;
    if (FAILED(CComObject<QelHost::CHostWatchTree>::CreateInstance(&tree)))
        return 1;
    // CreateInstance leaves the tree without a reference; hold takes one and releases the tree
    // when the function returns.
    CComPtr<IUnknown> hold(static_cast<IQelCommonWatch *>(tree));
    node.SetItemHandle(1);
    node.SetValueText(options.text.c_str());
    // A refused edit prints "refused" and exits with 1. An accepted one prints the node's buffer
    // as lowercase hex, so bytes 0x0A and 0xFF print as 0aff.
    if (!node.ParseEditText(hold)) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("%s\n", HexText(node.GetBuffer(), node.GetSize()).c_str());
    return 0;
}
