#include "drawing/AtlasCursor.h"

AtlasCursor::Cell AtlasCursor::placePreloaded(int cellWidth) {
    Cell cell;
    cell.x = static_cast<int>(x);
    cell.y = static_cast<int>(y);
    x += static_cast<float>(cellWidth);
    if (static_cast<int>(x) + cellWidth >= side) {
        x = 0.0f;
        y += static_cast<float>(cellHeight);
    }
    return cell;
}

AtlasCursor::Cell AtlasCursor::placeMissing(int cellWidth, int glyphHeight) {
    if (glyphHeight + 1 > cellHeight)
        cellHeight = glyphHeight + 1;
    Cell cell;
    if (static_cast<int>(x) + cellWidth > side) {
        // No room left in the row: the next row, or a new picture.
        x = static_cast<float>(cellWidth);
        y += static_cast<float>(cellHeight);
        if (static_cast<int>(y) + cellHeight > side) {
            y = 0.0f;
            cell.newPicture = true;
        }
    } else if (static_cast<int>(y) + cellHeight > side) {
        // Room across, but a glyph taller than the row's cells would reach
        // below the picture's bottom.
        x = static_cast<float>(cellWidth);
        y = 0.0f;
        cell.newPicture = true;
    } else {
        x += static_cast<float>(cellWidth);
    }
    cell.x = static_cast<int>(x) - cellWidth;
    cell.y = static_cast<int>(y);
    return cell;
}
