/*
 * Checks CElfImage against sample ARM files in both byte orders. The expected values are header,
 * section, segment and symbol values as readelf reports them. Further tests show that indexes and
 * offsets past the tables give nothing. Patched copies of a sample, made with PatchElf and
 * ElfSectionField, must be refused with a reason.
 */
#include "elfimage.h"

#include "testing/elftesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Section header field offsets.
const unsigned kShName = 0, kShOffset = 16, kShSize = 20, kShEntsize = 36;

// Each expected number is taken from the readelf listing of the same sample.
TEST(ElfImage, ReadsTheSectionTableAsReadelfShowsIt)
{
    // arm-none-eabi-readelf -S arm7-mixed.elf
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    CElfImage image;
    ASSERT_TRUE(image.Attach(file.data(), file.size())) << image.GetError();
    EXPECT_FALSE(image.IsBigEndian());
    EXPECT_EQ(image.GetElfHeader().e_type, ET_EXEC);
    EXPECT_EQ(image.GetElfHeader().e_machine, EM_ARM);
    EXPECT_EQ(image.GetSectionCount(), 18u);
    EXPECT_EQ(image.GetProgramHeaderCount(), 2u);
    EXPECT_STREQ(image.GetSectionName(2), ".text");
    ELF_SECTION_HEADER text;
    ASSERT_TRUE(image.GetSectionHeader(2, &text));
    EXPECT_EQ(text.sh_type, SHT_PROGBITS);
    EXPECT_EQ(text.sh_addr, 0x68u);
    EXPECT_EQ(text.sh_offset, 0x1068u);
    EXPECT_EQ(text.sh_size, 0x108u);
    EXPECT_EQ(text.sh_flags, SHF_ALLOC | SHF_EXECINSTR);
    EXPECT_EQ(image.FindSection(".bss"), 5);
    EXPECT_EQ(image.FindSection(".debug_info"), 9);
    EXPECT_EQ(image.FindSection(".nothing"), -1);
    DWORD size = 0;
    // The address comparison shows that section data points into the caller's buffer at sh_offset.
    EXPECT_EQ(image.GetSectionData(2, &size), file.data() + 0x1068);
    EXPECT_EQ(size, 0x108u);
    // Section 5, .bss, is NOBITS, so the size is reset to 0 as well.
    EXPECT_EQ(image.GetSectionData(5, &size), nullptr) << "NOBITS has no contents in the file";
    EXPECT_EQ(size, 0u);

    ELF_PROGRAM_HEADER data;
    ASSERT_TRUE(image.GetProgramHeader(1, &data));
    EXPECT_EQ(data.p_type, PT_LOAD);
    EXPECT_EQ(data.p_offset, 0x2000u);
    EXPECT_EQ(data.p_vaddr, 0x40000000u);
    EXPECT_EQ(data.p_paddr, 0x180u);
    EXPECT_EQ(data.p_filesz, 0x1Cu);
    EXPECT_EQ(data.p_memsz, 0x68u);
    EXPECT_EQ(data.p_flags, PF_R | PF_W);
}

TEST(ElfImage, ReadsABigEndianFileAlike)
{
    std::vector<BYTE> file = ReadElfSample("arm7-be.elf");
    CElfImage image;
    ASSERT_TRUE(image.Attach(file.data(), file.size())) << image.GetError();
    EXPECT_TRUE(image.IsBigEndian());
    EXPECT_EQ(image.GetElfHeader().e_machine, EM_ARM);
    EXPECT_EQ(image.GetElfHeader().e_shoff, 0x3174u);
    EXPECT_STREQ(image.GetSectionName(15), ".symtab");
    // 0x360 bytes of 16-byte entries give 54 symbols, indices 0 to 53.
    EXPECT_EQ(image.GetSymbolCount(15), 0x360u / 16);
    // Symbol 51 is main, ARM code at 0x68 (readelf -s).
    ELF_SYMBOL symbol;
    ASSERT_TRUE(image.GetSymbol(15, 51, &symbol));
    EXPECT_STREQ(image.GetSymbolName(15, symbol), "main");
    EXPECT_EQ(symbol.st_value, 0x68u);
    EXPECT_EQ(symbol.st_size, 168u);
    EXPECT_EQ(ElfSymbolType(symbol.st_info), STT_FUNC);
    EXPECT_EQ(ElfSymbolBinding(symbol.st_info), STB_GLOBAL);
    EXPECT_EQ(symbol.st_shndx, 2);
    // Index 54 is one past the last symbol.
    EXPECT_FALSE(image.GetSymbol(15, 54, &symbol));
}

TEST(ElfImage, IndexesAndOffsetsPastTheFileGiveNothing)
{
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    CElfImage image;
    ASSERT_TRUE(image.Attach(file.data(), file.size()));
    ELF_SECTION_HEADER section;
    // With 18 sections, the valid indices are 0 to 17.
    EXPECT_FALSE(image.GetSectionHeader(18, &section));
    EXPECT_EQ(image.GetSectionData(1000), nullptr);
    EXPECT_EQ(image.GetSectionSize(18), 0u);
    ELF_PROGRAM_HEADER segment;
    EXPECT_FALSE(image.GetProgramHeader(2, &segment));
    // 0xAE is the size of .shstrtab, so this offset lies just past the table.
    EXPECT_EQ(image.GetString(0xAE, -1), nullptr) << "at the end of .shstrtab";
    EXPECT_EQ(image.GetSymbolCount(2), 0u) << ".text is no symbol table";
}

// A copy of the sample with one change, which Attach must refuse with a reason.
void ExpectRefused(std::vector<BYTE> file, const char *why)
{
    CElfImage image;
    // The file is taken by value, so each call works on its own copy.
    EXPECT_FALSE(image.Attach(file.data(), file.size())) << why;
    EXPECT_FALSE(image.IsAttached());
    EXPECT_FALSE(image.GetError().IsEmpty()) << why;
    // Fail clears the header, so the count is 0 after a refusal.
    EXPECT_EQ(image.GetSectionCount(), 0u);
}

TEST(ElfImage, RefusesDamagedFilesWithAReason)
{
    const std::vector<BYTE> good = ReadElfSample("arm7-mixed.elf");
    // 51 bytes is too short to hold the header, so Attach refuses before reading further.
    ExpectRefused(std::vector<BYTE>(good.begin(), good.begin() + 51), "shorter than the header");
    // Cutting the file at 0x3000 leaves the section-name table at 0x30AD outside the file.
    ExpectRefused(std::vector<BYTE>(good.begin(), good.begin() + 0x3000), "cut inside the contents");
    std::vector<BYTE> file = good;
    file[EI_CLASS] = ELFCLASS64;
    ExpectRefused(file, "64-bit class");
    file = good;
    // Offset 48 is 16 + 32, the e_shnum field that Attach reads at p + 32. The patches below use
    // 44 (e_phnum), 46 (e_shentsize) and 50 (e_shstrndx) in the same way.
    PatchElf(file, 48, 0xFFFF, 2); // e_shnum
    ExpectRefused(file, "section count past the file");
    file = good;
    PatchElf(file, 44, 0xFFFF, 2); // e_phnum
    ExpectRefused(file, "segment count past the file");
    file = good;
    PatchElf(file, 46, 8, 2); // e_shentsize
    ExpectRefused(file, "section entries smaller than a section header");
    file = good;
    // 18 equals e_shnum, so the index is refused by the `>=` check.
    PatchElf(file, 50, 18, 2); // e_shstrndx
    ExpectRefused(file, "name table index past the table");
    file = good;
    // An offset this high plus any section size lies beyond the end of the file.
    PatchElf(file, ElfSectionField(file, 9, kShOffset), 0xFFFFFFF0u, 4);
    ExpectRefused(file, "debug section contents past the file");
    file = good;
    // An entry size of 0 is below ELF32_SYMBOL_SIZE, so the symbol table in section 15 is refused.
    PatchElf(file, ElfSectionField(file, 15, kShEntsize), 0, 4);
    ExpectRefused(file, "symbol entry size 0");
    file = good;
    // 0x1100 lies inside .text's bytes [0x1068, 0x1170), so the two loadable sections overlap.
    PatchElf(file, ElfSectionField(file, 3, kShOffset), 0x1100, 4); // .rodata over .text
    ExpectRefused(file, "loadable sections sharing bytes");
}

TEST(ElfImage, ANameOutsideItsTableIsNoName)
{
    std::vector<BYTE> file = ReadElfSample("arm7-mixed.elf");
    // This name offset lies far past the end of .shstrtab.
    PatchElf(file, ElfSectionField(file, 2, kShName), 0x7FFFFFFF, 4);
    CElfImage image;
    ASSERT_TRUE(image.Attach(file.data(), file.size()));
    EXPECT_EQ(image.GetSectionName(2), nullptr);
    // A name table whose last text is not terminated gives nothing for that text.
    const DWORD tableOffset = 0x30AD, tableSize = 0xAE; // readelf -S: .shstrtab
    // The search starts before the table's final zero and steps back until the previous byte is a
    // zero, which is where the last name begins.
    DWORD lastName = tableSize - 2;
    while (file[tableOffset + lastName - 1] != 0)
        --lastName;
    ASSERT_STREQ(image.GetString(lastName, -1), ".debug_frame");
    // Shrinking the table by one byte drops the last name's terminating zero. Attach is then
    // repeated on the patched bytes.
    PatchElf(file, ElfSectionField(file, 17, kShSize), tableSize - 1, 4);
    ASSERT_TRUE(image.Attach(file.data(), file.size()));
    // memchr finds no zero in the shortened range, so the name is refused.
    EXPECT_EQ(image.GetString(lastName, -1), nullptr);
}

} // namespace
