#pragma once

#include <vector>

// Sixteen floats of a 4x4 matrix.
struct Matrix4 {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    static Matrix4 identity() { return Matrix4(); }
};

// A 4x4 matrix with a stack of saved copies, in place of the fixed-function
// matrix stack. translate, scale, rotate and multiply store column by column
// (element c * 4 + r, translation in 12..14) and multiply the new factor on
// the right, so it acts on a vertex before everything already in the matrix.
// setOrthographic writes its matrix row by row instead (translation in 3 and
// 7): the shader multiplies the position from the left by it, which applies
// the conventional orthographic matrix.
class MatrixStack {
public:
    MatrixStack();
    ~MatrixStack();

    void setOrthographic(float left, float right, float bottom, float top);
    // current = current x operand.
    void multiply();
    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    // Angle in radians about the axis (x, y, z); a zero axis means z.
    void rotate(float angle, float x, float y, float z);
    void push();
    // With nothing saved the current matrix becomes the identity.
    void pop();
    // Drops every saved matrix; the current one stays.
    void clear();
    void loadIdentity() { current = Matrix4(); }

    const float* data() const { return current.m; }

    Matrix4 current;
    Matrix4 operand;
    Matrix4 previous;

private:
    // Used as a stack: a vector keeps its storage when popped, so pushing
    // and popping in the frame allocates nothing once it has grown.
    std::vector<Matrix4> saved;
};
