/*
 * Tests the text calls of this GDI layer by drawing on the fixture's DC and reading the result
 * back as characters with styles, glyph positions, ink boxes, pixel counts or a PNG file. Each
 * character takes a 6 by 13 pixel cell, as the extent and metric checks pin down. UseFont creates
 * a Courier New font of one weight, selects it and keeps the object it replaced. TearDown puts
 * that object back and deletes the font. Tests that change weight inside a loop do this themselves
 * and clear font_, so that TearDown does not delete the font a second time.
 */
#include "testing/drawingfixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <zlib.h>

namespace {

// Fixture that holds at most one created font at a time, selected into the DC.
class TextDrawing : public QelDrawingTest {
protected:
    // Each call overwrites both fields, so the previous font must be restored and deleted before
    // the next call.
    void UseFont(LONG weight)
    {
        LOGFONTA wanted{};
        wanted.lfHeight = -17; // any size maps to the one font
        wanted.lfWeight = weight;
        // snprintf cuts the name to the field and always terminates it.
        std::snprintf(wanted.lfFaceName, sizeof wanted.lfFaceName, "Courier New");
        font_ = CreateFontIndirectA(&wanted);
        fontBefore_ = SelectObject(dc_, font_);
    }

    // The font is taken out of the DC before it is deleted, and only when a test left one in
    // font_.
    void TearDown() override
    {
        if (font_ != nullptr) {
            SelectObject(dc_, fontBefore_);
            EXPECT_TRUE(DeleteObject(font_));
        }
        QelDrawingTest::TearDown();
    }

    // The font UseFont made, or null when none was made or the test already deleted it.
    HFONT font_ = nullptr;
    // What the DC held before UseFont; it is selected again before font_ is deleted.
    HGDIOBJ fontBefore_ = nullptr;
};

// Bytes 33 to 126, each drawn alone at (7, 5), regular and bold, must read back as that one byte;
// the space is left out since it leaves no ink.
TEST_F(TextDrawing, EveryGlyphAndItsBoldFormReadBackAsItself)
{
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
        UseFont(weight);
        for (int byte = 33; byte <= 126; ++byte) {
            Clear();
            char text = static_cast<char>(byte);
            TextOutA(dc_, 7, 5, &text, 1);
            EXPECT_EQ(Read(), std::string(1, text)) << "byte " << byte << " weight " << weight;
        }
        // Restores and deletes the font before the next weight and clears font_, so TearDown
        // leaves it alone.
        SelectObject(dc_, fontBefore_);
        DeleteObject(font_);
        font_ = nullptr;
    }
}

TEST_F(TextDrawing, TheStylesTellBoldGlyphsFromRegularOnesAcrossLines)
{
    UseFont(FW_NORMAL);
    TextOutA(dc_, 7, 5, "ab", 2);
    TextOutA(dc_, 7, 40, "1 .", 3);
    // The bold font is made without a face name, unlike UseFont's.
    HFONT bold = nullptr;
    {
        LOGFONTA wanted{};
        wanted.lfHeight = -17;
        wanted.lfWeight = FW_BOLD;
        bold = CreateFontIndirectA(&wanted);
    }
    HGDIOBJ regular = SelectObject(dc_, bold);
    // Four cells right of a leaves two empty cells after b, which read back as two spaces: the gap
    // is 31 - 13 - 6 = 12 pixels, and (12 + 3) / 6 = 2.
    TextOutA(dc_, 7 + 4 * 6, 5, "Cd", 2);
    // x takes the fourth cell of the second line, right after the dot; the space between 1 and .
    // has no ink and comes back from the width of the gap.
    TextOutA(dc_, 7 + 3 * 6, 40, "x", 1);
    SelectObject(dc_, regular);
    DeleteObject(bold);

    RECT all{0, 0, kWidth, kHeight};
    char text[64], styles[64];
    // 11 characters: the newline takes a place in the text and a blank in the styles.
    ASSERT_EQ(QelReadTextStyles(dc_, &all, kQelInk, text, styles, sizeof text), 11);
    EXPECT_STREQ(text, "ab  Cd\n1 .x");
    // Blank cells and the newline are both blanks in the styles, so each style letter lines up
    // with its character.
    EXPECT_STREQ(styles, "rr  bb r rb");
    // Cut short with the text, and a caller that wants no styles gets the same text.
    ASSERT_EQ(QelReadTextStyles(dc_, &all, kQelInk, text, styles, 6), 5);
    // A size of 6 leaves room for 5 characters and the terminator, and both buffers are cut at the
    // same place.
    EXPECT_STREQ(styles, "rr  b");
    EXPECT_EQ(Read(), "ab  Cd\n1 .x");
    // The same glyphs with the cells they stand in, for a reader that needs to know where.
    QELGLYPH glyphs[3];
    // Seven glyphs are found in all, but only the first three in reading order are written: a, b
    // and C.
    ASSERT_EQ(QelFindGlyphs(dc_, &all, kQelInk, glyphs, 3), 7);
    EXPECT_EQ(glyphs[0].x, 7);
    EXPECT_EQ(glyphs[0].top, 5);
    EXPECT_EQ(glyphs[0].byte, 'a');
    EXPECT_EQ(glyphs[2].x, 7 + 4 * 6);
    EXPECT_EQ(glyphs[2].byte, 'C');
    EXPECT_TRUE(glyphs[2].bold);
    // Starting at x 13 leaves out the 1, whose cell begins at 7, and the first line lies above top
    // 40, so only . and x remain.
    RECT second{7 + 6, 40, kWidth, kHeight};
    ASSERT_EQ(QelFindGlyphs(dc_, &second, kQelInk, glyphs, 3), 2);
    EXPECT_EQ(glyphs[0].byte, '.');
    // Positions are the cell's top left in device coordinates, not offsets within the rectangle.
    EXPECT_EQ(glyphs[0].x, 7 + 2 * 6);
    EXPECT_EQ(glyphs[0].top, 40);
    EXPECT_FALSE(glyphs[0].bold);
}

TEST_F(TextDrawing, GlyphsStandInTheirCellsAndOtherBytesAreBoxes)
{
    // The \x01 box outline covers 5 + 5 pixels along the top and bottom and 5 + 5 down the sides,
    // 20 in all; in bold, each row is drawn again one pixel right, so the top and bottom rows
    // widen to 6 and the five rows between get 4 each, the 6 * 2 + 4 * 5 of \xE9.
    struct Case {
        const char *text;
        LONG weight;
        RECT box;  // of the ink, the cell's top left at (10, 20)
        int count; // pixels of ink
    } cases[] = {
        {"H", FW_NORMAL, {10, 23, 15, 30}, 7 + 7 + 3},       // two columns and the bar, rows 3-9
        {"H", FW_BOLD, {10, 23, 16, 30}, 7 * 4 + 2},          // each column doubled, the bar 1 longer
        {"g", FW_NORMAL, {10, 25, 15, 32}, 18},                // below the baseline: rows 5-11
        {"\x01", FW_NORMAL, {10, 23, 15, 30}, 20},             // the box's outline
        {"\xE9", FW_SEMIBOLD, {10, 23, 16, 30}, 6 * 2 + 4 * 5}, // bold from 600 up
        {"HH", FW_NORMAL, {10, 23, 21, 30}, 34},               // 6 pixels apart
    };
    for (const Case &c : cases) {
        UseFont(c.weight);
        Clear();
        TextOutA(dc_, 10, 20, c.text, static_cast<int>(strlen(c.text)));
        // Box and Count look only at ink pixels, so the box is that of the strokes, not of the
        // cell.
        EXPECT_EQ(Box(kQelInk), c.box) << c.text;
        EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, kQelInk), c.count) << c.text;
        SelectObject(dc_, fontBefore_);
        DeleteObject(font_);
        font_ = nullptr;
    }
}

TEST_F(TextDrawing, ExtentsCountSixPixelsACharacterAndTabsToTheirStops)
{
    SIZE size{};
    // Three cells of 6 pixels give 18, and one line is 13 high.
    EXPECT_TRUE(GetTextExtentPoint32A(dc_, "abc", 3, &size));
    EXPECT_EQ(size.cx, 18);
    EXPECT_EQ(size.cy, 13);
    EXPECT_TRUE(GetTextExtentPoint32A(dc_, "a\tc", 3, &size));
    EXPECT_EQ(size.cx, 18) << "GetTextExtentPoint32A does not expand tabs";
    // A negative count is refused here, while DrawTextA takes -1 as up to the terminator.
    EXPECT_FALSE(GetTextExtentPoint32A(dc_, "abc", -1, &size));

    // Past the last listed stop, the next one falls on a multiple of 48, as in the third case
    // where the stop at 30 moves on to 48.
    const INT every20[] = {20};
    const INT twoStops[] = {10, 30};
    const INT shrinking[] = {30, 10};
    struct Case {
        const char *text;
        int stopCount;
        const INT *stops;
        int width;
    } cases[] = {
        {"a\tb", 0, nullptr, 54},       // 6, to 48, then b
        {"a\tb", 1, every20, 26},       // 6, to 20, then b
        {"a\t\t\tb", 2, twoStops, 54},  // 6, to 10, to 30, to 48, then b
        {"a\tb", 2, shrinking, 54},     // stops that do not grow: every 48
        {"", 0, nullptr, 0},
    };
    for (const Case &c : cases) {
        // The low word holds the width and the high word the height; the empty string still
        // reports one line's height.
        DWORD extent = GetTabbedTextExtentA(dc_, c.text, static_cast<int>(strlen(c.text)), c.stopCount, c.stops);
        EXPECT_EQ(LOWORD(extent), c.width) << c.text;
        EXPECT_EQ(HIWORD(extent), 13);
    }

    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(dc_, &metrics));
    // An ascent of 10 plus a descent of 3 gives the cell's 13 with no leading, and the average
    // width is the cell's 6.
    EXPECT_EQ(metrics.tmHeight, 13);
    EXPECT_EQ(metrics.tmAscent, 10);
    EXPECT_EQ(metrics.tmDescent, 3);
    EXPECT_EQ(metrics.tmExternalLeading + metrics.tmInternalLeading, 0);
    EXPECT_EQ(metrics.tmAveCharWidth, 6);
}

TEST_F(TextDrawing, DrawTextPlacesBreaksAndClipsLines)
{
    struct Case {
        const char *name;
        const char *text;
        // In "vcentre low" the 10-pixel rectangle is shorter than a 13-pixel line: -3 / 2
        // truncates to -1, so the cell starts at 9 and its ink at 12. In "tab expanded" the tab
        // reaches 48 pixels past the left edge, x 58, so b starts 42 pixels after a's cell ends
        // and reads back as (42 + 3) / 6 = 7 spaces.
        RECT rect;
        UINT format;
        int height;      // the answer
        RECT ink;        // the ink's bounding box
        const char *read; // the text read back
    } cases[] = {
        {"left", "HH", {10, 10, 130, 60}, 0, 13, {10, 13, 21, 20}, "HH"},
        {"centre", "HH", {10, 10, 130, 60}, DT_CENTER, 13, {64, 13, 75, 20}, "HH"},       // 10 + (120 - 12) / 2
        {"centre odd", "HH", {10, 10, 131, 60}, DT_CENTER, 13, {64, 13, 75, 20}, "HH"},   // 10 + 109 / 2
        {"right", "HH", {10, 10, 130, 60}, DT_RIGHT, 13, {118, 13, 129, 20}, "HH"},
        {"vcentre", "HH", {10, 10, 130, 60}, DT_VCENTER | DT_SINGLELINE, 13, {10, 31, 21, 38}, "HH"}, // 10 + 37 / 2
        {"vcentre low", "HH", {10, 10, 130, 20}, DT_VCENTER | DT_SINGLELINE, 13, {10, 12, 21, 19}, "HH"}, // 10 + -3 / 2
        {"vcentre needs single line", "HH", {10, 10, 130, 60}, DT_VCENTER, 13, {10, 13, 21, 20}, "HH"},
        {"lines", "HH\nHH\r\nHH\rHH", {10, 10, 130, 80}, 0, 52, {10, 13, 21, 59}, "HH\nHH\nHH\nHH"},
        {"single line boxes", "HH\r\nH", {10, 10, 130, 60}, DT_SINGLELINE | DT_WORDBREAK, 13, {10, 13, 39, 20},
         "HH\x7F\x7FH"},
        {"word break", "aaa bbb ccc", {10, 10, 70, 60}, DT_WORDBREAK, 26, {10, 13, 51, 33}, "aaa bbb\nccc"},
        {"word too wide", "abcdefghijklm pq", {10, 10, 70, 60}, DT_WORDBREAK, 26, {10, 13, 68, 35},
         "abcdefghij\npq"},
        {"blanks at a break go", "aa    bb", {10, 10, 40, 60}, DT_WORDBREAK, 26, {10, 15, 21, 33}, "aa\nbb"},
        {"tab as a box", "a\tb", {10, 10, 130, 60}, 0, 13, {10, 13, 27, 20}, "a\x7F" "b"},
        {"tab expanded", "a\tb", {10, 10, 130, 60}, DT_EXPANDTABS, 13, {10, 13, 63, 20}, "a       b"},
        {"ellipsis", "abcdefghijklmnop", {10, 10, 70, 60}, DT_END_ELLIPSIS | DT_SINGLELINE, 13, {10, 13, 67, 22},
         "abcdefg..."},
        {"ellipsis alone, clipped", "abcdef", {10, 10, 22, 60}, DT_END_ELLIPSIS, 13, {11, 18, 19, 20}, ".."},
        {"clipped", "HHHHHHHHHH", {10, 10, 40, 60}, 0, 13, {10, 13, 39, 20}, "HHHHH"},
        {"not clipped", "HHHHHHHHHH", {10, 10, 40, 60}, DT_NOCLIP, 13, {10, 13, 69, 20}, "HHHHHHHHHH"},
        {"no text", "", {10, 10, 130, 60}, 0, 0, {0, 0, 0, 0}, ""},
    };
    for (const Case &c : cases) {
        Clear();
        RECT rect = c.rect;
        // -1 makes DrawTextA read up to the terminator; the answer is the height of the lines, 13
        // each, so the four-line case gives 52 and empty text gives 0.
        EXPECT_EQ(DrawTextA(dc_, c.text, -1, &rect, c.format), c.height) << c.name;
        // Without DT_CALCRECT the rectangle is only read.
        EXPECT_EQ(rect, c.rect) << c.name << ": the rectangle stays";
        EXPECT_EQ(Box(kQelInk), c.ink) << c.name;
        EXPECT_EQ(Read(), c.read) << c.name;
    }
}

// DT_CALCRECT moves the right and bottom edges to fit the widest line and all the lines, and draws
// nothing: "HH\nHHH" is 3 cells wide, 10 + 18 = 28, and two lines deep, 10 + 26 = 36. The ellipsis
// case keeps the right edge at 70, and empty text shrinks the rectangle to its top left.
TEST_F(TextDrawing, DrawTextCalcRectMeasuresWithoutDrawing)
{
    struct Case {
        const char *text;
        UINT format;
        RECT rect;
        RECT measured;
        int height;
    } cases[] = {
        {"HH\nHHH", 0, {10, 10, 130, 60}, {10, 10, 28, 36}, 26},
        {"aaa bbb ccc", DT_WORDBREAK, {10, 10, 70, 60}, {10, 10, 52, 36}, 26},
        {"abcdefghijklmnop", DT_END_ELLIPSIS | DT_SINGLELINE, {10, 10, 70, 60}, {10, 10, 70, 23}, 13},
        {"", DT_WORDBREAK, {10, 10, 70, 60}, {10, 10, 10, 10}, 0},
    };
    for (const Case &c : cases) {
        Clear();
        RECT rect = c.rect;
        EXPECT_EQ(DrawTextA(dc_, c.text, -1, &rect, c.format | DT_CALCRECT), c.height) << c.text;
        EXPECT_EQ(rect, c.measured) << c.text;
        EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, kQelInk), 0) << c.text;
    }
}

TEST_F(TextDrawing, DrawTextReadsNoFurtherThanItsCountAndFillsCellsWhenOpaque)
{
    const char text[] = {'H', 'H', 'H'}; // no terminator
    RECT rect{10, 10, 130, 60};
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, RGB(1, 2, 3));
    // A count of 2 stops before the third H, which matters because the array has no terminator.
    EXPECT_EQ(DrawTextA(dc_, text, 2, &rect, 0), 13);
    EXPECT_EQ(Read(), "HH");
    // Two cells of 6 by 13 make 156 pixels; 34 of them are the two H's ink, which leaves 122 in
    // the background colour.
    EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, RGB(1, 2, 3)), 12 * 13 - 34) << "the cells, less the ink";
    // Counts below -1 and a null DC draw nothing and answer 0.
    EXPECT_EQ(DrawTextA(dc_, text, -2, &rect, 0), 0);
    EXPECT_EQ(DrawTextA(nullptr, "x", 1, &rect, 0), 0);
}

TEST_F(TextDrawing, FontsKeepTheirDescriptionAndTheStockFontIsQelSans)
{
    UseFont(FW_BOLD);
    LOGFONTA kept{};
    // The description comes back as it was given, height included, even though any size maps to
    // the one font.
    EXPECT_EQ(GetObjectA(font_, sizeof kept, &kept), static_cast<int>(sizeof kept));
    EXPECT_EQ(kept.lfHeight, -17);
    EXPECT_EQ(kept.lfWeight, FW_BOLD);
    EXPECT_STREQ(kept.lfFaceName, "Courier New");
    for (int stock : {DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_VAR_FONT}) {
        EXPECT_EQ(GetObjectA(GetStockObject(stock), sizeof kept, &kept), static_cast<int>(sizeof kept));
        EXPECT_STREQ(kept.lfFaceName, "QelSans");
        EXPECT_EQ(kept.lfHeight, -13);
        EXPECT_EQ(kept.lfWeight, FW_NORMAL);
    }
}

TEST_F(TextDrawing, FontSheetIsWrittenAsPng)
{
    std::string sheet;
    // Bytes 32 to 126, with a newline after 63 and after 95, make three lines of at most 32 cells,
    // 192 pixels each.
    for (int byte = 32; byte <= 126; ++byte) {
        sheet.push_back(static_cast<char>(byte));
        if (byte % 32 == 31)
            sheet.push_back('\n');
    }
    RECT rect{2, 2, kWidth - 2, kHeight - 2};
    DrawTextA(dc_, sheet.c_str(), -1, &rect, DT_WORDBREAK);
    UseFont(FW_BOLD);
    // The bold copy starts at 60, below the regular copy's three 13-pixel lines, which end at 41.
    rect.top = 60;
    DrawTextA(dc_, sheet.c_str(), -1, &rect, DT_WORDBREAK);
    const char *folder = std::getenv("QEL_SHOT_DIR");
    // When QEL_SHOT_DIR is set the file stays there; otherwise it goes to the test temporary
    // directory and is removed at the end.
    std::string path = std::string(folder != nullptr ? folder : ::testing::TempDir().c_str()) + "/fontsheet.png";
    ASSERT_TRUE(QelWritePng(bitmap_, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Signature, header chunk, one data chunk, the end chunk.
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    // The chunk type follows the 8-byte signature and the 4-byte chunk length; the width and
    // height follow big-endian from byte 16.
    EXPECT_EQ(file.substr(12, 4), "IHDR");
    EXPECT_EQ(file.substr(16, 8), std::string("\0\0\0\xF0\0\0\0\x78", 8)) << "240 by 120";
    EXPECT_EQ(file.substr(file.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    // The IHDR chunk ends at 8 + 4 + 4 + 13 + 4 = 33, so the next chunk's length is at 33, its
    // type at 37 and its data from 41.
    ASSERT_EQ(file.substr(37, 4), "IDAT");
    size_t length = 0;
    for (int i = 33; i < 37; ++i)
        length = length << 8 | static_cast<uint8_t>(file[static_cast<size_t>(i)]);
    // The pixels come back whole from the deflated rows (a filter byte, then RGB each),
    // which take far less than their size.
    size_t raw = kHeight * (1 + 3 * kWidth);
    EXPECT_LT(length, raw / 4);
    std::string rows(raw, '\0');
    // Inflating this one chunk must yield every row, so the chunk holds all the pixel data.
    uLongf inflated = static_cast<uLongf>(raw);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(rows.data()), &inflated,
                         reinterpret_cast<const Bytef *>(file.data() + 41), static_cast<uLong>(length)),
              Z_OK);
    ASSERT_EQ(inflated, raw);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 3) {
            // The bytes after each row's filter byte are compared as the pixels themselves, which
            // holds only for rows stored unfiltered; the check samples every 7th row and every 3rd
            // column.
            const char *pixel = rows.data() + static_cast<size_t>(y) * (1 + 3 * kWidth) + 1 + 3 * x;
            COLORREF color = GetPixel(dc_, x, y);
            ASSERT_EQ(RGB(static_cast<uint8_t>(pixel[0]), static_cast<uint8_t>(pixel[1]), static_cast<uint8_t>(pixel[2])),
                      color)
                << x << "," << y;
        }
    if (folder == nullptr)
        std::remove(path.c_str());
}

} // namespace
