#pragma once

// Where the next glyph cell of a square atlas picture goes. Cells are laid
// out in rows from the top-left; a row is as high as the tallest cell seen so
// far, and a cell that fits neither in the row nor below starts a new picture
// of the same side.
class AtlasCursor {
public:
    struct Cell {
        int x = 0;
        int y = 0;
        bool newPicture = false;
    };

    AtlasCursor() = default;
    AtlasCursor(int side, int cellHeight) : side(side), cellHeight(cellHeight) {}

    // The cell of a preloaded glyph: every cell has the same width, and a row
    // ends once another cell would reach the right edge.
    Cell placePreloaded(int cellWidth);

    // The cell of a glyph rendered later, cellWidth wide and glyphHeight high;
    // the row grows when the glyph is taller than its cells.
    Cell placeMissing(int cellWidth, int glyphHeight);

    int getSide() const { return side; }
    int getCellHeight() const { return cellHeight; }
    float getX() const { return x; }
    float getY() const { return y; }

private:
    int side = 0;
    int cellHeight = 0;
    // Left edge of the next free cell in the row, and the row's top.
    float x = 0.0f;
    float y = 0.0f;
};
