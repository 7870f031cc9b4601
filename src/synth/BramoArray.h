#pragma once

// A fixed array of N values with the arithmetic a tweener needs: copying,
// element-wise sum and scaling by one factor.
template <typename T, int N>
class BramoArray {
public:
    BramoArray() : values() {}

    BramoArray& operator=(const BramoArray& other) {
        for (int i = 0; i < N; ++i)
            values[i] = other.values[i];
        return *this;
    }
    BramoArray(const BramoArray& other) { *this = other; }

    BramoArray operator+(const BramoArray& other) const {
        BramoArray sum;
        for (int i = 0; i < N; ++i)
            sum.values[i] = values[i] + other.values[i];
        return sum;
    }
    BramoArray operator*(float factor) const {
        BramoArray scaled;
        for (int i = 0; i < N; ++i)
            scaled.values[i] = values[i] * factor;
        return scaled;
    }

    T& operator[](int i) { return values[i]; }
    const T& operator[](int i) const { return values[i]; }

    static constexpr int size = N;

    T values[N];
};
