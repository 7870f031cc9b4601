#include <GL/glew.h>

#include "drawing/QuadQueue.h"

#include "drawing/DrawerShared.h"

#include <cstring>

namespace {

// The corner comes in as (0 or 1, 0 or 1) with z 0 and w 1 filled in by
// OpenGL, as the built-in program's position is: so the product below is
// the built-in program's own, term by term, on the same values (corner times
// size is exactly 0 or the size).
const char* const vertexSource = "#version 150\n"
                                 "in vec4 corner;\n"
                                 "in vec2 size;\n"
                                 "in vec4 texRect;\n"
                                 "in vec4 colour;\n"
                                 "in mat4x4 modelview;\n"
                                 "uniform mat4x4 tbkProjectionMatrix;\n"
                                 "out vec2 tbkFragBaseTexCoords;\n"
                                 "flat out vec4 tbkFragVertexColour;\n"
                                 "void main()\n"
                                 "{\n"
                                 "\tbvec2 far = bvec2(corner.x > 0.5, corner.y > 0.5);\n"
                                 "\ttbkFragBaseTexCoords = mix(texRect.xy, texRect.zw, far);\n"
                                 "\ttbkFragVertexColour = colour;\n"
                                 "\tvec4 position = vec4(corner.xy * size, corner.zw);\n"
                                 "\tgl_Position = modelview * position * tbkProjectionMatrix;\n"
                                 "}\n";

// What the built-in program gives for a textured draw in one colour: with
// tbkUseVertexColour 0 its first mix is tbkColour itself, and its second,
// with tbkTextureExists 1, the colour times the texel.
const char* const fragmentSource = "#version 150\n"
                                   "uniform sampler2D tbkBaseTexture;\n"
                                   "in vec2 tbkFragBaseTexCoords;\n"
                                   "flat in vec4 tbkFragVertexColour;\n"
                                   "out vec4 out_FragColor;\n"
                                   "void main()\n"
                                   "{\n"
                                   "\tout_FragColor = tbkFragVertexColour * "
                                   "texture(tbkBaseTexture, tbkFragBaseTexCoords);\n"
                                   "}\n";

const void* byteOffset(int bytes) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(bytes));
}

void instanceAttribute(GLuint location, int components, int offsetFloats, int strideFloats) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE,
                          strideFloats * static_cast<int>(sizeof(float)),
                          byteOffset(offsetFloats * static_cast<int>(sizeof(float))));
    glVertexAttribDivisor(location, 1);
}

} // namespace

bool QuadQueue::create() {
    if (glVertexAttribDivisor == nullptr || glDrawArraysInstanced == nullptr)
        return false;
    const char* const attributes[] = {"corner", "size", "texRect", "colour", "modelview"};
    const DrawerShared::ProgramBuild build = DrawerShared::buildProgram(
        nullptr, vertexSource, fragmentSource, std::wstring(), attributes, 5);
    if (!build.built) {
        if (build.program != 0)
            glDeleteProgram(build.program);
        return false;
    }
    program = build.program;
    projectionLocation = glGetUniformLocation(program, "tbkProjectionMatrix");

    // Corners in strip order, as every image's own quad has them.
    static const float corners[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &queueVertexArray);
    glBindVertexArray(queueVertexArray);
    GLuint cornerBuffer = 0;
    glGenBuffers(1, &cornerBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, byteOffset(0));

    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, floatsPerQuad * sizeof(float), nullptr, GL_STREAM_DRAW);
    instanceAttribute(1, 2, 0, floatsPerQuad);
    instanceAttribute(2, 4, 2, floatsPerQuad);
    instanceAttribute(3, 4, 6, floatsPerQuad);
    for (int column = 0; column < 4; ++column)
        instanceAttribute(4 + column, 4, 10 + 4 * column, floatsPerQuad);
    glBindVertexArray(0);
    return true;
}

void QuadQueue::add(const ImageInfo& image, const float* modelview, const float colour[4]) {
    if (count == 0)
        queuedTexture = image.texture;
    const std::size_t at = instances.size();
    instances.resize(at + floatsPerQuad);
    float* quad = &instances[at];
    quad[0] = image.width;
    quad[1] = image.height;
    // The far edges are summed here, in single precision, as the image's
    // own quad has them.
    quad[2] = image.uLeft;
    quad[3] = image.vTop;
    quad[4] = image.uLeft + image.uSize;
    quad[5] = image.vTop + image.vSize;
    std::memcpy(quad + 6, colour, 4 * sizeof(float));
    std::memcpy(quad + 10, modelview, 16 * sizeof(float));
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(float));
    // Orphaned first, so the driver need not wait for the last frame's draw.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    instances.clear();
    count = 0;
    queuedTexture = 0;
    return queueVertexArray;
}
