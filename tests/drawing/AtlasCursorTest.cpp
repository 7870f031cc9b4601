#include "drawing/AtlasCursor.h"

#include <gtest/gtest.h>

namespace {

TEST(AtlasCursor, PreloadedRowsEndBeforeTheRightEdge) {
    // Side 1024, cells 100 wide: rows start at 0, 100, ..., 900, then the
    // next row, since 1000 + 100 reaches past the edge.
    AtlasCursor wide(1024, 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(wide.placePreloaded(100).x, i * 100);
    AtlasCursor::Cell next = wide.placePreloaded(100);
    EXPECT_EQ(next.x, 0);
    EXPECT_EQ(next.y, 100);

    // Cells 64 wide: 15 to a row; the sixteenth would end exactly at the
    // edge and is not used.
    AtlasCursor narrow(1024, 100);
    for (int i = 0; i < 15; ++i) {
        AtlasCursor::Cell cell = narrow.placePreloaded(64);
        EXPECT_EQ(cell.x, i * 64);
        EXPECT_EQ(cell.y, 0);
    }
    EXPECT_EQ(narrow.placePreloaded(64).y, 100);
}

TEST(AtlasCursor, MissingGlyphsFillRowsThenStartANewPicture) {
    AtlasCursor cursor(100, 30);
    // Three cells of 30 fit in a row of 100, the fourth goes below.
    for (int i = 0; i < 3; ++i) {
        AtlasCursor::Cell cell = cursor.placeMissing(30, 20);
        EXPECT_EQ(cell.x, i * 30);
        EXPECT_EQ(cell.y, 0);
        EXPECT_FALSE(cell.newPicture);
    }
    AtlasCursor::Cell below = cursor.placeMissing(30, 20);
    EXPECT_EQ(below.x, 0);
    EXPECT_EQ(below.y, 30);
    EXPECT_FALSE(below.newPicture);
    cursor.placeMissing(30, 20);
    cursor.placeMissing(30, 20);
    // Rows at 0, 30, 60: a row at 90 would end at 120, past the bottom.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cursor.placeMissing(30, 20).y, 60);
    AtlasCursor::Cell fresh = cursor.placeMissing(30, 20);
    EXPECT_TRUE(fresh.newPicture);
    EXPECT_EQ(fresh.x, 0);
    EXPECT_EQ(fresh.y, 0);
    EXPECT_EQ(cursor.getX(), 30.0f);
    EXPECT_EQ(cursor.getY(), 0.0f);
}

TEST(AtlasCursor, ATallerGlyphNeverReachesBelowThePicture) {
    // The row at 60 holds cells of 30 that end at 90; a glyph 45 high grows
    // the cells to 46, which would end at 106 in that row: a new picture.
    AtlasCursor cursor(100, 30);
    for (int i = 0; i < 6; ++i)
        cursor.placeMissing(30, 20);
    AtlasCursor::Cell last = cursor.placeMissing(30, 20);
    ASSERT_EQ(last.y, 60);
    AtlasCursor::Cell tall = cursor.placeMissing(30, 45);
    EXPECT_TRUE(tall.newPicture);
    EXPECT_EQ(tall.x, 0);
    EXPECT_EQ(tall.y, 0);
    EXPECT_EQ(cursor.getCellHeight(), 46);

    // Every cell placed from here on stays inside the picture.
    for (int i = 0; i < 50; ++i) {
        AtlasCursor::Cell cell = cursor.placeMissing(30, 10 + i % 40);
        EXPECT_LE(cell.x + 30, 100);
        EXPECT_LE(cell.y + cursor.getCellHeight(), 100);
    }
}

TEST(AtlasCursor, CellHeightGrowsToTheTallestGlyphPlusOne) {
    AtlasCursor cursor(1024, 0);
    cursor.placeMissing(10, 10);
    cursor.placeMissing(10, 11);
    EXPECT_EQ(cursor.getCellHeight(), 12);
    cursor.placeMissing(10, 5);
    EXPECT_EQ(cursor.getCellHeight(), 12);
}

} // namespace
