#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The programs that draw the sprite batch in place of the built-in program
// when that is current and would draw the batch textured (tbkTextureExists
// 1, tbkUseVertexColour 1). They repeat its arithmetic on the same values,
// so the pixels are the same, but skip what its uniforms make idle.
//
// The built-in program's mix (tbkColour, vertex colour, 1) comes out as
// tbkColour + (vertex colour - tbkColour), which is the vertex colour only
// up to rounding, and its mix (colour, colour * texel, 1) as colour * texel.
// The smooth program works that out for every pixel. When every item has
// one colour at all its corners (no bands), the sums can be done once per
// vertex instead (see bake) and the flat program only multiplies.
class BatchPrograms {
public:
    // Builds both programs on the built-in vertex source (UTF-8); false when
    // the smooth one does not build (the flat one is then not used either).
    bool create(const std::string& vertexSource);
    bool usable() const { return smooth.program != 0; }
    bool flatUsable() const { return flat.program != 0; }

    // Draws the bound vertex array's indexed triangles with the smooth or
    // the flat program, sending the uniforms that changed since that
    // program's last draw. Leaves the program in use.
    void draw(bool flatColours, const float* projection, const float* modelview,
              const float colour[4], int indexCount);

    // The batch vertices (x, y, u, v, r, g, b, a) with each colour replaced
    // by colour + (vertexColour - colour), in single precision as the smooth
    // program sums. False (baked unusable) when a value is so small that
    // the renderer might flush it, or a sum of it, to zero.
    static bool bake(const std::vector<float>& vertices, const float colour[4],
                     std::vector<float>& baked);

private:
    struct Program {
        std::uint32_t program = 0;
        int projectionLocation = -1;
        int modelviewLocation = -1;
        int colourLocation = -1;
        // The uniforms it last received.
        float projection[16] = {};
        float modelview[16] = {};
        float colour[4] = {};
        bool sent = false;
    };

    static bool build(Program& program, const char* vertexSource, const char* fragmentSource);

    Program smooth;
    Program flat;
};
