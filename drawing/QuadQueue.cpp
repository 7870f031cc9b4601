#include <GL/glew.h>

#include "drawing/QuadQueue.h"

#include "drawing/DrawerShared.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The built-in vertex program with the model transform taken from each
// vertex instead of a uniform: the same product, term by term, on the same
// values, so the same positions.
const char* const vertexSource = "#version 150\n"
                                 "in vec4 tbkVertexPosition;\n"
                                 "in vec2 tbkBaseTexCoords;\n"
                                 "in vec4 tbkVertexColour;\n"
                                 "in mat4x4 modelview;\n"
                                 "uniform mat4x4 tbkProjectionMatrix;\n"
                                 "out vec2 tbkFragBaseTexCoords;\n"
                                 "flat out vec4 tbkFragVertexColour;\n"
                                 "void main()\n"
                                 "{\n"
                                 "\ttbkFragBaseTexCoords = tbkBaseTexCoords;\n"
                                 "\ttbkFragVertexColour = tbkVertexColour;\n"
                                 "\tgl_Position = modelview * tbkVertexPosition * "
                                 "tbkProjectionMatrix;\n"
                                 "}\n";

const void* byteOffset(int bytes) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(bytes));
}

void vertexAttribute(GLuint location, int components, int offsetFloats, int strideFloats) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE,
                          strideFloats * static_cast<int>(sizeof(float)),
                          byteOffset(offsetFloats * static_cast<int>(sizeof(float))));
}

} // namespace

bool QuadQueue::create() {
    const char* const attributes[] = {"tbkVertexPosition", "tbkBaseTexCoords", "tbkVertexColour",
                                      "modelview"};
    // With tbkUseVertexColour 0 the built-in program's first mix is
    // tbkColour itself, and its second, with tbkTextureExists 1, the colour
    // times the texel: what the flat-colour program gives.
    program = DrawerShared::buildOwnProgram(vertexSource, DrawerShared::flatColourFragmentSource,
                                            attributes, 4);
    if (program == 0)
        return false;
    projectionLocation = glGetUniformLocation(program, "tbkProjectionMatrix");

    glGenVertexArrays(1, &queueVertexArray);
    glBindVertexArray(queueVertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, floatsPerVertex * sizeof(float), nullptr, GL_STREAM_DRAW);
    vertexAttribute(0, 2, 0, floatsPerVertex);
    vertexAttribute(1, 2, 2, floatsPerVertex);
    vertexAttribute(2, 4, 4, floatsPerVertex);
    // The matrix takes four locations, a column each.
    for (int column = 0; column < 4; ++column)
        vertexAttribute(3 + column, 4, 8 + 4 * column, floatsPerVertex);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindVertexArray(0);
    return true;
}

void QuadQueue::add(const ImageInfo& image, const float* modelview, const float colour[4]) {
    if (count == 0)
        queuedTexture = image.texture;
    // The image's own quad in strip order, its far edges summed here in
    // single precision as the image's vertex buffer has them.
    const float uRight = image.uLeft + image.uSize;
    const float vBottom = image.vTop + image.vSize;
    const float corners[4][4] = {{0.0f, 0.0f, image.uLeft, image.vTop},
                                 {0.0f, image.height, image.uLeft, vBottom},
                                 {image.width, 0.0f, uRight, image.vTop},
                                 {image.width, image.height, uRight, vBottom}};
    const std::size_t at = vertices.size();
    vertices.resize(at + 4 * floatsPerVertex);
    float* vertex = &vertices[at];
    for (int corner = 0; corner < 4; ++corner, vertex += floatsPerVertex) {
        std::memcpy(vertex, corners[corner], 4 * sizeof(float));
        std::memcpy(vertex + 4, colour, 4 * sizeof(float));
        std::memcpy(vertex + 8, modelview, 16 * sizeof(float));
    }
    ++count;
}

std::uint32_t QuadQueue::draw(const float* projection) {
    glUseProgram(program);
    if (!projectionSent || std::memcmp(sentProjection, projection, sizeof(sentProjection)) != 0) {
        glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection);
        std::memcpy(sentProjection, projection, sizeof(sentProjection));
        projectionSent = true;
    }
    glBindVertexArray(queueVertexArray);
    if (count > indexedQuads) {
        // Each quad's strip (0 1 2 3) as the triangles (0 1 2) and (2 1 3),
        // the vertices in the order the strip gives them.
        indexedQuads = std::max(count, 2 * indexedQuads);
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<std::size_t>(indexedQuads) * 6);
        for (std::uint32_t quad = 0; quad < static_cast<std::uint32_t>(indexedQuads); ++quad) {
            const std::uint32_t v = 4 * quad;
            const std::uint32_t triangles[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
            indices.insert(indices.end(), triangles, triangles + 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    // Orphaned first, so the driver need not wait for the last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_INT, nullptr);
    vertices.clear();
    count = 0;
    queuedTexture = 0;
    return queueVertexArray;
}
