/*
 * Writes a C program with a 1000-entry array of eight-member structs into a folder, cross-compiles
 * it with arm-none-eabi-gcc, and finds the array's address with arm-none-eabi-nm. Each tool's
 * output goes to a file in that folder, and a failure comes back as an empty result.
 */
#include "arrayprogram.h"

#include "benchfirmware.h"

#include <fstream>

namespace qelbench {

namespace {

// Entry i derives every member from i: entry 3 is {3, -3, 3, -47, 21, 1.5, 3000009, 1.0}.
const char kSource[] = R"(struct entry {
    int id;
    short level;
    unsigned char flags;
    signed char mark;
    unsigned int count;
    float ratio;
    unsigned long long serial;
    double scale;
};
#define E(i) {i, -(i), (i) & 0xFF, (i) % 100 - 50, (i) * 7u, (i) * 0.5f, (i) * 1000003ull, (i) / 3.0}
#define E10(i) E(i), E(i + 1), E(i + 2), E(i + 3), E(i + 4), E(i + 5), E(i + 6), E(i + 7), E(i + 8), E(i + 9)
#define E100(i) E10(i), E10(i + 10), E10(i + 20), E10(i + 30), E10(i + 40), E10(i + 50), E10(i + 60), \
    E10(i + 70), E10(i + 80), E10(i + 90)
struct entry arr[1000] = {E100(0), E100(100), E100(200), E100(300), E100(400), E100(500), E100(600), E100(700),
                          E100(800), E100(900)};
int main(void) { return arr[3].id; }
)";

} // namespace

std::string ArrayProgram(const fs::path &folder, std::string &failure)
{
    if (!OnPath("arm-none-eabi-gcc")) {
        failure = "arm-none-eabi-gcc is not on PATH (scripts/setup.sh --cross installs it)";
        return "";
    }
    const fs::path source = folder / "array.c", program = folder / "array.elf";
    std::ofstream(source) << kSource;
    // Unoptimised with DWARF 2 debug data, no start files or library, main as the entry point,
    // code at 0x8000 and data at 0x40000000.
    const std::string compile = "arm-none-eabi-gcc -mcpu=arm7tdmi -O0 -g -gdwarf-2 -gstrict-dwarf -nostdlib "
                                "-nostartfiles -Wl,-e,main -Wl,-Ttext=0x8000 -Wl,-Tdata=0x40000000 -o '" +
                                program.string() + "' '" + source.string() + "' > '" + (folder / "cc.log").string() +
                                "' 2>&1";
    if (std::system(compile.c_str()) != 0) {
        failure = "the program could not be compiled; see " + (folder / "cc.log").string();
        return "";
    }
    return program.string();
}

DWORD ArrayAddress(const std::string &program, const fs::path &folder)
{
    const std::string out = (folder / "nm.txt").string();
    if (std::system(("arm-none-eabi-nm '" + program + "' > '" + out + "'").c_str()) != 0)
        return 0;
    std::ifstream symbols(out);
    // A line such as "40000000 D arr" ends in " arr", and its first eight characters are read as
    // hex, giving 0x40000000.
    for (std::string line; std::getline(symbols, line);)
        if (line.size() > 11 && line.compare(line.size() - 4, 4, " arr") == 0)
            return static_cast<DWORD>(std::stoul(line.substr(0, 8), nullptr, 16));
    return 0;
}

} // namespace qelbench
