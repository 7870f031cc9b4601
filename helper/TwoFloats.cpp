/*
 * Scales a vector to unit length by dividing by its Euclidean length.
 */
#include "helper/TwoFloats.h"

#include <cmath>

TwoFloats TwoFloats::getNormalised() const {
    float length = std::sqrt(x * x + y * y);
    if (length > 0.0f)
        return TwoFloats(x / length, y / length);
    return TwoFloats(0.0f, 0.0f);
}
