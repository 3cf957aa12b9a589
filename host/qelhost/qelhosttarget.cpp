/*
 * Implements qelhost target. ShowTarget reads its arguments with ParseNumber and ParsePreset and
 * makes a CHostTarget COM object. It loads the program file into it, then applies the preset, the
 * core file and the PC, in that order, before it prints the registers, the PC and the memory
 * ranges. PrintRange reads the target's memory one byte at a time through the host port, so an
 * unreadable byte shows as "--" and the dump goes on. Every argument error returns 2 through Usage
 * before the target is made.
 */
#include "qelhosttarget.h"

#include "hosttarget.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using QelHost::CHostTarget;
using QelHost::MemoryPort;
using QelHost::TargetPreset;

int Usage()
{
    std::fprintf(stderr, "usage: qelhost target FILE [--core CORE] [--preset arm|c16x|tricore] [--pc ADDR] "
                         "[ADDR LEN]...\n");
    return 2;
}

// A 32-bit number in decimal or with "0x" in hex, nothing else around it.
bool ParseNumber(const char *text, uint32_t *value)
{
    int base = 10;
    // Only a "0x" or "0X" prefix switches to hex. "0" alone stays decimal, and "0x" with nothing
    // after it fails at the empty check below.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0')
        return false;
    uint64_t number = 0;
    for (; *text != '\0'; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9')
            digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = *text - 'A' + 10;
        else
            return false;
        number = number * base + digit;
        // The number is held in 64 bits and checked after each digit. So "0xFFFFFFFF" passes, and
        // "4294967296" fails on its last digit before it could wrap.
        if (number > UINT32_MAX)
            return false;
    }
    *value = static_cast<uint32_t>(number);
    return true;
}

bool ParsePreset(const char *text, TargetPreset *preset)
{
    const std::pair<const char *, TargetPreset> names[] = {
        {"arm", TargetPreset::Arm}, {"c16x", TargetPreset::C16x}, {"tricore", TargetPreset::TriCore}};
    for (const auto &[name, value] : names) {
        if (std::strcmp(text, name) == 0) {
            *preset = value;
            return true;
        }
    }
    return false;
}

void PrintRange(CHostTarget *target, uint32_t address, uint32_t length)
{
    uint64_t at = address;
    // Both ends are held in 64 bits, so a range that reaches the top of the address space ends at
    // 2^32 instead of wrapping to 0. For example, 0xFFFFFFF0 with length 16 ends at 2^32.
    const uint64_t end = at + length;
    while (at < end) {
        std::printf("0x%08X:", static_cast<unsigned>(at));
        // Each line holds at most 16 bytes. A 20-byte range from 0x100 prints 16 bytes on the
        // 0x00000100 line and 4 on the 0x00000110 line.
        const uint64_t lineEnd = std::min(end, at + 16);
        for (; at < lineEnd; ++at) {
            BYTE byte = 0;
            if (target->ReadMemory(MemoryPort::Host, static_cast<DWORD>(at), 1, &byte))
                std::printf(" %02X", byte);
            else
                std::printf(" --");
        }
        std::printf("\n");
    }
}

} // namespace

int ShowTarget(int argc, char **argv)
{
    if (argc < 1)
        return Usage();
    const char *program = argv[0];
    const char *core = nullptr;
    bool presetGiven = false, pcGiven = false;
    TargetPreset preset = TargetPreset::Arm;
    uint32_t pc = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    // An option needs a word after it, so an option as the last argument falls to the final else
    // and is refused. Any other pair of words is read as ADDR LEN, so an unknown option fails
    // ParseNumber.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--core") == 0 && i + 1 < argc) {
            core = argv[++i];
        } else if (std::strcmp(argv[i], "--preset") == 0 && i + 1 < argc) {
            if (!ParsePreset(argv[++i], &preset))
                return Usage();
            presetGiven = true;
        } else if (std::strcmp(argv[i], "--pc") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], &pc))
                return Usage();
            pcGiven = true;
        } else if (i + 1 < argc) {
            uint32_t address = 0, length = 0;
            // A range may end exactly at 2^32 but not beyond, which keeps PrintRange's 64-bit end
            // in range. A zero length is accepted and prints nothing.
            if (!ParseNumber(argv[i], &address) || !ParseNumber(argv[i + 1], &length) ||
                uint64_t(address) + length > (uint64_t(1) << 32))
                return Usage();
            ranges.emplace_back(address, length);
            ++i;
        } else {
            return Usage();
        }
    }

    CComObject<CHostTarget> *made = nullptr;
    if (FAILED(CComObject<CHostTarget>::CreateInstance(&made))) {
        std::fprintf(stderr, "qelhost: the target cannot be made\n");
        return 1;
    }
    // `hold` keeps a COM reference on the new object, which CreateInstance returns with a count of
    // zero. The object is therefore released when ShowTarget returns on any path.
    CComPtr<IQelTargetAccess> hold(made);
    CHostTarget *target = made;
    std::string reason;
    if (!target->LoadProgram(program, &reason)) {
        std::fprintf(stderr, "qelhost: %s\n", reason.c_str());
        return 1;
    }
    // The preset comes after the program is loaded, the core after that, and the PC last, after
    // both the program and the core are in.
    if (presetGiven)
        target->SetPreset(preset);
    if (core != nullptr && !target->LoadCore(core, &reason)) {
        std::fprintf(stderr, "qelhost: %s\n", reason.c_str());
        return 1;
    }
    if (pcGiven)
        target->SetPc(pc);

    const std::vector<std::string> names = target->RegisterNames();
    for (size_t id = 0; id < names.size(); ++id) {
        ULONG value = 0;
        target->RegisterValue(static_cast<LONG>(id), &value);
        std::printf("%s 0x%08X\n", names[id].c_str(), static_cast<unsigned>(value));
    }
    ULONG current = 0;
    if (target->GetPc(&current))
        std::printf("PC 0x%08X\n", static_cast<unsigned>(current));
    else
        std::printf("PC none\n");
    for (const auto &[address, length] : ranges)
        PrintRange(target, address, length);
    // Returns 1 when flushing or writing standard output failed, so a failed write is not reported
    // as success.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
