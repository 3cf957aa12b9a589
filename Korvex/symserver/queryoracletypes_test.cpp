// The type, member, lifetime and VarEd queries against readelf and gdb: each program of
// testdata/firmware is loaded through a client of the symbol server, its modules read
// through queries, and what codes 500, 501 and 600 answer through IQelSymbol is held
// against gdb's `ptype /o`, `whatis` and `info scope` and readelf's location and frame-base
// lists; code 601 against the VarEd statements of testdata/vared.
//
// gdb's type texts are mapped to the system's in one table (TheSystemsText): DWARF 2
// pointers are of class 2 (`char _huge*`, 32 bits), base types keep the names of their
// debugging entries (`long int`), qualifiers are not kept, and dimensions follow the
// name without a blank.
#include "testing/queryoracletesting.h"

#include <regex>

namespace {

using namespace queryoracle;

class QueryOracleTypes : public QueryOracleTest {
protected:
    // Loads the program (event mode for every second one) and reads every module through
    // the lines at the first address of each unit.
    bool LoadAndRead(size_t p)
    {
        // Even indices load normally and odd ones in event mode, so the program list exercises
        // both modes: program 0 loads without it and program 1 with it.
        const Program &program = ProgramOf(Programs()[p]);
        if (!Load(program.name, p % 2 == 1))
            return false;
        // One line request per unit goes into a single batch, and the whole batch is awaited once;
        // only after those answers are the modules checked for being analyzed.
        Batch<SourceLineTag> lines(Client());
        for (const DwarfUnit &unit : program.units)
            lines.Add(Client().RequestSourceLineRangesByAddress(
                1, static_cast<unsigned>(unit.entries[0].Value("DW_AT_low_pc"))));
        EXPECT_TRUE(lines.Wait());
        // Every module row must be flagged analyzed once the line answers are in; a failing row
        // names its module.
        for (const ModulRow &modul : Moduls())
            EXPECT_TRUE(modul.analyzed) << modul.name;
        // Only a failed load returns false, so the caller's ASSERT stops a test only then;
        // unanalyzed modules and a failed wait are recorded but reading goes on.
        return true;
    }
};

// gdb's text of a type as the type description writes it: base types by their entries'
// names, no qualifiers, pointers of class 2, dimensions after the name without a blank,
// except after a typedef's name, which stands for the whole type; a typedef of a pointer
// shows the pointer behind its name. `typedefs`: what each typedef stands for.
std::string TheSystemsText(std::string text, const std::map<std::string, std::string> &typedefs)
{
    // These are gdb's short spellings of base types mapped to the names their debugging entries
    // carry; "unsigned long" becomes "long unsigned int".
    static const std::map<std::string, std::string> bases = {{"long long", "long long int"},
                                                             {"unsigned long long", "long long unsigned int"},
                                                             {"unsigned long", "long unsigned int"},
                                                             {"unsigned short", "short unsigned int"},
                                                             {"long", "long int"},
                                                             {"short", "short int"}};
    // Each qualifier is erased wherever it occurs, volatile first: "const volatile int" becomes
    // "const int" and then "int".
    for (const char *qualifier : {"volatile ", "const "})
        while (text.find(qualifier) != std::string::npos)
            text.erase(text.find(qualifier), strlen(qualifier));
    std::string dims;
    // The dimensions are split off at the first " [" without their blank: "char [8][2]" leaves
    // dims "[8][2]" and text "char".
    if (text.find(" [") != std::string::npos) {
        dims = text.substr(text.find(" [") + 1);
        text = text.substr(0, text.find(" ["));
    }
    int pointers = 0;
    // Trailing " *" suffixes are counted and stripped so the base name can be mapped; "unsigned
    // long *" counts one and leaves "unsigned long", which ends as "long unsigned int _huge*".
    while (text.size() > 2 && text.compare(text.size() - 2, 2, " *") == 0) {
        ++pointers;
        text.erase(text.size() - 2);
    }
    auto base = bases.find(text);
    if (base != bases.end())
        text = base->second;
    for (int i = 0; i < pointers; ++i)
        text += " _huge*";
    // The lookup uses the mapped text with its pointer suffixes. A typedef name drops the
    // dimensions, and it gains " _huge*" only when what it stands for ends in '*' or holds "(*)":
    // "fn_t" standing for "int (*)(int32_t)" gives "fn_t _huge*".
    auto named = typedefs.find(text);
    if (named == typedefs.end())
        return text + dims;
    return named->second.back() == '*' || named->second.find("(*)") != std::string::npos ? text + " _huge*" : text;
}

// A member as gdb's `ptype /o` shows it.
struct GdbMember {
    std::string type, name;
    // offset and size are in bytes as gdb prints them, bit is the bit within that byte, and width
    // is the bit field's declared width.
    long offset = 0, bit = -1, size = 0, width = -1; // bit, width: -1 unless a bit field
};

// The result of one ptype answer. found is set by the first head line only, and enumerators are
// filled only when the enum's body is on that same line.
struct GdbType {
    bool found = false;
    std::string head; // "struct status_bits", "int", "enum state8", "int (*)(int32_t)"
    std::vector<GdbMember> members;
    std::vector<std::pair<std::string, long>> enumerators;
};

// The head line is matched once and then every member line is read, in gdb's order. Lines that fit
// neither pattern are ignored, as are member lines whose declaration cannot be split.
GdbType ParsePtype(const std::vector<std::string> &answer)
{
    GdbType type;
    static const std::regex head("^(?:/\\*.*\\*/)?\\s*type = (.*?)(?: \\{(.*)\\})?( \\{)?$");
    static const std::regex member("^/\\*\\s+(?:(\\d+)(?::\\s*(\\d+))?)?\\s+\\|?\\s*(\\d+) \\*/\\s+(.*);$");
    // The declaration splits into type text, name, array suffixes and an optional ": width". For
    // example, "unsigned int flag : 1" gives type "unsigned int", name "flag" and width 1.
    static const std::regex declaration("^(.*?)\\s*([A-Za-z_]\\w*)((?:\\[\\d+\\])*)(?: : (\\d+))?$");
    for (const std::string &line : answer) {
        std::smatch m;
        if (!type.found && std::regex_match(line, m, head)) {
            type.found = true;
            type.head = m[1];
            if (m[2].matched) { // enum {A, B = 4, C}
                long value = 0;
                std::istringstream items(m[2].str());
                // Enumerators without "= value" continue from the previous value plus one: "A, B =
                // 4, C" gives A 0, B 4 and C 5.
                for (std::string item; std::getline(items, item, ',');) {
                    item = Trim(item);
                    const size_t equals = item.find(" = ");
                    if (equals != std::string::npos) {
                        value = std::atol(item.c_str() + equals + 3);
                        item = item.substr(0, equals);
                    }
                    type.enumerators.push_back({item, value++});
                }
            }
        } else if (std::regex_match(line, m, member)) {
            GdbMember one;
            // A missing offset column counts as byte 0.
            one.offset = m[1].matched ? std::atol(m[1].str().c_str()) : 0;
            one.bit = m[2].matched ? std::atol(m[2].str().c_str()) : -1;
            one.size = std::atol(m[3].str().c_str());
            std::smatch d;
            const std::string text = m[4];
            if (!std::regex_match(text, d, declaration))
                continue;
            // Array suffixes move behind the type after a blank, so "char name[8]" gives type
            // "char [8]". This is the form TheSystemsText and GdbBits split at " [".
            one.type = d[1].str() + (d[3].length() > 0 ? " " + d[3].str() : "");
            one.name = d[2];
            // A bit position is kept only for a declared bit field; otherwise it is reset to -1,
            // even if the offset column had one.
            if (d[4].matched)
                one.width = std::atol(d[4].str().c_str());
            else
                one.bit = -1;
            type.members.push_back(one);
        }
    }
    return type;
}

// Renders every compared field of a member as one line, so expected and received lists compare as
// string vectors. word7 is Offset and word8 is Extra; the buffer truncates anything past 95
// characters.
std::string Member(const MemberTag &member)
{
    char words[96];
    snprintf(words, sizeof words, " code %#x index %#x size %d class %d word7 %#x word8 %d", unsigned(member.TypeCode),
             unsigned(member.TypeIndex), int(member.SizeInBits), int(member.PointerClass), unsigned(member.Offset),
             int(member.Extra));
    return std::string(member.Name) + " '" + std::string(member.TypeText) + "'" + words;
}

TEST_F(QueryOracleTypes, TypesByNameHaveTheMembersThatGdbsPtypeShows)
{
    for (size_t p = 0; p < Programs().size(); ++p) {
        const Program &program = ProgramOf(Programs()[p]);
        SCOPED_TRACE(program.name);
        ASSERT_TRUE(LoadAndRead(p));
        // The types gdb was asked about; a typedef's underlying name, for the sign of bit fields.
        std::vector<std::pair<std::string, GdbType>> types;
        std::map<std::string, std::string> typedefs;
        for (const auto &answer : program.gdb) {
            // Only "ptype /o " commands count, and 9 is that prefix's length.
            if (answer.first.rfind("ptype /o ", 0) != 0)
                continue;
            std::string name = answer.first.substr(9);
            // The struct, union or enum keyword is dropped, leaving the bare name that code 500 is
            // asked for and must return as Name.
            for (const char *kind : {"struct ", "union ", "enum "})
                if (name.rfind(kind, 0) == 0)
                    name = name.substr(strlen(kind));
            const GdbType type = ParsePtype(answer.second);
            if (!type.found)
                continue;
            types.push_back({name, type});
            // Only single-word queries (no blank after the prefix) that are not classes are
            // recorded as typedefs, with gdb's head as their meaning. "ptype /o u8" answering
            // "unsigned char" gives typedefs["u8"] = "unsigned char".
            if (answer.first.find(' ', 9) == std::string::npos && type.head.rfind("class ", 0) != 0)
                typedefs[name] = type.head;
        }
        ASSERT_FALSE(types.empty());
        // One code 500 request per type, in order, so byName[t] answers types[t].
        Batch<MemberTag> byName(Client());
        for (const auto &type : types)
            byName.Add(Client().RequestType(type.first.c_str()));
        ASSERT_TRUE(byName.Wait());
        Batch<MemberTag> members(Client());
        std::vector<std::pair<size_t, MemberTag>> asked;
        std::vector<std::string> mismatches;
        for (size_t t = 0; t < types.size(); ++t) {
            if (byName[t].empty())
                mismatches.push_back("code 500 '" + types[t].first + "' finds nothing");
            // Each tag found by name gets its own code 501 request by TypeIndex, and asked records
            // which gdb type it belongs to; members[k] and asked[k] therefore pair up, even when a
            // name finds several tags.
            for (const MemberTag &found : byName[t]) {
                if (std::string(found.Name) != types[t].first)
                    mismatches.push_back("code 500 '" + types[t].first + "': " + Member(found));
                members.Add(Client().RequestMembersOfType(found.TypeIndex));
                asked.push_back({t, found});
            }
        }
        ASSERT_TRUE(members.Wait());
        for (size_t k = 0; k < asked.size(); ++k) {
            const std::string &name = types[asked[k].first].first;
            const GdbType &gdb = types[asked[k].first].second;
            const std::vector<MemberTag> &got = members[k];
            std::vector<std::string> want, have;
            for (const MemberTag &member : got)
                have.push_back(Member(member));
            // Enumerators are expected in ascending value order, and the stable sort keeps gdb's
            // order for equal values. Each carries type code 12, the enum's own index and size,
            // and its value in Offset; the other fields keep MemberTag's defaults.
            if (!gdb.enumerators.empty()) {
                std::vector<std::pair<std::string, long>> ordered = gdb.enumerators;
                std::stable_sort(ordered.begin(), ordered.end(),
                                 [](const auto &a, const auto &b) { return a.second < b.second; });
                for (const auto &enumerator : ordered) {
                    MemberTag expected;
                    expected.Name = enumerator.first.c_str();
                    expected.TypeCode = 12;
                    expected.TypeIndex = asked[k].second.TypeIndex;
                    expected.SizeInBits = asked[k].second.SizeInBits;
                    expected.Offset = enumerator.second;
                    want.push_back(Member(expected));
                }
            } else if (gdb.head.find("(*)") != std::string::npos) {
                // A typedef of a function pointer: one entry for the pointer's target.
                if (got.size() != 1 || std::string(got[0].Name) != "*%s" || got[0].PointerClass != 2)
                    mismatches.push_back("code 501 of " + name + ":" + FirstOf(have));
                // This case is only checked for its single pointer entry and skips the list
                // comparison below.
                continue;
            } else {
                std::vector<GdbMember> ordered = gdb.members;
                // Members are expected in gdb's order, except that a head beginning with "class "
                // is expected ordered by byte offset, with ties keeping gdb's order.
                if (gdb.head.rfind("class ", 0) == 0)
                    std::stable_sort(ordered.begin(), ordered.end(),
                                     [](const GdbMember &a, const GdbMember &b) { return a.offset < b.offset; });
                for (size_t i = 0; i < ordered.size(); ++i) {
                    const GdbMember &member = ordered[i];
                    // Starting from the received tag copies every field this test does not derive
                    // from gdb, so only name, offset, size and, for non-bit fields, type text can
                    // differ. Past the received count a default tag is used, which makes any
                    // missing member a mismatch.
                    MemberTag expected = i < got.size() ? got[i] : MemberTag();
                    expected.Name = member.name.c_str();
                    if (member.width >= 0) {
                        // The declared type, through its typedef, tells the sign.
                        const std::string base = typedefs.count(member.type) ? typedefs[member.type] : member.type;
                        // Here char counts as unsigned, alongside _Bool and anything starting with
                        // "unsigned".
                        const bool isSigned = base.rfind("unsigned", 0) != 0 && base != "_Bool" && base != "char";
                        // The packed word holds the width in its low 16 bits, the bit position
                        // from the start of the type at bit 16, and bit 31 for signed. For
                        // example, a signed 3-bit field at byte 2, bit 5 gives 3 | (21 << 16) |
                        // 0x80000000 = 0x80150003.
                        expected.Offset = LONG((unsigned(member.width) & 0xFFFF) |
                                               (unsigned(member.offset * 8 + member.bit) << 16) |
                                               (isSigned ? 0x80000000u : 0));
                        expected.SizeInBits = member.width;
                    } else {
                        // Union members all start at bit 0; other members convert gdb's byte
                        // offset and size into bits.
                        expected.Offset = gdb.head.rfind("union ", 0) == 0 ? 0 : member.offset * 8;
                        expected.SizeInBits = member.size * 8;
                        expected.TypeText = TheSystemsText(member.type, typedefs).c_str();
                    }
                    want.push_back(Member(expected));
                }
            }
            // The whole list is compared at once, and the report shows the received side next to
            // gdb's side.
            if (have != want)
                mismatches.push_back("code 501 of " + name + " (" + gdb.head + "):" + FirstOf(have) +
                                     "\n  gdb:" + FirstOf(want));
        }
        // Mismatches are gathered per program and checked with EXPECT, so the remaining programs
        // still run.
        EXPECT_EQ(FirstOf(mismatches), "");
    }
}

// The size of a type that gdb names, from the base types' sizes and gdb's ptype answers.
long GdbBits(const Program &program, std::string text)
{
    // Sizes in bits, with long at 32 bits; pointers are counted as 32 bits further down.
    static const std::map<std::string, long> bases = {
        {"char", 8},          {"signed char", 8},    {"unsigned char", 8}, {"_Bool", 8},
        {"short", 16},        {"unsigned short", 16}, {"int", 32},         {"unsigned int", 32},
        {"long", 32},         {"unsigned long", 32}, {"float", 32},        {"long long", 64},
        {"unsigned long long", 64}, {"double", 64}};
    for (const char *qualifier : {"volatile ", "const "})
        while (text.find(qualifier) != std::string::npos)
            text.erase(text.find(qualifier), strlen(qualifier));
    // Every dimension multiplies the element count: "int [4][2]" gives count 8 and so 256 bits.
    long count = 1;
    const size_t dims = text.find(" [");
    if (dims != std::string::npos) {
        for (size_t at = text.find('[', dims); at != std::string::npos; at = text.find('[', at + 1))
            count *= std::atol(text.c_str() + at + 1);
        text = text.substr(0, dims);
    }
    // Any pointer, including a pointer element of an array, is 32 bits per element.
    if (text.back() == '*')
        return 32 * count;
    auto base = bases.find(text);
    if (base != bases.end())
        return base->second * count;
    // The type is asked for as written and then without its first word, which drops a struct,
    // union or enum keyword. For a one-word name, find gives npos and npos + 1 wraps to 0, so the
    // same command is tried twice.
    for (const std::string &command : {"ptype /o " + text, "ptype /o " + text.substr(text.find(' ') + 1)}) {
        const std::vector<std::string> &answer = program.Answer(command);
        for (const std::string &line : answer) {
            // 19 is the length of "total size (bytes):"; the byte count after it is turned into
            // bits and multiplied by the element count.
            const size_t total = line.find("total size (bytes):");
            if (total != std::string::npos)
                return std::atol(line.c_str() + total + 19) * 8 * count;
        }
        // A one-line answer without a body is an alias. A function pointer counts 32 bits;
        // anything else is sized by recursing on the text after "type = ", so "type = unsigned
        // char" gives 8.
        if (!answer.empty() && answer[0].rfind("type = ", 0) == 0 && answer[0].find('{') == std::string::npos)
            return answer[0].find("(*)") != std::string::npos ? 32 * count : GdbBits(program, answer[0].substr(7)) * count;
    }
    // An enumeration has the size of its entry (gcc makes them short for ARM).
    if (text.rfind("enum ", 0) == 0)
        for (const DwarfUnit &unit : program.units)
            for (const DwarfEntry &entry : unit.entries)
                if (entry.tag == "DW_TAG_enumeration_type" && entry.Text("DW_AT_name") == text.substr(5) &&
                    entry.Has("DW_AT_byte_size"))
                    return entry.Value("DW_AT_byte_size") * 8 * count;
    // An unknown size returns -1, which cannot equal a real size and so shows in the mismatch.
    return -1;
}

TEST_F(QueryOracleTypes, VariablesHaveTheTypeTextsAndSizesOfGdbsWhatis)
{
    for (size_t p = 0; p < Programs().size(); ++p) {
        const Program &program = ProgramOf(Programs()[p]);
        SCOPED_TRACE(program.name);
        ASSERT_TRUE(LoadAndRead(p));
        const std::vector<SymbolRow> symbols = Symbols();
        // Module numbers are taken as the units' positions plus one, so module 1 is the first
        // unit.
        std::map<LONG, std::string> units; // by module: the unit's name
        for (size_t u = 0; u < program.units.size(); ++u)
            units[LONG(u + 1)] = program.units[u].entries[0].Text("DW_AT_name");
        std::map<std::string, std::string> typedefs;
        // A typedef's meaning here is the head up to " {". Without a brace, find gives npos and
        // the length wraps, so substr keeps the rest of the line.
        for (const auto &answer : program.gdb)
            if (answer.first.rfind("ptype /o ", 0) == 0 && answer.first.find(' ', 9) == std::string::npos &&
                !answer.second.empty() && answer.second[0].rfind("type = ", 0) == 0)
                typedefs[answer.first.substr(9)] = answer.second[0].substr(7, answer.second[0].find(" {") - 7);
        std::vector<std::string> mismatches;
        size_t compared = 0;
        for (const auto &answer : program.gdb) {
            if (answer.first.rfind("whatis ", 0) != 0 || answer.second.empty() ||
                answer.second[0].rfind("type = ", 0) != 0)
                continue;
            // whatis V, whatis 'FILE'::V, whatis F::V, whatis 'FILE'::F::V
            std::string name = answer.first.substr(7), file, function;
            if (name[0] == '\'') {
                // For "'main.c'::x", file becomes "main.c", and skipping its length plus the two
                // quotes and "::" (6 + 4) leaves "x".
                file = name.substr(1, name.find('\'', 1) - 1);
                name = name.substr(file.size() + 4);
            }
            const size_t scope = name.rfind("::");
            // Names beginning with "Motor::" are kept whole rather than split into a function and
            // a variable.
            if (scope != std::string::npos && name.find("Motor::") != 0) {
                function = name.substr(0, scope);
                name = name.substr(scope + 2);
            }
            const std::string gdb = answer.second[0].substr(7);
            for (const SymbolRow &row : symbols) {
                // Without a function, a row must have id 4 or 5; with one, it must have id 3 and
                // lie in a unit where the program has a function of that name.
                const bool matches = row.name == name && (file.empty() || units[row.modul] == file) &&
                                     (function.empty() ? row.id == 4 || row.id == 5 : row.id == 3);
                if (!matches || (!function.empty() && std::none_of(program.functions.begin(), program.functions.end(),
                                                                    [&](const OracleFunction &f) {
                                                                        return f.name == function &&
                                                                               units[row.modul] == f.unitName;
                                                                    })))
                    continue;
                // Every matching row is counted and checked, so several rows with the same name
                // are each held against the same gdb answer.
                ++compared;
                const long bits = GdbBits(program, gdb);
                if (row.typeText != TheSystemsText(gdb, typedefs) || row.sizeInBits != bits)
                    mismatches.push_back(answer.first + ": '" + gdb + "' (" + N(bits) + " bits), type description '" +
                                         row.typeText + "' (" + N(row.sizeInBits) + " bits, code " +
                                         Hex(unsigned(row.typeCode)) + ")");
            }
        }
        // This guards against a pass in which no gdb answer matched any row.
        EXPECT_GT(compared, 0u);
        EXPECT_EQ(FirstOf(mismatches), "");
    }
}

// ---------------------------------------------------------------------------------
// Lifetimes.

std::string Entry(unsigned start, unsigned length, LONG kind, LONG value, LONG extra)
{
    // Start and length are printed in hex, and the kind, value and extra fields in decimal.
    return Hex(start) + "+" + Hex(length) + " " + N(kind) + " " + N(value) + " " + N(extra);
}

// What code 600 gives for each parameter and local that readelf shows with a location
// list or at an offset from a frame base that is a list, by name: each entry from where
// it holds, for as long as until the next one, and where the variable lives.
std::multimap<std::string, std::vector<std::string>> ExpectedLifetimes(const Program &program)
{
    std::multimap<std::string, std::vector<std::string>> expected;
    // begin is the address from which the place holds. kind 3 with value as a register, or kind 2
    // with value as an offset and extra as the register, as the branches below fill it.
    struct Place {
        unsigned begin;
        LONG kind, value, extra;
    };
    for (const DwarfUnit &unit : program.units) {
        // Per entry, the frame base of the function around it.
        std::vector<std::vector<std::pair<std::pair<unsigned, unsigned>, Operation>>> frames(unit.entries.size());
        for (size_t i = 1; i < unit.entries.size(); ++i) {
            const DwarfEntry &entry = unit.entries[i];
            frames[i] = frames[entry.parent];
            if ((entry.tag == "DW_TAG_subprogram" || entry.tag == "DW_TAG_inlined_subroutine") &&
                entry.Has("DW_AT_frame_base")) {
                frames[i].clear();
                // A frame-base list keeps every range with its operation; a single block keeps
                // only its last operation, spanning low_pc to the high_pc value.
                if (entry.IsLocationList("DW_AT_frame_base")) {
                    auto list = program.locations.find(unsigned(entry.Value("DW_AT_frame_base")));
                    if (list != program.locations.end())
                        for (const LocationRange &range : list->second)
                            frames[i].push_back({{range.begin, range.end}, range.operation});
                } else if (!entry.Block("DW_AT_frame_base").empty() && entry.Has("DW_AT_low_pc")) {
                    frames[i].push_back({{unsigned(entry.Value("DW_AT_low_pc")), unsigned(entry.Value("DW_AT_high_pc"))},
                                         entry.Block("DW_AT_frame_base").back()});
                }
            }
            // Parameters of subroutine types are skipped as they have no storage.
            const bool parameter = entry.tag == "DW_TAG_formal_parameter" &&
                                   unit.entries[entry.parent].tag != "DW_TAG_subroutine_type";
            if ((!parameter && entry.tag != "DW_TAG_variable") || !entry.Has("DW_AT_location"))
                continue;
            std::vector<Place> places;
            unsigned end = 0;
            // Each frame-base range overlapping [begin, until) yields a place from the later of
            // the two starts. A register frame base keeps the offset as is; otherwise the base's
            // own offset is added. For example, fbreg -8 over a base of breg 13 + 16 gives value 8
            // with extra 13.
            auto frameRelative = [&](long offset, unsigned begin, unsigned until) {
                for (const auto &base : frames[entry.parent]) {
                    if (base.first.first >= until || begin >= base.first.second)
                        continue;
                    const bool isRegister = base.second.name == "DW_OP_reg";
                    places.push_back({std::max(begin, base.first.first), 2,
                                      LONG(offset + (isRegister ? 0 : base.second.value)), base.second.reg});
                    // end takes the overlap's close for each range, so the last overlapping range
                    // decides it.
                    end = std::min(until, base.first.second);
                }
            };
            if (entry.IsLocationList("DW_AT_location")) {
                auto list = program.locations.find(unsigned(entry.Value("DW_AT_location")));
                if (list == program.locations.end())
                    continue;
                for (const LocationRange &range : list->second) {
                    const Operation &op = range.operation;
                    // Empty or reversed ranges are ignored.
                    if (range.begin >= range.end)
                        continue;
                    if (op.name == "DW_OP_reg")
                        places.push_back({range.begin, 3, op.reg, 0});
                    else if (op.name == "DW_OP_breg")
                        places.push_back({range.begin, 2, LONG(op.value), op.reg});
                    else if (op.name == "DW_OP_fbreg") {
                        frameRelative(op.value, range.begin, range.end);
                        continue;
                    } else
                        continue;
                    end = range.end;
                }
            } else {
                const std::vector<Operation> ops = entry.Block("DW_AT_location");
                // A single location counts only when its last operation is fbreg; an address or
                // register location here gives no expected lifetime.
                if (ops.empty() || ops.back().name != "DW_OP_fbreg")
                    continue;
                // The whole 32-bit address span is passed, so every range of the frame base
                // applies.
                frameRelative(ops.back().value, 0, 0xFFFFFFFF);
            }
            if (places.empty())
                continue;
            // A closing place of kind 6 with -1 values ends the list. Each entry's length runs to
            // the next entry's begin, so begins 0x100 and 0x120 with end 0x140 give lengths 0x20,
            // 0x20 and 0.
            places.push_back({end, 6, -1, -1});
            std::vector<std::string> entries;
            for (size_t k = 0; k < places.size(); ++k)
                entries.push_back(Entry(places[k].begin, k + 1 < places.size() ? places[k + 1].begin - places[k].begin : 0,
                                         places[k].kind, places[k].value, places[k].extra));
            // A multimap is used because the same name can occur in several functions or units.
            expected.insert({EntryName(unit, entry), entries});
        }
    }
    return expected;
}

TEST_F(QueryOracleTypes, LifetimesAreTheLocationListsAndFrameBasesOfReadelfAndGdb)
{
    for (size_t p = 0; p < Programs().size(); ++p) {
        const Program &program = ProgramOf(Programs()[p]);
        SCOPED_TRACE(program.name);
        ASSERT_TRUE(LoadAndRead(p));
        std::vector<SymbolRow> variables;
        // Only rows with id 1 or 2 are asked for lifetimes.
        for (const SymbolRow &row : Symbols())
            if (row.id == 1 || row.id == 2)
                variables.push_back(row);
        Batch<LifetimeTag> lifetimes(Client());
        for (const SymbolRow &row : variables)
            lifetimes.Add(Client().RequestLifetime(row.index));
        ASSERT_TRUE(lifetimes.Wait());
        std::multimap<std::string, std::vector<std::string>> expected = ExpectedLifetimes(program);
        std::map<std::string, std::vector<std::vector<std::string>>> answered; // by name
        std::vector<std::string> mismatches;
        for (size_t i = 0; i < variables.size(); ++i) {
            std::vector<std::string> entries;
            for (const LifetimeTag &entry : lifetimes[i]) {
                entries.push_back(Entry(entry.From.AddressValue, entry.From.AddressExtra, entry.To.AddressMode,
                                        entry.To.AddressValue, entry.To.AddressExtra));
                // Every entry's start must be given in address mode 1.
                if (entry.From.AddressMode != 1)
                    mismatches.push_back(variables[i].name + ": mode " + N(entry.From.AddressMode));
            }
            // Only rows whose data[1] is 5 are expected to have a list; every other row must
            // answer with no entries at all.
            if (variables[i].data[1] != 5) {
                if (!entries.empty())
                    mismatches.push_back(variables[i].name + " has no lifetime list, code 600 gives" + FirstOf(entries));
                continue;
            }
            answered[variables[i].name].push_back(entries);
            auto range = expected.equal_range(variables[i].name);
            // An answer may match any still-unused readelf list of the same name. Erasing the
            // match pairs lists one-to-one, even when identical lists repeat.
            auto found = std::find_if(range.first, range.second, [&](const auto &e) { return e.second == entries; });
            if (found == range.second)
                mismatches.push_back("code 600 of " + variables[i].name + " (" + N(variables[i].index) + "):" +
                                     FirstOf(entries) + "\n  readelf:" +
                                     (range.first == range.second ? std::string(" none") : FirstOf(range.first->second)));
            else
                expected.erase(found);
        }
        // Whatever readelf lists are left over were matched by no variable.
        for (const auto &left : expected)
            mismatches.push_back("no variable answers readelf's " + left.first + ":" + FirstOf(left.second));
        EXPECT_FALSE(answered.empty());

        // gdb's registers of the variables of each function at -O1.
        static const std::regex symbol("^Symbol (\\w+) is multi-location:$");
        // A gdb range "0xA-0xB: a variable in $reg" under a multi-location symbol is read as a
        // claim that the variable sits in that register from 0xA.
        static const std::regex inRegister("^  Range (0x[0-9a-f]+)-(0x[0-9a-f]+): a variable in (\\$\\w+)$");
        size_t registers = 0;
        for (const auto &answer : program.gdb) {
            // info scope queries written with '*' are left out.
            if (answer.first.rfind("info scope ", 0) != 0 || answer.first.find('*') != std::string::npos)
                continue;
            std::string name;
            for (const std::string &line : answer.second) {
                std::smatch m;
                if (std::regex_match(line, m, symbol)) {
                    name = m[1];
                } else if (!name.empty() && std::regex_match(line, m, inRegister)) {
                    // A range counts as held if some answer for that name has an entry beginning
                    // with gdb's own spelling of the start and ending in register kind 3 with that
                    // register and extra 0. Answers are keyed by name only, so any variable of
                    // that name can hold it.
                    const std::string start = m[1].str() + "+";
                    const std::string place = " 3 " + N(GdbRegister(m[3])) + " 0";
                    bool held = false;
                    for (const auto &entries : answered[name])
                        for (const std::string &entry : entries)
                            held = held || (entry.rfind(start, 0) == 0 && entry.size() > place.size() &&
                                            entry.compare(entry.size() - place.size(), place.size(), place) == 0);
                    ++registers;
                    if (!held)
                        mismatches.push_back(answer.first + ": " + name + " " + line);
                }
            }
        }
        // Only programs whose name contains "O1" must show at least one register range.
        if (program.name.find("O1") != std::string::npos) {
            EXPECT_GT(registers, 0u) << "gdb's registers at -O1";
        }
        EXPECT_EQ(FirstOf(mismatches), "");
    }
}

// Each VarEd statement "function : variable = value" maps the variable, within the
// function's code, to the value's address; a statement whose function the program lacks
// maps nothing.
TEST_F(QueryOracleTypes, VarEdMappingsAreTheFunctionsAndValuesOfTheStatements)
{
    struct Statement {
        const char *function, *variable, *value;
    };
    // Each sample lists only the statements whose function exists in that program, in the order
    // the answer must give them.
    const struct {
        const char *sample;
        std::vector<Statement> statements; // those that name what the program has
    } samples[] = {{"vared-valid",
                    {{"motor_task", "motor_speed", "motor_limit"},
                     {"pump_task", "pump_level", "pump_limit"},
                     {"fan_task", "motor_speed", "fan_step"},
                     {"fan_task", "pump_level", "fan_step"}}},
                   {"vared-missingfunction", {{"motor_task", "motor_speed", "motor_limit"}}}};
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.sample);
        // The sample with a single statement loads in event mode, and both samples are taken from
        // the vared data.
        ASSERT_TRUE(Load(sample.sample, sample.statements.size() == 1, "vared"));
        std::map<std::string, std::pair<unsigned, unsigned>> functions;
        Batch<FunctionTag> found(Client());
        found.Add(Client().RequestFunctions());
        ASSERT_TRUE(found.Wait());
        // Functions are keyed by name with their start address and length, for building the
        // expected entries.
        for (const FunctionTag &function : found[0])
            functions[static_cast<LPCSTR>(function.Name)] = {function.AddressValue, function.Length};
        std::map<std::string, SymbolRow> globals;
        for (const SymbolRow &row : Symbols())
            if (row.id == 5)
                globals[row.name] = row;
        // The mapping requests follow this array's order, so mappings[k] answers variables[k];
        // globals.at throws if a name is absent, which fails the test.
        const char *const variables[] = {"motor_speed", "pump_level", "motor_limit", "fan_step"};
        Batch<LifetimeTag> mappings(Client());
        for (const char *variable : variables)
            mappings.Add(Client().RequestVarEdMapping(globals.at(variable).index));
        ASSERT_TRUE(mappings.Wait());
        for (size_t k = 0; k < std::size(variables); ++k) {
            std::vector<std::string> want, got;
            for (const Statement &statement : sample.statements)
                if (std::string(statement.variable) == variables[k]) {
                    // An expected entry spans the function's code and points, in mode 1, to the
                    // value's address taken from data[2]. A variable named by no statement, such
                    // as fan_step, must map nothing.
                    const auto function = functions.at(statement.function);
                    want.push_back(Entry(function.first, function.second, 1, globals.at(statement.value).data[2], 0));
                }
            for (const LifetimeTag &entry : mappings[k]) {
                got.push_back(Entry(entry.From.AddressValue, entry.From.AddressExtra, entry.To.AddressMode,
                                    entry.To.AddressValue, entry.To.AddressExtra));
                EXPECT_EQ(entry.From.AddressMode, 1u);
            }
            EXPECT_EQ(got, want) << variables[k];
        }
    }
}

} // namespace
