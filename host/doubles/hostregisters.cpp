/*
 * Maps the three presets to fixed register name lists and keeps one value per name. The C16x byte
 * registers are read and written through their word registers. Pc, SetPc and PointerToLinear build
 * on Read, Write and Value using the fixed ids below, which are positions in those lists.
 */
#include "hostregisters.h"

namespace QelHost {

namespace {

// Gives the prefix followed by 0 to count-1, e.g. R0 to R15.
std::vector<std::string> Numbered(const char *prefix, int count)
{
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n)
        names.push_back(prefix + std::to_string(n));
    return names;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> names;
    for (const auto &part : parts)
        names.insert(names.end(), part.begin(), part.end());
    return names;
}

const std::vector<std::string> &PresetNames(TargetPreset preset)
{
    // Built once on first use. ARM has 17 names, with R15 at id 15. The C16x list puts R0-R15 at
    // 0-15, RL0-RL7 at 16-23, RH0-RH7 at 24-31, DPP0-DPP3 at 32-35, then CP, SP, PSW, IP and CSP
    // at 36-40. TriCore has D0-D15, A0-A15, then PC at 32.
    static const std::vector<std::string> arm = Joined({Numbered("R", 16), {"CPSR"}});
    static const std::vector<std::string> c16x = Joined(
        {Numbered("R", 16), Numbered("RL", 8), Numbered("RH", 8), Numbered("DPP", 4), {"CP", "SP", "PSW", "IP", "CSP"}});
    static const std::vector<std::string> tricore = Joined({Numbered("D", 16), Numbered("A", 16), {"PC"}});
    switch (preset) {
    case TargetPreset::C16x: return c16x;
    case TargetPreset::TriCore: return tricore;
    case TargetPreset::Arm: break;
    }
    // Any preset value the switch does not list also gets the ARM names.
    return arm;
}

// Ids of the C16x registers that the program counter and the pointer forms use.
enum : LONG {
    kC16xFirstLow = 16,
    kC16xFirstHigh = 24,
    kC16xDpp0 = 32,
    kC16xIp = 39,
    kC16xCsp = 40,
};
constexpr LONG kArmPc = 15;
constexpr LONG kTriCorePc = 32;

} // namespace

HostRegisters::HostRegisters(TargetPreset preset) : m_preset(preset), m_values(PresetNames(preset).size(), 0) {}

const std::vector<std::string> &HostRegisters::Names() const
{
    return PresetNames(m_preset);
}

LONG HostRegisters::Find(const std::string &name) const
{
    const auto &names = Names();
    for (size_t id = 0; id < names.size(); ++id)
        if (names[id] == name)
            return static_cast<LONG>(id);
    return -1;
}

bool HostRegisters::Read(LONG id, ULONG *value) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_values.size())
        return false;
    if (m_preset == TargetPreset::C16x && id >= kC16xFirstLow && id < kC16xDpp0) {
        // Ids 16-23 are the low bytes and 24-31 the high bytes of R0-R7: with R2 = 0x1234, RL2 (id
        // 18) reads 0x34 and RH2 (id 26) reads 0x12.
        bool high = id >= kC16xFirstHigh;
        ULONG word = Value(id - (high ? kC16xFirstHigh : kC16xFirstLow));
        *value = (high ? word >> 8 : word) & 0xFF;
        return true;
    }
    *value = Value(id);
    return true;
}

bool HostRegisters::Write(LONG id, ULONG value)
{
    if (id < 0 || static_cast<size_t>(id) >= m_values.size())
        return false;
    if (m_preset != TargetPreset::C16x) {
        m_values[static_cast<size_t>(id)] = value;
        return true;
    }
    if (id >= kC16xFirstLow && id < kC16xDpp0) {
        bool high = id >= kC16xFirstHigh;
        ULONG &word = m_values[static_cast<size_t>(id - (high ? kC16xFirstHigh : kC16xFirstLow))];
        // Only the addressed byte of the word changes: writing 0xAB to RH2 with R2 = 0x1234 leaves
        // R2 = 0xAB34.
        word = high ? (word & 0x00FF) | ((value & 0xFF) << 8) : (word & 0xFF00) | (value & 0xFF);
        return true;
    }
    // Every other C16x register keeps only 16 bits.
    m_values[static_cast<size_t>(id)] = value & 0xFFFF;
    return true;
}

ULONG HostRegisters::Pc() const
{
    switch (m_preset) {
    // With CSP = 0x0002 and IP = 0x1234, the program counter is 0x21234.
    case TargetPreset::C16x: return (Value(kC16xCsp) << 16) | Value(kC16xIp);
    case TargetPreset::TriCore: return Value(kTriCorePc);
    case TargetPreset::Arm: break;
    }
    return Value(kArmPc) & ~ULONG(1);
}

void HostRegisters::SetPc(ULONG pc)
{
    switch (m_preset) {
    case TargetPreset::C16x:
        // Each write keeps 16 bits, so 0x21234 sets CSP to 0x0002 and IP to 0x1234.
        Write(kC16xCsp, pc >> 16);
        Write(kC16xIp, pc);
        return;
    case TargetPreset::TriCore: Write(kTriCorePc, pc); return;
    case TargetPreset::Arm: Write(kArmPc, pc); return;
    }
}

bool HostRegisters::PointerToLinear(LONG kind, ULONG high, ULONG low, ULONG *linear) const
{
    if (kind < 0 || kind > 4)
        return false;
    if (m_preset != TargetPreset::C16x) {
        *linear = (high << 16) | (low & 0xFFFF);
        return true;
    }
    switch (kind) {
    case 0: // near data: the page of one of the four data page pointers
        *linear = (Value(kC16xDpp0 + static_cast<LONG>((low & 0xFFFF) >> 14)) << 14) | (low & 0x3FFF);
        return true;
    // Here high is the page number, taken directly rather than through a DPP.
    case 1: *linear = (high << 14) + (low & 0x3FFF); return true;
    case 3: *linear = (Value(kC16xCsp) << 16) | low; return true;
    // Kinds 2 and 4 join high and low without masking low, as does kind 3 with CSP.
    default: *linear = (high << 16) | low; return true;
    }
}

} // namespace QelHost
