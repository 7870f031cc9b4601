/*
 * Keeps one working matrix, current, and a vector of saved copies. translate, scale and rotate
 * fill operand with their factor and call multiply, so afterwards operand holds only the last
 * factor and previous the matrix before it. setOrthographic overwrites current outright, and push
 * and pop copy it to and from the vector.
 */
#include "drawing/MatrixStack.h"

#include <cmath>

MatrixStack::MatrixStack() {
    // Room for 16 saved matrices up front, so nesting to that depth does not reallocate.
    saved.reserve(16);
}

MatrixStack::~MatrixStack() = default;

void MatrixStack::setOrthographic(float left, float right, float bottom, float top) {
    const float width = right - left;
    const float height = top - bottom;
    float* m = current.m;
    // Maps left..right onto -1..1: with left 0 and right 800, m[0] is 0.0025 and m[3] is -1, so x
    // = 800 gives 2 - 1 = 1.
    m[0] = 2.0f / width;
    m[1] = 0.0f;
    m[2] = 0.0f;
    m[3] = -(right + left) / width;
    m[4] = 0.0f;
    m[5] = 2.0f / height;
    m[6] = 0.0f;
    m[7] = -(top + bottom) / height;
    m[8] = 0.0f;
    m[9] = 0.0f;
    // Depth plays no part (the depth test is off), so the z row is left as
    // it comes rather than the conventional -1.
    m[10] = 1.0f;
    m[11] = -0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void MatrixStack::multiply() {
    // current is written while the product is still being read, so the product reads from this
    // copy instead.
    previous = current;
    const float* a = previous.m;
    const float* b = operand.m;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            current.m[c * 4 + r] = sum;
        }
    }
}

void MatrixStack::translate(float x, float y, float z) {
    operand = Matrix4();
    operand.m[12] = x;
    operand.m[13] = y;
    operand.m[14] = z;
    multiply();
}

void MatrixStack::scale(float x, float y, float z) {
    operand = Matrix4();
    operand.m[0] = x;
    operand.m[5] = y;
    operand.m[10] = z;
    multiply();
}

void MatrixStack::rotate(float angle, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) {
        x = 0.0f;
        y = 0.0f;
        z = 1.0f;
    } else if (length != 1.0f) {
        // The rotation formula below needs a unit axis; (0, 0, 2) becomes (0, 0, 1).
        x /= length;
        y /= length;
        z /= length;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Read column by column this is the right-handed rotation by -angle:
    // about z it carries (1, 0) to (cos angle, -sin angle).
    float* m = operand.m;
    m[0] = c + t * x * x;
    m[1] = t * x * y - s * z;
    m[2] = t * x * z + s * y;
    m[3] = 0.0f;
    m[4] = t * x * y + s * z;
    m[5] = c + t * y * y;
    m[6] = t * y * z - s * x;
    m[7] = 0.0f;
    m[8] = t * x * z - s * y;
    m[9] = t * y * z + s * x;
    m[10] = c + t * z * z;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
    multiply();
}

void MatrixStack::push() {
    saved.push_back(current);
}

void MatrixStack::pop() {
    if (saved.empty()) {
        current = Matrix4();
        return;
    }
    current = saved.back();
    saved.pop_back();
}

void MatrixStack::clear() {
    saved.clear();
}
