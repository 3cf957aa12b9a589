/*
 * Exercises CELFSections and CELFCheck on sample ARM programs, many of them patched in memory and
 * written to a temporary file through DamagedElf. Each fixture test builds a host debug server
 * whose download recorder keeps every block and announcement it receives, and passes it as the
 * owner of readers. The readers follow the order constructor, Open, optionally SetImageFileName,
 * then ReadSections. Records turns the section records into comparable values that are matched
 * against expected tables. Other checks compare downloaded bytes, failure status and text, dump
 * and trace output, the partner server's target windows and file recognition.
 */
#include "elfsections.h"

#include <debugserver.h>
#include <hostreports.h>
#include <hostsymbolpartners.h>

#include "elfcheck.h"
#include "testing/elftesting.h"
#include "symbolcodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using QelHost::CHostDebugServer;
using QelHost::HostDownloadBlock;

// A plain copy of one SectionTag's fields, so whole record lists compare with == and print
// readably when they differ.
struct Record {
    LONG type;
    // mode, value, extra and length hold AddressMode, AddressValue, AddressExtra and Length, in
    // the order the expected tables list them.
    DWORD mode, value, extra, length;
    std::string name;
    // The defaulted comparison (C++20) compares every member in declaration order, the name
    // included.
    bool operator==(const Record &) const = default;
};

// Lets gtest print a Record in failure messages, in the same brace form as the expected tables.
std::ostream &operator<<(std::ostream &out, const Record &r)
{
    // 160 characters hold the numbers with room for the name; snprintf cuts a longer text to fit
    // the buffer.
    char text[160];
    // The casts match %ld and %lx whatever widths LONG and DWORD have on the platform.
    snprintf(text, sizeof text, "{%ld, %lu, %#lx, %#lx, %#lx, \"%s\"}", static_cast<long>(r.type),
             static_cast<unsigned long>(r.mode), static_cast<unsigned long>(r.value),
             static_cast<unsigned long>(r.extra), static_cast<unsigned long>(r.length), r.name.c_str());
    return out << text;
}

// Keeps the reader's record order, so a comparison checks the order of the cuts as well as their
// contents.
std::vector<Record> Records(const CELFSections &reader)
{
    std::vector<Record> records;
    for (const SectionTag &tag : reader.GetSectionRecords())
        records.push_back({tag.Type, tag.AddressMode, tag.AddressValue, tag.AddressExtra, tag.Length,
                           static_cast<LPCSTR>(tag.Name)});
    return records;
}

// A host whose target-pattern interface records what it receives.
class ElfSectionsTest : public ::testing::Test {
protected:
    // Runs before each test, so every test gets a fresh host and no blocks or announcements carry
    // over between tests.
    void SetUp() override
    {
        CComObject<CHostDebugServer> *server = nullptr;
        // CreateInstance gives an object with no references yet; an ASSERT here ends the test
        // before any reader is made.
        ASSERT_EQ(CComObject<CHostDebugServer>::CreateInstance(&server), S_OK);
        // The CComPtr takes the reference that keeps the host alive for the whole test; the cast
        // goes through the IQelHostHolder interface to reach one IUnknown.
        m_host = static_cast<IQelHostHolder *>(server);
        // A raw pointer into the same object, valid only while m_host holds it; it reaches the
        // recorder and the settings that the readers themselves never touch.
        m_server = server;
    }

    // A copy of the blocks received so far; later downloads in the same test do not show up in it.
    std::vector<HostDownloadBlock> Blocks() const { return m_server->Downloads()->Blocks(); }

    CComPtr<IUnknown> m_host;
    CHostDebugServer *m_server = nullptr;
};

// The pass cuts arm7-mixed.elf (readelf -S -l -s) as follows: .vectors is startup.s;
// .text holds main.c (ARM, 0x68-0x110), thumb.c (Thumb, 0x110-0x150) and, outside any
// unit, the linker's ARM veneers; .rodata is const; .data is loaded at 0x180 and runs at
// 0x40000000; .bss has no contents.
const std::vector<Record> kMixedRecords = {
    {TYSE_CODE, 1, 0x0, 0, 0x64, "src/startup.s@0"},  {TYSE_CODE, 1, 0x68, 0, 0xA8, "src/main.c@1"},
    {TYSE_CODE, 1, 0x110, 0, 0x40, "src/thumb.c@2"},  {TYSE_CODE, 1, 0x150, 0, 0x20, ".text@3"},
    {TYSE_CONST, 1, 0x170, 0, 0x10, ".rodata@4"},     {TYSE_DATA, 1, 0x40000000, 0, 0x1C, ".data@5"},
};

TEST_F(ElfSectionsTest, CutsSectionsAtUnitsAndAtArmThumbChanges)
{
    // Program id 1 and the fixture's host: the pass downloads, but only the records and the scan
    // results are checked here.
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    EXPECT_EQ(reader.GetMachine(), EM_ARM);
    EXPECT_EQ(reader.GetEncoding(), ELFDATA2LSB);
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    EXPECT_EQ(Records(reader), kMixedRecords);
    // e_entry is 0 in this sample; the triple is kept only because the machine is ARM, since a
    // zero e_entry on another machine leaves (-1, -1, -1).
    EXPECT_EQ(reader.GetEntryPoint(), CAddressValue(0, 1, 0)) << "ARM: the entry point at 0 counts";
    // These are section header indices in this sample; ELF_DEBUG and ELF_VARED_INFO have no
    // section, so they answer -1.
    EXPECT_EQ(reader.GetDebugSection(ELF_SYMTAB), 15);
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG_INFO), 9);
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG_ABBREV), 10);
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG_LINE), 8);
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG_STR), 12);
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG), -1);
    EXPECT_EQ(reader.GetDebugSection(ELF_VARED_INFO), -1);
}

TEST_F(ElfSectionsTest, ABigEndianProgramGivesTheSameRecords)
{
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-be.elf").c_str(), nullptr));
    // This build differs in its byte order only; identical records show that every multi-byte
    // field is read through EI_DATA.
    EXPECT_EQ(reader.GetEncoding(), ELFDATA2MSB);
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    EXPECT_EQ(Records(reader), kMixedRecords);
}

TEST_F(ElfSectionsTest, DownloadsEveryPieceAtItsLoadAddressWithItsBytes)
{
    // Program id 7 travels into every block's programId.
    CELFSections reader(7, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();

    std::vector<HostDownloadBlock> blocks = Blocks();
    // .vectors ends at 0x64 and .text starts at 0x68, a gap no alignment closes; the
    // Thumb piece is a kind of its own, so it neither joins its neighbours.
    struct Expected {
        DWORD start, length, kind;
    };
    // Each piece of the pass becomes one block at its load address: .data's block starts at 0x180,
    // where it is loaded, not at its run address 0x40000000.
    const Expected expected[] = {{0x0, 0x64, 0}, {0x68, 0xA8, 0}, {0x110, 0x40, 2},
                                 {0x150, 0x20, 0}, {0x170, 0x10, 2}, {0x180, 0x1C, 2}};
    ASSERT_EQ(blocks.size(), std::size(expected));
    // arm-none-eabi-objcopy -O binary arm7-mixed.elf: the image from load address 0.
    std::vector<BYTE> flat = ReadElfSample("arm7-mixed.bin");
    // 0x19C is 0x180 + 0x1C, the end of .data's load range and so of the flat image.
    ASSERT_EQ(flat.size(), 0x19Cu);
    DWORD total = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].start, expected[i].start) << i;
        ASSERT_EQ(blocks[i].bytes.size(), expected[i].length) << i;
        EXPECT_EQ(blocks[i].kind, expected[i].kind) << i;
        EXPECT_EQ(blocks[i].programId, 7u);
        // The flat image starts at load address 0, so a block's start is also its offset in that
        // image.
        EXPECT_EQ(0, memcmp(blocks[i].bytes.data(), flat.data() + blocks[i].start, blocks[i].bytes.size())) << i;
        total += expected[i].length;
    }
    // A single announcement covers the download: 6 blocks and 0x64 + 0xA8 + 0x40 + 0x20 + 0x10 +
    // 0x1C = 0x198 bytes.
    auto announcements = m_server->Downloads()->Announcements();
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].blockCount, 6u);
    EXPECT_EQ(announcements[0].byteCount, total);
}

TEST_F(ElfSectionsTest, UnitsWithoutAnAddressRangeDoNotCut)
{
    // -ffunction-sections: main.c and thumb.c carry no low and high address, so .text is
    // cut only where ARM and Thumb code change (readelf -s: $t at 0x11c, $a at 0x160).
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-sections.elf").c_str(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    // The .text cuts come from the mapping symbols alone: 0x68 + 0xB4 = 0x11C, where Thumb begins,
    // and 0x11C + 0x44 = 0x160, where ARM begins. startup.s keeps its range and so its name, while
    // the .text pieces take the section name with the running index.
    const std::vector<Record> expected = {
        {TYSE_CODE, 1, 0x0, 0, 0x64, "src/startup.s@0"}, {TYSE_CODE, 1, 0x68, 0, 0xB4, ".text@1"},
        {TYSE_CODE, 1, 0x11C, 0, 0x44, ".text@2"},        {TYSE_CODE, 1, 0x160, 0, 0x20, ".text@3"},
        {TYSE_CONST, 1, 0x180, 0, 0x10, ".rodata@4"},     {TYSE_DATA, 1, 0x40000000, 0, 0x1C, ".data@5"},
    };
    EXPECT_EQ(Records(reader), expected);
}

TEST_F(ElfSectionsTest, StepsOverTheCLibrarysDwarf5Units)
{
    // arm7-newlib.elf: crt0 and the library bring DWARF 5 units, which give no ranges;
    // the program's own DWARF 2 units cut .text (readelf --debug-dump=info).
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-newlib.elf").c_str(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    std::vector<Record> records = Records(reader);
    // Finds the first record that starts at `start` and checks its name begins with `unit` (rfind
    // at position 0 is a prefix test), its length and its type; false when no record starts there.
    auto named = [&](const char *unit, DWORD start, DWORD length) {
        for (const Record &r : records) {
            if (r.value == start)
                return r.name.rfind(unit, 0) == 0 && r.length == length && r.type == TYSE_CODE;
        }
        return false;
    };
    EXPECT_TRUE(named("src/main.c@", 0x8244, 0xA8));
    EXPECT_TRUE(named("src/thumb.c@", 0x82EC, 0x40));
    // The unit name keeps the directory the compiler recorded.
    EXPECT_TRUE(named("/tmp/tmp.E3vJkqjyqf/uselib.c@", 0x832C, 0x2C));
    // The records cover every loadable section with contents, in section order, with
    // names numbered across all of them.
    CElfImage image;
    std::vector<BYTE> file = ReadElfSample("arm7-newlib.elf");
    ASSERT_TRUE(image.Attach(file.data(), file.size()));
    // r walks the records once across all sections, so the records of one section must come before
    // those of the next.
    size_t r = 0;
    for (UINT n = 0; n < image.GetSectionCount(); ++n) {
        ELF_SECTION_HEADER section;
        image.GetSectionHeader(n, &section);
        // The same filter that decides which sections get records: allocated, with contents in the
        // file, and not empty.
        if ((section.sh_flags & SHF_ALLOC) == 0 || section.sh_type == SHT_NOBITS || section.sh_size == 0)
            continue;
        DWORD covered = 0;
        // A record belongs to the current section while it starts below the section's end; each
        // must start right where the previous one ended, so the pieces leave no gap.
        for (; r < records.size() && records[r].value < section.sh_addr + section.sh_size; ++r) {
            EXPECT_EQ(records[r].value, section.sh_addr + covered) << records[r];
            // The suffix after the last '@' is the record's index across the whole list, not
            // within its section.
            EXPECT_EQ(records[r].name.substr(records[r].name.rfind('@')), "@" + std::to_string(r));
            covered += records[r].length;
        }
        EXPECT_EQ(covered, section.sh_size) << image.GetSectionName(n);
    }
    // No record is left over past the last section.
    EXPECT_EQ(r, records.size());
    // Here e_entry is not 0, so the triple carries it with mode 1.
    EXPECT_EQ(reader.GetEntryPoint(), CAddressValue(image.GetElfHeader().e_entry, 1, 0));
}

TEST_F(ElfSectionsTest, WithAnImageFileOnlyTheImageIsDownloaded)
{
    // mkstemp replaces the X's with a unique name and creates the file.
    char name[] = "/tmp/qelimageXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The image file as the checks below read it: four bytes, 1 to 4, placed at 0x10.
    const char hex[] = ":0400100001020304E2\n:00000001FF\n";
    // The terminating NUL of the array is left out of the file.
    ASSERT_EQ(write(fd, hex, sizeof hex - 1), static_cast<ssize_t>(sizeof hex - 1));
    close(fd);

    CELFSections reader(3, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    // Set after Open and before the pass; the records are still made from the ELF file, and only
    // the download comes from the image.
    reader.SetImageFileName(name);
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    EXPECT_EQ(Records(reader), kMixedRecords) << "the records are made all the same";
    std::vector<HostDownloadBlock> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].start, 0x10u);
    EXPECT_EQ(blocks[0].bytes, (std::vector<BYTE>{1, 2, 3, 4}));

    // An image that cannot be read fails the load and says so, rather than downloading
    // nothing.
    remove(name);
    // Once the image file is gone, a second reader on the same host fails its pass with
    // QEL_LOAD_FILE_ERROR and names the path.
    CELFSections missing(3, m_host);
    ASSERT_TRUE(missing.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    missing.SetImageFileName(name);
    EXPECT_EQ(missing.ReadSections(nullptr), 0);
    EXPECT_EQ(missing.GetFailureStatus(), QEL_LOAD_FILE_ERROR);
    EXPECT_NE(std::string(missing.GetFailureText()).find(name), std::string::npos);
    // Both readers share the recorder; the single block is the first reader's, so the failing one
    // sent nothing.
    EXPECT_EQ(Blocks().size(), 1u);
}

TEST_F(ElfSectionsTest, ARefusedBlockFailsThePassWithStatus9)
{
    // The recorder takes two blocks and refuses the next, as the counts below show.
    m_server->Downloads()->RefuseAfter(2);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    // The pass returns 0 at the refusal; the recorder holds only the two accepted blocks, so
    // nothing after the refused one is sent.
    EXPECT_EQ(reader.ReadSections(nullptr), 0);
    EXPECT_EQ(reader.GetFailureStatus(), QEL_LOAD_CONTENTS_REFUSED);
    EXPECT_FALSE(reader.GetFailureText().IsEmpty());
    EXPECT_EQ(Blocks().size(), 2u) << "the download stops at the refused block";
}

TEST_F(ElfSectionsTest, WithoutAProgramIdNothingIsDownloadedAndThatIsNoFailure)
{
    // Program id 0 turns the download off, while the records are made as usual.
    CELFSections reader(0, m_host);
    ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    EXPECT_EQ(reader.ReadSections(nullptr), 1);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_TRUE(m_server->Downloads()->Announcements().empty());
    // A null owner leaves the reader without a host or a partner server; the records are still
    // complete.
    CELFSections hostless(1, nullptr);
    ASSERT_TRUE(hostless.Open(ElfSamplePath("arm7-mixed.elf").c_str(), nullptr));
    EXPECT_EQ(hostless.ReadSections(nullptr), 1);
    EXPECT_EQ(Records(hostless), kMixedRecords);
}

// Writes `file` to a temporary path and runs the pass over it.
TEST_F(ElfSectionsTest, ADamagedFileOpensButItsPassFailsWithTheReason)
{
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    file.resize(0x2800); // cut inside .debug_info
    DamagedElf damaged(file);
    CELFSections reader(1, m_host);
    // Open succeeds although the structural check fails; the failure is kept and reported by the
    // pass.
    ASSERT_TRUE(reader.Open(damaged.Name(), nullptr));
    EXPECT_EQ(reader.ReadSections(nullptr), 0);
    EXPECT_EQ(reader.GetFailureStatus(), QEL_LOAD_READER_FAILED);
    EXPECT_NE(std::string(reader.GetFailureText()).find("outside the file"), std::string::npos)
        << reader.GetFailureText();
    // The scan fails before any download begins, so the recorder stays empty.
    EXPECT_TRUE(Blocks().empty());
}

TEST_F(ElfSectionsTest, ASectionNameOutsideTheNameTableEndsTheScan)
{
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // Field 0 of section header 3 is sh_name; the name table is 0xAE bytes long, so offset 0xAE
    // points just past its end.
    PatchElf(file, ElfSectionField(file, 3, 0), 0xAE, 4);
    DamagedElf damaged(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(damaged.Name(), nullptr));
    // The scan rejects the name and the pass returns 0 before anything is placed or downloaded.
    EXPECT_EQ(reader.ReadSections(nullptr), 0);
    EXPECT_EQ(reader.GetFailureStatus(), QEL_LOAD_READER_FAILED);
    EXPECT_TRUE(Blocks().empty()) << "the download is not touched";
}

TEST_F(ElfSectionsTest, ALoadOrRunRangePastTheAddressSpaceIsRefusedAndNothingIsDownloaded)
{
    const std::vector<BYTE> good = ReadElfSample("arm7-mixed.elf");
    // A 32-bit ELF header is 52 bytes and each program header 32, so these are the file offsets of
    // segments 0 and 1.
    const size_t code = 52, data = 52 + 32; // the two program headers (readelf -l)
    // Runs one damaged file and expects the exact reason, no block and no announcement: the range
    // check comes before the download starts.
    auto refused = [&](const std::vector<BYTE> &file, const std::string &reason) {
        DamagedElf damaged(file);
        CELFSections reader(1, m_host);
        ASSERT_TRUE(reader.Open(damaged.Name(), nullptr));
        EXPECT_EQ(reader.ReadSections(nullptr), 0);
        EXPECT_EQ(reader.GetFailureStatus(), QEL_LOAD_READER_FAILED);
        EXPECT_EQ(std::string(reader.GetFailureText()), reason);
        EXPECT_TRUE(Blocks().empty()) << "no wrapped block reaches address 0";
        EXPECT_TRUE(m_server->Downloads()->Announcements().empty());
    };
    // .text moved to 0xFFFFFF00 with the code segment, which ends at the top of the
    // address space; .text runs 8 bytes past it.
    std::vector<BYTE> file = good;
    // Offset 12 of a section header is sh_addr, so .text now starts at 0xFFFFFF00.
    PatchElf(file, ElfSectionField(file, 2, 12), 0xFFFFFF00, 4);
    // p_vaddr and p_paddr (offsets 8 and 12) move the code segment to 0xFFFFFE98.
    for (size_t field : {8, 12})
        PatchElf(file, code + field, 0xFFFFFE98, 4);
    // p_filesz and p_memsz of 0x168: 0xFFFFFE98 + 0x168 = 0x100000000, so the segment just fits,
    // while .text's 264 (0x108) bytes from 0xFFFFFF00 would end at 0x100000008.
    for (size_t field : {16, 20})
        PatchElf(file, code + field, 0x168, 4);
    refused(file, "ELF section 2 (.text, 264 bytes loaded at FFFFFF00h, run at FFFFFF00h) runs past the end of "
                  "the 32-bit address space.");
    // The data segment run at 0xFFFFFFF0, 0x68 bytes.
    file = good;
    // Segment 1 now runs at 0xFFFFFFF0, so its 0x68 bytes would end at 0x100000058.
    PatchElf(file, data + 8, 0xFFFFFFF0, 4);
    refused(file, "ELF segment 1 (104 bytes at FFFFFFF0h) runs past the end of the 32-bit address space.");
    // .data, loaded at 0x180 and run at the top of the address space, grown past it.
    file = good;
    // Segment 1 runs at 0xFFFFFF98: 0xFFFFFF98 + 0x68 = 0x100000000, so the segment itself still
    // fits.
    PatchElf(file, data + 8, 0xFFFFFF98, 4);
    PatchElf(file, ElfSectionField(file, 4, 12), 0xFFFFFF98, 4);
    // .data's size grows to 0x100: 0xFFFFFF98 + 0x100 = 0x100000098 is past the end, while its
    // load range from 0x180 stays low; the reason gives both addresses.
    PatchElf(file, ElfSectionField(file, 4, 20), 0x100, 4);
    refused(file, "ELF section 4 (.data, 256 bytes loaded at 00000180h, run at FFFFFF98h) runs past the end of "
                  "the 32-bit address space.");
}

TEST_F(ElfSectionsTest, WithoutASectionHeaderTableNothingIsDownloadedAndTheDumpAndTraceSayWhy)
{
    // All three fields are zeroed, so the file keeps its segments and has no section header table
    // at all.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    PatchElf(file, 32, 0, 4); // e_shoff
    PatchElf(file, 48, 0, 2); // e_shnum
    PatchElf(file, 50, 0, 2); // e_shstrndx
    DamagedElf stripped(file);
    auto reports = std::make_shared<QelHost::HostReports>();
    // The reports object collects the trace lines the reader sends to the host.
    m_server->SetReports(reports);
    char dumpName[] = "/tmp/qeldumpXXXXXX";
    int fd = mkstemp(dumpName);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The reader lives in this block so that it is gone before the dump file is read.
        CELFSections reader(1, m_host);
        ASSERT_TRUE(reader.Open(stripped.Name(), dumpName));
        // With no sections there are no records and no blocks, yet the pass succeeds.
        EXPECT_EQ(reader.ReadSections(nullptr), 1) << "the program loads all the same";
        EXPECT_TRUE(reader.GetSectionRecords().empty());
    }
    EXPECT_TRUE(Blocks().empty());
    const std::string notice = "The ELF file has no section header table, and the download is made of its "
                               "sections: nothing is downloaded.";
    std::ifstream in(dumpName);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remove(dumpName);
    // The notice follows the "Download pattern" heading in the dump on a line of its own.
    EXPECT_NE(dump.find("\nDownload pattern\n" + notice + "\n"), std::string::npos) << dump;
    auto lines = reports->TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, 1) << "a warning";
    // The trace line is the same notice prefixed with the file name, reported once as a warning.
    EXPECT_EQ(lines[0].text, std::string(stripped.Name()) + ": " + notice);
}

TEST_F(ElfSectionsTest, UnitsOfVersion3AreReadAndOtherVersionsSteppedOver)
{
    // The version of main.c's unit (readelf: unit at 0x26 of .debug_info, file 0x21F5).
    const size_t version = 0x21F5 + 0x26 + 4;
    // The version sits after the unit's 4-byte length: .debug_info at file offset 0x21F5, main.c's
    // unit 0x26 into it.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // Version 3 is read like the sample's own units and gives the same records.
    PatchElf(file, version, 3, 2);
    {
        DamagedElf changed(file);
        CELFSections reader(1, m_host);
        ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
        ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
        EXPECT_EQ(Records(reader), kMixedRecords);
    }
    // Version 4 is stepped over: main.c's piece falls back to the section name, ".text@1".
    PatchElf(file, version, 4, 2);
    DamagedElf changed(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    std::vector<Record> records = Records(reader);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1], (Record{TYSE_CODE, 1, 0x68, 0, 0xA8, ".text@1"}));
    // The stepped-over unit's length still leads to the next unit, so thumb.c keeps its range.
    EXPECT_EQ(records[2], (Record{TYSE_CODE, 1, 0x110, 0, 0x40, "src/thumb.c@2"})) << "the next unit is still read";
}

TEST_F(ElfSectionsTest, ADamagedDebugSectionCostsOnlyItsUnitRanges)
{
    // A unit length far past the section: the walk stops, the sections stay whole.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // The first unit's length at the start of .debug_info becomes 0x7FFFFFF0; with the walk
    // stopped no unit gives a range, so even startup.s's piece is named .vectors@0.
    PatchElf(file, 0x21F5, 0x7FFFFFF0, 4);
    DamagedElf damaged(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(damaged.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    std::vector<Record> records = Records(reader);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], (Record{TYSE_CODE, 1, 0x0, 0, 0x64, ".vectors@0"}));
    EXPECT_EQ(records[1], (Record{TYSE_CODE, 1, 0x68, 0, 0xA8, ".text@1"}));
    // .text is still cut at 0x110 and 0x150 by the ARM and Thumb marks, keeping six records.
    EXPECT_EQ(records[2], (Record{TYSE_CODE, 1, 0x110, 0, 0x40, ".text@2"}));

    // main.c's unit names abbreviations past .debug_abbrev: only its range is lost.
    file = ReadElfSample("arm7-mixed.elf");
    // Six bytes into the unit, after the 4-byte length and the 2-byte version, lies the
    // abbreviation offset; 0xFFFF points past .debug_abbrev.
    PatchElf(file, 0x21F5 + 0x26 + 6, 0xFFFF, 4);
    DamagedElf abbreviations(file);
    CELFSections second(1, m_host);
    ASSERT_TRUE(second.Open(abbreviations.Name(), nullptr));
    ASSERT_EQ(second.ReadSections(nullptr), 1) << second.GetFailureText();
    records = Records(second);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[1], (Record{TYSE_CODE, 1, 0x68, 0, 0xA8, ".text@1"}));
    EXPECT_EQ(records[2], (Record{TYSE_CODE, 1, 0x110, 0, 0x40, "src/thumb.c@2"}));
}

TEST_F(ElfSectionsTest, ALoadedBssAndCodeInADataSectionAreTyped)
{
    // Offset 4 of a section header is sh_type.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // .bss made PROGBITS: it lies in the data segment, so it is loaded as bss.
    PatchElf(file, ElfSectionField(file, 5, 4), SHT_PROGBITS, 4);
    // The startup unit moved over .data's run range: .data then holds code, cut and
    // named as code by that unit (readelf: the unit's low and high address at 0x10, 0x14).
    PatchElf(file, 0x21F5 + 0x10, 0x40000000, 4);
    // Offsets 0x10 and 0x14 of the first unit hold startup.s's low and high address; moving them
    // to 0x40000000 and 0x4000001C lays that unit over .data's run range.
    PatchElf(file, 0x21F5 + 0x14, 0x4000001C, 4);
    DamagedElf changed(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    std::vector<Record> records = Records(reader);
    // Seven records: .vectors loses its unit name, .data is cut and named as code by startup.s,
    // and the former .bss gets a record of its own at 0x4000001C, 0x4C bytes, typed TYSE_BSS.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0], (Record{TYSE_CODE, 1, 0x0, 0, 0x64, ".vectors@0"}));
    EXPECT_EQ(records[5], (Record{TYSE_CODE, 1, 0x40000000, 0, 0x1C, "src/startup.s@5"}));
    EXPECT_EQ(records[6], (Record{TYSE_BSS, 1, 0x4000001C, 0, 0x4C, ".bss@6"}));
}

// A DWARF 1.1 compilation unit entry: length, tag, name, low and high address.
void AppendDwarf1Unit(std::vector<BYTE> &out, const char *name, DWORD low, DWORD high)
{
    // Built apart from `out` so that the length, known only at the end, can be written into its
    // first four bytes.
    std::vector<BYTE> entry;
    // Writes `size` bytes of `value`, least significant first, matching the little-endian sample.
    auto put = [&](DWORD value, int size) {
        for (int i = 0; i < size; ++i)
            entry.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    // Placeholder for the entry's length, filled in below.
    put(0, 4);
    put(0x11, 2);
    put(0x0038, 2);
    // The name goes in with its terminating NUL.
    entry.insert(entry.end(), name, name + strlen(name) + 1);
    put(0x0111, 2);
    put(low, 4);
    put(0x0121, 2);
    put(high, 4);
    // The length counts the whole entry, its own four bytes included: for "one.c", 4 + 2 + 2 + 6 +
    // 2 + 4 + 2 + 4 = 26.
    DWORD length = static_cast<DWORD>(entry.size());
    for (int i = 0; i < 4; ++i)
        entry[i] = static_cast<BYTE>(length >> (8 * i));
    out.insert(out.end(), entry.begin(), entry.end());
}

TEST_F(ElfSectionsTest, Dwarf1UnitsCutTheCodeAsWell)
{
    // .debug_aranges renamed ".debug" and filled with DWARF 1.1 entries: two units, a
    // filler entry between them, and a zero length at the end.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // In this sample the section name table holds 0xAE bytes from file offset 0x30AD.
    const std::string names(file.begin() + 0x30AD, file.begin() + 0x30AD + 0xAE);
    size_t aranges = names.find(".debug_aranges");
    ASSERT_NE(aranges, std::string::npos);
    // A NUL six characters in cuts ".debug_aranges" to ".debug", so the scan takes that section as
    // the DWARF 1.1 one, reported below as section 11.
    file[0x30AD + aranges + 6] = 0;
    std::vector<BYTE> debug;
    AppendDwarf1Unit(debug, "one.c", 0x68, 0x90);
    // An entry of length 4 holds only its length word and carries no unit.
    debug.insert(debug.end(), {4, 0, 0, 0});
    AppendDwarf1Unit(debug, "two.c", 0x90, 0x110);
    debug.insert(debug.end(), {0, 0, 0, 0});
    // The entries take 26 + 4 + 26 + 4 = 60 bytes; the assertion keeps them within 0x60 bytes.
    ASSERT_LE(debug.size(), 0x60u);
    // Written in place at 0x2858, so no header or offset has to change.
    std::copy(debug.begin(), debug.end(), file.begin() + 0x2858);
    DamagedElf changed(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    EXPECT_EQ(reader.GetDebugSection(ELF_DEBUG), 11);
    std::vector<Record> records = Records(reader);
    ASSERT_EQ(records.size(), 7u);
    // one.c gives 0x90 - 0x68 = 0x28 bytes and two.c 0x110 - 0x90 = 0x80; the Thumb piece from
    // 0x110 takes the section name.
    EXPECT_EQ(records[1], (Record{TYSE_CODE, 1, 0x68, 0, 0x28, "one.c@1"}));
    EXPECT_EQ(records[2], (Record{TYSE_CODE, 1, 0x90, 0, 0x80, "two.c@2"}));
    EXPECT_EQ(records[3], (Record{TYSE_CODE, 1, 0x110, 0, 0x40, ".text@3"}));
}

TEST_F(ElfSectionsTest, APcpImageLoadedApartFromItsRunAddressIsDownloadedVirtual)
{
    // .vectors renamed ".pcptext" and .debug_frame, of the same size, "[.pcptext]" at the
    // load address 0x80000000; the code segment then loads those bytes there (p_paddr)
    // with no run address of its own (p_vaddr 0), as the PCP tool chain writes it.
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    const size_t names = 0x30AD;
    const std::string table(file.begin() + names, file.begin() + names + 0xAE);
    size_t vectors = table.find(".vectors"), frame = table.find(".debug_frame");
    ASSERT_NE(vectors, std::string::npos);
    ASSERT_NE(frame, std::string::npos);
    // ".pcptext" has as many characters as ".vectors", so the name table keeps its layout.
    memcpy(file.data() + names + vectors, ".pcptext", 8);
    // Eleven bytes put "[.pcptext]" and its NUL over the start of ".debug_frame"; the rest of the
    // old name lies after the NUL and is not read as part of it.
    memcpy(file.data() + names + frame, "[.pcptext]", 11);
    PatchElf(file, ElfSectionField(file, 14, 12), 0x80000000, 4); // sh_addr of "[.pcptext]"
    PatchElf(file, 52 + 12, 0x80000000, 4);                        // p_paddr of segment 0
    // A p_memsz of 0x64 shrinks segment 0 to the PCP code, which is why .text and .rodata now lie
    // outside every segment.
    PatchElf(file, 52 + 20, 0x64, 4);                              // p_memsz: the PCP code's size
    DamagedElf changed(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    const std::vector<Record> expected = {
        {TYSE_CODE, 1, 0x0, 0, 0x64, "src/startup.s@0"},
        {TYSE_DATA, 1, 0x40000000, 0, 0x1C, ".data@1"},
    };
    EXPECT_EQ(Records(reader), expected) << ".text and .rodata lie in no segment now";
    std::vector<HostDownloadBlock> blocks = Blocks();
    // Two blocks: the PCP code at its load address 0x80000000 and .data.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].start, 0x80000000u);
    EXPECT_EQ(blocks[0].bytes.size(), 0x64u);
    // The bytes match the file at 0x1000, where segment 0's contents begin in this sample.
    EXPECT_EQ(0, memcmp(blocks[0].bytes.data(), file.data() + 0x1000, 0x64));
}

TEST_F(ElfSectionsTest, OlderThumbFunctionSymbolsWithoutMappingSymbolsCutAlike)
{
    // Tool chains before EABI: Thumb functions of type STT_ARM_TFUNC at even addresses and
    // no "$t" (readelf -s: $t are symbols 26 and 28, thumb_scale 41, thumb_checksum 52).
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // The symbol table's file offset in this sample; each 32-bit symbol takes 16 bytes, with
    // st_value at 4 and st_info at 12.
    const size_t symbols = 0x2C50;
    for (unsigned mapping : {26u, 28u})
        file[symbols + 16 * mapping + 12] = STT_SECTION;
    for (auto [index, address] : {std::pair<unsigned, DWORD>{41, 0x13C}, {52, 0x110}}) {
        PatchElf(file, symbols + 16 * index + 4, address, 4);
        // Even values with type STT_ARM_TFUNC mark Thumb code without setting bit 0.
        file[symbols + 16 * index + 12] = (STB_GLOBAL << 4) | STT_ARM_TFUNC;
    }
    DamagedElf changed(file);
    CELFSections reader(1, m_host);
    ASSERT_TRUE(reader.Open(changed.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
    EXPECT_EQ(Records(reader), kMixedRecords);
    // The Thumb function at 0x110 makes 0x110 and 0x14E Thumb code; at 0x150 the ARM veneer
    // begins.
    EXPECT_TRUE(reader.IsThumbCode(0x110));
    EXPECT_TRUE(reader.IsThumbCode(0x14E));
    EXPECT_FALSE(reader.IsThumbCode(0x150));
    // 0x68 + 0xA8 = 0x110, the first Thumb mark.
    EXPECT_EQ(reader.GetArmCodeLength(0x68, 0x1000), 0xA8u) << "ARM code ends at the Thumb function";
    EXPECT_EQ(reader.GetArmCodeLength(0x110, 0x1000), 0x40u) << "Thumb code ends at the ARM veneer";
    // The answer never exceeds the length asked for: 0x10 is below the 0x40 to the next cut.
    EXPECT_EQ(reader.GetArmCodeLength(0x110, 0x10), 0x10u);
}

TEST_F(ElfSectionsTest, TheDumpShowsEveryDownloadRange)
{
    char name[] = "/tmp/qeldumpXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        CELFSections reader(1, m_host);
        // A path passed as dumpTarget makes the reader write its dump there.
        ASSERT_TRUE(reader.Open(ElfSamplePath("arm7-mixed.elf").c_str(), name));
        ASSERT_EQ(reader.ReadSections(nullptr), 1);
    }
    std::ifstream in(name);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    remove(name);
    // Both lines are searched only after the heading, so text elsewhere in the dump cannot match.
    size_t pattern = dump.find("\nDownload pattern\n");
    ASSERT_NE(pattern, std::string::npos) << dump;
    // The Thumb piece is dumped with a Thumb code type of its own.
    EXPECT_NE(dump.find("Mode: SYAM_ABSOLUTE, Address1: 00000110, Address2: 00000000, Length: 00040, "
                        "Type: TYSE_CODE_THUMB16\n", pattern),
              std::string::npos)
        << dump;
    // .data is listed with its load address 0x180 first and its run address 0x40000000 second.
    EXPECT_NE(dump.find("Mode: SYAM_VIRTUAL, Address1: 00000180, Address2: 40000000, Length: 0001C, "
                        "Type: TYSE_DATA\n", pattern),
              std::string::npos)
        << dump;
}

TEST_F(ElfSectionsTest, ReadsTheTargetWindowsOfThePartnerDebugServer)
{
    using QelHost::CHostSymbolPartners;
    using QelHost::CHostWindowValues;
    // Objects from CreateInstance start with no references; each keep pointer holds one for the
    // whole test.
    CComObject<CHostSymbolPartners> *partners = nullptr;
    ASSERT_EQ(CComObject<CHostSymbolPartners>::CreateInstance(&partners), S_OK);
    CComPtr<IQelSymbSrv> keepPartners(partners);
    CComObject<CHostDebugServer> *foreign = nullptr;
    ASSERT_EQ(CComObject<CHostDebugServer>::CreateInstance(&foreign), S_OK);
    CComPtr<IUnknown> keepForeign(static_cast<IQelHostHolder *>(foreign));
    CComObject<CHostWindowValues> *values = nullptr;
    ASSERT_EQ(CComObject<CHostWindowValues>::CreateInstance(&values), S_OK);
    CComPtr<IQelWindowValues> keepValues(values);
    // Only the code window's values are given; the data window's are not.
    values->SetValue(u"CodeBaseAddr", 0x1000);
    values->SetValue(u"CodeEndAddr", 0x1FFF);
    foreign->SetWindowValues(values);
    partners->SetForeignDebugServer(keepForeign);
    // The reader's constructor reaches the partner servers through the host's symbol server.
    m_server->SetSymbolServer(keepPartners);

    {
        // The windows are read in the constructor, before any Open.
        CELFSections reader(1, m_host);
        EXPECT_EQ(reader.GetDebugServer(), keepForeign.p);
        EXPECT_FALSE(reader.IsStandalonePcpServer());
        EXPECT_EQ(reader.GetCodeWindow().Read, 1u);
        EXPECT_EQ(reader.GetCodeWindow().Base, 0x1000u);
        EXPECT_EQ(reader.GetCodeWindow().End, 0x1FFFu);
        EXPECT_EQ(reader.GetDataWindow().Read, 1u);
        // The data window counts as read while its addresses stay -1.
        EXPECT_EQ(reader.GetDataWindow().Base, 0xFFFFFFFFu) << "a value the host does not give stays -1";
    }
    // The same server registered as the stand-alone PCP one is taken first and flagged.
    partners->SetPcpStandaloneDebugServer(keepForeign);
    {
        CELFSections reader(1, m_host);
        EXPECT_TRUE(reader.IsStandalonePcpServer());
    }
    // Without a symbol server there is no partner: no debug server, and the window flags stay -1.
    m_server->SetSymbolServer(nullptr);
    CELFSections alone(1, m_host);
    EXPECT_EQ(alone.GetDebugServer(), nullptr);
    EXPECT_EQ(alone.GetCodeWindow().Read, 0xFFFFFFFFu);
}

TEST(ElfCheck, AcceptsExecutable32BitElfInBothByteOrders)
{
    // IsFileOfType answers 1 for an executable 32-bit ELF file in either byte order, and 0
    // otherwise, including for a path that does not exist.
    CELFCheck check;
    EXPECT_EQ(check.IsFileOfType(ElfSamplePath("arm7-mixed.elf").c_str()), 1);
    EXPECT_EQ(check.IsFileOfType(ElfSamplePath("arm7-be.elf").c_str()), 1);
    EXPECT_EQ(check.IsFileOfType(ElfSamplePath("make.sh").c_str()), 0);
    EXPECT_EQ(check.IsFileOfType("/nonexistent/file.elf"), 0);
}

TEST(ElfCheck, RefusesRelocatable64BitAndShortFilesAndTheReaderSaysWhy)
{
    const std::vector<BYTE> good = ReadElfSample("arm7-mixed.elf");
    // Each refused file must fail CELFCheck and fail Open on a hostless reader, with the same
    // reason set inside a fixed sentence.
    auto refused = [](const std::vector<BYTE> &file, const char *reason) {
        DamagedElf damaged(file);
        CELFCheck check;
        EXPECT_EQ(check.IsFileOfType(damaged.Name()), 0) << reason;
        CELFSections reader(1, nullptr);
        EXPECT_FALSE(reader.Open(damaged.Name(), nullptr));
        EXPECT_EQ(reader.GetFailureStatus(), QEL_LOAD_READER_FAILED);
        EXPECT_EQ(std::string(reader.GetFailureText()),
                  "The program file " + std::string(damaged.Name()) + " cannot be read: " + reason + ".");
    };
    std::vector<BYTE> file = good;
    // Offset 16 of the ELF header is e_type.
    PatchElf(file, 16, ET_REL, 2);
    refused(file, "it is an ELF file of type ET_REL; only executable files (ET_EXEC) are loaded");
    file = good;
    file[EI_CLASS] = ELFCLASS64;
    refused(file, "it is an ELF file of class ELFCLASS64; only 32-bit files (ELFCLASS32) are read");
    file = good;
    file[1] = 'e';
    refused(file, "it is no ELF file (it does not begin with 7Fh 'E' 'L' 'F')");
    // 23 bytes are fewer than the 52 of a 32-bit ELF header.
    file.assign(good.begin(), good.begin() + 23);
    refused(file, "it is too short for an ELF header (23 bytes)");
    file = good;
    // An EI_DATA value other than the two known ones is still recognised and read little-endian.
    file[EI_DATA] = 3;
    EXPECT_EQ(CELFCheck().IsFileOfType(DamagedElf(file).Name()), 1) << "EI_DATA 3 reads little-endian";
}

TEST(ElfCheck, TellsArmFromOtherMachines)
{
    std::vector<BYTE> file = ReadElfSample("arm7-be.elf");
    // Recognition alone, through the reader's IsFileOfType and without Open, sets the machine and
    // the encoding.
    CELFSections reader(1, nullptr);
    EXPECT_EQ(reader.IsFileOfType(DamagedElf(file).Name()), 1);
    EXPECT_EQ(reader.GetMachine(), EM_ARM);
    EXPECT_EQ(reader.GetEncoding(), ELFDATA2MSB);
    // Offset 18 is e_machine; any machine other than EM_ARM is reported as EM_TRICORE.
    PatchElf(file, 18, 8, 2); // EM_MIPS
    // The same reader recognises the second file and replaces the machine it kept from the first.
    EXPECT_EQ(reader.IsFileOfType(DamagedElf(file).Name()), 1);
    EXPECT_EQ(reader.GetMachine(), EM_TRICORE);
}

} // namespace
