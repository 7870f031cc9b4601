/*
 * Checks MatrixStack against OpenGL's fixed-function rules: each transform multiplies onto the
 * current matrix from the right, so the last one called reaches a point first. push and pop save
 * and restore the current matrix, and setOrthographic replaces it. The modelview is read in column
 * order and the orthographic matrix in row order, each by its own helper applied to (x, y, 0, 1).
 */
#include "drawing/MatrixStack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Point {
    float x;
    float y;
};

// A column-ordered matrix (the modelview) applied to (x, y, 0, 1).
Point applyColumnOrder(const float* m, float x, float y) {
    // In column order elements 12 and 13 hold the x and y translation.
    return Point{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

// The orthographic matrix is stored row by row: applied as the
// conventional matrix, row r is elements 4r..4r+3.
Point applyRowOrder(const float* m, float x, float y) {
    return Point{m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
}

// The angle is in radians: rotate is given a quarter turn here.
constexpr float halfPi = 1.57079632679f;

struct TransformCase {
    const char* name;
    void (*build)(MatrixStack&);
    Point in;
    Point out;
};

// Example: translate then scale sends (1,1) to (2,2) by the scale, then to (12,22); scale then
// translate gives (11,21), then (22,42). The expected (0,-1) fixes the turn of a positive angle, a
// zero axis must act as z, and an axis of (0,0,5) must act as (0,0,1).
const TransformCase transformCases[] = {
    {"translate then scale",
     [](MatrixStack& s) { s.translate(10, 20, 0), s.scale(2, 2, 1); },
     {1, 1},
     {12, 22}},
    {"scale then translate",
     [](MatrixStack& s) { s.scale(2, 2, 1), s.translate(10, 20, 0); },
     {1, 1},
     {22, 42}},
    {"rotate about z", [](MatrixStack& s) { s.rotate(halfPi, 0, 0, 1); }, {1, 0}, {0, -1}},
    {"zero axis means z", [](MatrixStack& s) { s.rotate(halfPi, 0, 0, 0); }, {1, 0}, {0, -1}},
    {"axis is normalised", [](MatrixStack& s) { s.rotate(halfPi, 0, 0, 5); }, {1, 0}, {0, -1}},
    {"drawer's turn: rotate by -angle",
     [](MatrixStack& s) { s.rotate(-halfPi, 0, 0, 1); },
     {1, 0},
     {0, 1}},
};

TEST(MatrixStack, TransformsCombineLikeOpenGL) {
    for (const TransformCase& c : transformCases) {
        SCOPED_TRACE(c.name);
        MatrixStack stack;
        c.build(stack);
        Point p = applyColumnOrder(stack.data(), c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f);
        EXPECT_NEAR(p.y, c.out.y, 1e-5f);
    }
}

TEST(MatrixStack, PushPopAndClear) {
    // pop restores the saved matrix, pop with nothing saved gives the identity, and clear empties
    // the saved matrices, so a pop after clear also gives the identity.
    MatrixStack stack;
    stack.translate(3, 4, 0);
    const Matrix4 before = stack.current;
    stack.push();
    stack.translate(100, 100, 0);
    stack.pop();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stack.current.m[i], before.m[i]);

    // Popping with nothing saved gives the identity.
    stack.pop();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stack.current.m[i], Matrix4().m[i]);

    // clear drops the saved matrices and keeps the current one.
    stack.translate(5, 0, 0);
    stack.push();
    stack.push();
    const Matrix4 kept = stack.current;
    stack.clear();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stack.current.m[i], kept.m[i]);
    stack.pop();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stack.current.m[i], Matrix4().m[i]);
}

TEST(MatrixStack, OrthographicPutsYDownwards) {
    MatrixStack stack;
    stack.translate(50, 50, 0); // replaced, not multiplied
    stack.setOrthographic(0, 1280, 720, 0);
    // The projection must map x 0..1280 to -1..1 and y 0..720 to +1..-1, putting drawing y=0 at
    // the top.
    Point topLeft = applyRowOrder(stack.data(), 0, 0);
    Point bottomRight = applyRowOrder(stack.data(), 1280, 720);
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    // In row order element 10 is the z scale and element 11 the z translation; signbit holds for a
    // negative value and for -0.
    EXPECT_EQ(stack.data()[10], 1.0f);
    EXPECT_TRUE(std::signbit(stack.data()[11]));
}

} // namespace
