#pragma once

#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <memory>
#include <string>
#include <vector>

class Drawer;

// A sprite whose properties animate by themselves: one image of the
// drawer, drawn centred on its position, with a scale, a colour, an alpha,
// a rotation and a rotation pivot. Each property runs at most one tween at
// a time; scale, colour, alpha and rotation also take a queue of steps that
// run one after the other, looping steps going round to the back. Speeds
// and delays count in updates: the owner calls update() once per game
// update and draw() once per draw.
//
// The tweens point at the sprite's own members, so a sprite is neither
// copied nor moved: owners hold it in place or through a shared pointer.
class FancyImage {
public:
    // The curve that maps a tween's progress x (0..1) to its factor.
    enum Easing {
        Linear = 0,      // x
        Exponential = 1, // x / (9 - 8x): slow start, fast end
        Logarithmic = 2, // x / (x + (x - 1) * -0.33333337): fast start, slow end
        Smoothstep = 3,  // (3 - 2x) x^2
        SineOut = 4,     // sin(x pi / 2)
        SineIn = 5       // 1 - cos(x pi / 2)
    };

    // The curve's factor at progress x, rounded to single precision; 0 at
    // x = 0 and 1 at x = 1 for every curve.
    static float ease(int easing, float x);

    // The running tween of one property. Below 0 the progress is a delay
    // still running; at 1 or more the tween is still.
    template <typename T>
    struct ActiveTween {
        T* property = nullptr;
        T from{};
        T to{};
        float progress = 1.0f;
        float speed = 0.01f;
        int easing = Linear;

        bool isRunning() const { return progress < 1.0f; }
    };

    // One step of a property's queue; only rotation steps use relative
    // (the target is then added to the rotation at the step's start).
    template <typename T>
    struct QueuedTween {
        T target{};
        float speed = 0.0f;
        int easing = Linear;
        float delay = 0.0f;
        bool loop = false;
        bool relative = false;
    };

    FancyImage();
    FancyImage(const std::wstring& imageName, const TwoFloats& position);
    ~FancyImage();

    FancyImage(const FancyImage&) = delete;
    FancyImage& operator=(const FancyImage&) = delete;
    FancyImage(FancyImage&&) = delete;
    FancyImage& operator=(FancyImage&&) = delete;

    // Changes the name only: a size fetched by an earlier draw stays.
    void setImageName(const std::wstring& name);

    // Advances every running tween by one update, in the order position,
    // scale, colour, alpha, rotation, origin.
    void update();
    void draw(const std::shared_ptr<Drawer>& drawer);

    // Each setter stops its property's tween, empties its queue and sets the
    // value at once.
    void setPosition(const TwoFloats& value);
    void setScale(const TwoFloats& value);
    void setColour(const Colour& value);
    void setAlpha(float value);
    void setRotation(float value);
    void setOrigin(const TwoFloats& value);

    // Starters stop the property's tween (and empty its queue) and start a
    // new tween now; the tween waits delay / speed updates, then runs for
    // 1 / speed updates.
    void moveTo(const TwoFloats& target, float speed, int easing, float delay, bool relative);
    void scaleTo(const TwoFloats& target, float speed, int easing, float delay);
    void fadeTo(float target, float speed, int easing, float delay);

    // Append a step; it starts at once when it is the only one and the
    // property is still, otherwise it waits its turn.
    void queueScale(const TwoFloats& target, float speed, int easing, float delay, bool loop);
    void queueColour(const Colour& target, float speed, int easing, float delay, bool loop);
    void queueAlpha(float target, float speed, int easing, float delay, bool loop);
    void queueRotation(float target, float speed, int easing, float delay, bool loop,
                       bool relative);

    // True when none of the six tweens runs (their progress is 1 or more).
    bool isStill() const;

    std::wstring imageName;
    TwoFloats position;
    TwoFloats scale{1.0f, 1.0f};
    Colour colour{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    // Radians; positive turns +x towards +y.
    float rotation = 0.0f;
    // The pivot, in image pixels from the image's top-left corner.
    TwoFloats origin;

    ActiveTween<TwoFloats> positionTween;
    ActiveTween<TwoFloats> scaleTween;
    ActiveTween<Colour> colourTween;
    ActiveTween<float> alphaTween;
    ActiveTween<float> rotationTween;
    ActiveTween<TwoFloats> originTween;

    std::vector<QueuedTween<TwoFloats>> scaleQueue;
    std::vector<QueuedTween<Colour>> colourQueue;
    std::vector<QueuedTween<float>> alphaQueue;
    std::vector<QueuedTween<float>> rotationQueue;

    // The image's size is asked of the drawer once, at the first draw that
    // finds the image.
    bool sizeDirty = true;
    TwoFloats imageSize;
};
