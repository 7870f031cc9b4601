/*
 * Builds and drives two programs that draw textured sprite batches in place of the built-in one.
 * The smooth program repeats the built-in colour sum for each pixel, and precise keeps that sum
 * from being folded away. The flat program uses the same vertex source with its colour output
 * marked flat, and its fragment stage only multiplies the colour by the texel. bake works out the
 * sum once per vertex so that the flat program gives the same result. draw picks a program and
 * resends only the uniforms that differ from the copy that program keeps.
 */
#include <GL/glew.h>

#include "drawing/BatchPrograms.h"

#include "drawing/DrawerShared.h"

#include <cmath>
#include <cstring>

namespace {

const char* const smoothFragment =
    "#version 150\n"
    "#extension GL_ARB_gpu_shader5 : require\n"
    "uniform sampler2D tbkBaseTexture;\n"
    "uniform vec4 tbkColour;\n"
    "in vec2 tbkFragBaseTexCoords;\n"
    "in vec4 tbkFragVertexColour;\n"
    "out vec4 out_FragColor;\n"
    "void main()\n"
    "{\n"
    "\tvec4 b = texture(tbkBaseTexture, tbkFragBaseTexCoords);\n"
    // Kept from being simplified to the vertex colour.
    "\tprecise vec4 col = tbkColour + (tbkFragVertexColour - tbkColour);\n"
    "\tout_FragColor = col * b;\n"
    "}\n";

// Below this nothing the sums meet is near the subnormal range, which a
// renderer may flush to zero where the processor here would not.
constexpr float smallest = 1.0e-30f;

// True for a nonzero value whose magnitude is below smallest; zero itself is exact and passes.
bool tiny(float value) {
    return value != 0.0f && std::fabs(value) < smallest;
}

} // namespace

bool BatchPrograms::build(Program& program, const char* vertexSource, const char* fragmentSource) {
    // These names are bound to attribute locations 0, 1 and 2 in this order, matching the vertex
    // layout.
    const char* const attributes[] = {"tbkVertexPosition", "tbkBaseTexCoords", "tbkVertexColour"};
    const std::uint32_t made =
        DrawerShared::buildOwnProgram(vertexSource, fragmentSource, attributes, 3);
    if (made == 0)
        return false;
    program.program = made;
    program.projectionLocation = glGetUniformLocation(made, "tbkProjectionMatrix");
    program.modelviewLocation = glGetUniformLocation(made, "tbkModelviewMatrix");
    // This is -1 when the linked program has no active tbkColour, as with the flat fragment
    // program, which declares none; draw then sends no colour.
    program.colourLocation = glGetUniformLocation(made, "tbkColour");
    return true;
}

bool BatchPrograms::create(const std::string& vertexSource) {
    if (!build(smooth, vertexSource.c_str(), smoothFragment))
        return false;
    // The same vertex program with the colour handed on unblended: each
    // item's corners share one colour, which is then every pixel's.
    std::string flatVertex = vertexSource;
    const std::string smoothOut = "out vec4 tbkFragVertexColour;";
    // Without this exact declaration the flat program is never built and flatUsable stays false; a
    // failed flat build also leaves its program at 0.
    const std::size_t at = flatVertex.find(smoothOut);
    if (at != std::string::npos) {
        flatVertex.insert(at, "flat ");
        build(flat, flatVertex.c_str(), DrawerShared::flatColourFragmentSource);
    }
    return true;
}

void BatchPrograms::draw(bool flatColours, const float* projection, const float* modelview,
                         const float colour[4], int indexCount) {
    Program& p = flatColours ? flat : smooth;
    glUseProgram(p.program);
    // Each uniform is compared byte for byte with the last values sent, so the first draw sends
    // everything and unchanged matrices are skipped.
    if (!p.sent || std::memcmp(p.projection, projection, sizeof(p.projection)) != 0) {
        glUniformMatrix4fv(p.projectionLocation, 1, GL_FALSE, projection);
        std::memcpy(p.projection, projection, sizeof(p.projection));
    }
    if (!p.sent || std::memcmp(p.modelview, modelview, sizeof(p.modelview)) != 0) {
        glUniformMatrix4fv(p.modelviewLocation, 1, GL_FALSE, modelview);
        std::memcpy(p.modelview, modelview, sizeof(p.modelview));
    }
    if (p.colourLocation >= 0 &&
        (!p.sent || std::memcmp(p.colour, colour, sizeof(p.colour)) != 0)) {
        glUniform4fv(p.colourLocation, 1, colour);
        std::memcpy(p.colour, colour, sizeof(p.colour));
    }
    p.sent = true;
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

bool BatchPrograms::bake(const std::vector<float>& vertices, const float colour[4],
                         std::vector<float>& baked) {
    for (int c = 0; c < 4; ++c)
        if (tiny(colour[c]))
            return false;
    baked.resize(vertices.size());
    // Each vertex is eight floats: position and texture coordinates are copied and the colours
    // rebuilt. Colour 0.5 with vertex colour 0.3 gives a difference of -0.2, then 0.5 + (-0.2),
    // rounded twice.
    for (std::size_t v = 0; v + 8 <= vertices.size(); v += 8) {
        std::memcpy(&baked[v], &vertices[v], 4 * sizeof(float));
        for (int c = 0; c < 4; ++c) {
            const float vertexColour = vertices[v + 4 + c];
            if (tiny(vertexColour))
                return false;
            // Two roundings, as the smooth program has them.
            const float difference = vertexColour - colour[c];
            baked[v + 4 + c] = colour[c] + difference;
        }
    }
    return true;
}
