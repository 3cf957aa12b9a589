// The 200 watch entries of the watch benchmarks, over the globals of the watch test
// program testdata/elf/watch-O0.elf: expressions (members, elements, arithmetic, casts,
// through pointers) and variables (scalars, structures, arrays, unions and pointers).
#pragma once

#include "benchfirmware.h"
#include "gdbtimes.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace qelbench {

struct WatchEntries {
    std::vector<std::string> expressions, variables;
};

const char *const kWatchExpressions[] = {
    "g_int",          "g_uchar + 1",        "config.version",     "config.area.corner[1].x", "chain[1].byte_t * 3",
    "grid[2][3]",     "g_number.i",         "config.flags.s4",    "chain_ptr->byte_t",       "config_ptr->scale",
    "(long)g_short",  "g_float",            "g_double",           "g_llong",                 "origin.x + origin.y",
    "*int_ptr",       "g_level",            "config.value.b[2]",  "g_ushort >> 3",           "config.area.colour.green",
    "chain[0].next->level", "grid[1][2] - grid[0][1]", "g_schar", "g_ulong", "config.serial",
    "config_ptr->area.corner[0].y", "g_byte & 0x0F", "chain[2].level", "g_zero[3]", "config.flags.u9"};
const size_t kWatchExpressionCount = sizeof kWatchExpressions / sizeof kWatchExpressions[0];

// The 30 expressions and the 8 structured globals, repeated up to 120 and 80 entries.
inline WatchEntries MakeWatchEntries()
{
    static const char *const variables[] = {"config", "chain", "grid", "g_number", "origin", "config_ptr", "chain_ptr",
                                            "g_zero"};
    WatchEntries entries;
    const size_t variableCount = sizeof variables / sizeof variables[0];
    for (size_t i = 0; i < 120; ++i)
        entries.expressions.push_back(kWatchExpressions[i % kWatchExpressionCount]);
    for (size_t i = 0; i < 80; ++i)
        entries.variables.push_back(variables[i % variableCount]);
    return entries;
}

// 200 entries that differ from each other, as a watch window takes them (it refuses an
// entry it shows already): the 24 globals, the expressions that are more than a name, and
// as many more made of the 30 with a number added ("(g_int) + 1", "(g_int) + 2", ...),
// but for the two of 64 bits, which the evaluator cannot add to.
inline WatchEntries MakeDistinctWatchEntries()
{
    static const char *const variables[] = {
        "g_byte", "g_char",  "g_double", "g_float",  "g_int",      "g_level",   "g_llong", "g_long",
        "g_number", "g_schar", "g_short", "g_uchar", "g_uint",     "g_ullong",  "g_ulong", "g_ushort",
        "g_zero", "chain",   "chain_ptr", "config",  "config_ptr", "grid",      "int_ptr", "origin"};
    WatchEntries entries;
    entries.variables.assign(std::begin(variables), std::end(variables));
    // A bare name is the variable's own entry already.
    for (const char *text : kWatchExpressions)
        if (std::strspn(text, "abcdefghijklmnopqrstuvwxyz_") != std::strlen(text))
            entries.expressions.push_back(text);
    for (size_t i = 0; entries.expressions.size() + entries.variables.size() < 200; ++i) {
        const std::string base = kWatchExpressions[i % kWatchExpressionCount];
        // The evaluator's integers have 32 bits: a sum of 64-bit ones is no value.
        if (base != "g_llong" && base != "config.serial")
            entries.expressions.push_back("(" + base + ") + " + std::to_string(i / kWatchExpressionCount + 1));
    }
    return entries;
}

// The wall seconds of gdb-multiarch's `print` of every entry, in one session on `program`
// (its files go to `folder`); false, with the reason in `failure`, when gdb cannot give them.
inline bool GdbPrintSeconds(const fs::path &program, const WatchEntries &entries, const fs::path &folder,
                            double &seconds, std::string &failure)
{
    if (!OnPath("gdb-multiarch")) {
        failure = "gdb-multiarch is not on PATH";
        return false;
    }
    std::vector<std::string> prints;
    for (const std::string &text : entries.expressions)
        prints.push_back("print " + text);
    for (const std::string &name : entries.variables)
        prints.push_back("print " + name);
    std::vector<double> each;
    if (!GdbCommandTimes(program, prints, folder, each, failure))
        return false;
    seconds = 0;
    for (double one : each)
        seconds += one;
    return true;
}

} // namespace qelbench
