#pragma once

#include "drawing/Drawer.h"

#include <cstdint>
#include <vector>

// Image quads of one texture, gathered while they are drawn one by one and
// then issued as one draw of indexed triangles. Each quad keeps the model
// transform and
// the colour it was drawn with, and its program repeats the built-in
// program's arithmetic on them (the same matrix products in the same order,
// the texel times the colour), so the picture is the one that a draw per
// quad would give, bit for bit.
class QuadQueue {
public:
    // Builds the program and the vertex arrays; false (nothing usable) when
    // the program does not build.
    bool create();
    bool usable() const { return program != 0; }

    bool empty() const { return count == 0; }
    std::uint32_t texture() const { return queuedTexture; }

    // The image's own quad, as transformed by the 16 floats of modelview
    // (column by column), in the premultiplied colour.
    void add(const ImageInfo& image, const float* modelview, const float colour[4]);

    // Draws and empties the queue with the projection given (16 floats as
    // the drawer stores them). Leaves the queue's program in use and its
    // vertex array bound, which it returns; the caller binds the texture.
    std::uint32_t draw(const float* projection);

    std::uint32_t vertexArray() const { return queueVertexArray; }
    std::uint32_t programName() const { return program; }

private:
    // Per vertex: position (2), texture coordinates (2), colour (4) and
    // the model transform (16).
    static constexpr int floatsPerVertex = 24;

    std::uint32_t program = 0;
    int projectionLocation = -1;
    std::uint32_t queueVertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    std::uint32_t indexBuffer = 0;
    // Quads the index buffer holds triangles for.
    int indexedQuads = 0;
    std::vector<float> vertices;
    int count = 0;
    std::uint32_t queuedTexture = 0;
    // The projection the program last received.
    float sentProjection[16] = {};
    bool projectionSent = false;
};
