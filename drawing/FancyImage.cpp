/*
 * Animates a sprite's position, scale, colour, alpha, rotation and pivot by stepping tweens that
 * each write through a pointer to one of the sprite's own members, and draws the sprite centred on
 * its position. Each tween holds a start value, a target and a progress that grows by its speed on
 * every update. The progress starts below zero while a delay runs, and the tween is finished once
 * it reaches 1. Scale, colour, alpha and rotation also keep a queue: update() starts the queue's
 * next step when the running step ends. The setters and the starters stop the running tween and
 * empty the queue.
 */
#include "drawing/FancyImage.h"

#include "drawing/Drawer.h"

#include <cmath>

namespace {

// Sets from and to to the value the property holds now; the progress keeps its default of 1, so a
// newly bound tween stands still.
template <typename T>
void bind(FancyImage::ActiveTween<T>& tween, T* property) {
    tween.property = property;
    tween.from = *property;
    tween.to = *property;
}

// from is read from the property at this moment, so an interrupted tween carries on from wherever
// it stood. With a delay of 0.5 and a speed of 0.25 the progress begins at -0.5.
template <typename T>
void start(FancyImage::ActiveTween<T>& tween, const T& target, float speed, int easing,
           float delay) {
    tween.from = *tween.property;
    tween.to = target;
    tween.speed = speed;
    tween.easing = easing;
    tween.progress = -delay;
}

// One update of a running tween; true when this step brought it to its end.
template <typename T>
bool step(FancyImage::ActiveTween<T>& tween) {
    // Starting from -0.5 with a speed of 0.25, the progress goes -0.25, 0, 0.25, 0.5, 0.75 and
    // then 1, so the tween ends on the sixth update.
    tween.progress += tween.speed;
    // The clamp makes the last step land exactly on to.
    if (tween.progress > 1.0f)
        tween.progress = 1.0f;
    // While the delay still runs (progress below 0), the property is left untouched.
    if (tween.progress >= 0.0f) {
        float f = FancyImage::ease(tween.easing, tween.progress);
        *tween.property = tween.from + (tween.to - tween.from) * f;
    }
    return tween.progress >= 1.0f;
}

template <typename T>
T stepTarget(const FancyImage::QueuedTween<T>& next, const T&) {
    return next.target;
}

// A relative rotation step turns by its target from wherever the rotation
// stands when the step begins.
float stepTarget(const FancyImage::QueuedTween<float>& next, const float& current) {
    // With the rotation at 0.5, a relative step whose target is 1.5 turns towards 2.0.
    return next.relative ? next.target + current : next.target;
}

template <typename T>
void startStep(FancyImage::ActiveTween<T>& tween, const FancyImage::QueuedTween<T>& next) {
    start(tween, stepTarget(next, *tween.property), next.speed, next.easing, next.delay);
}

// Steps the property's tween; when it ends, the front step (the one that
// was running, or one that waited behind a tween started directly) leaves
// the queue, going round to the back if it loops, and the next one starts.
template <typename T>
void updateQueued(FancyImage::ActiveTween<T>& tween,
                  std::vector<FancyImage::QueuedTween<T>>& queue) {
    // When the queue is empty, a tween that was started directly just ends here.
    if (!tween.isRunning() || !step(tween) || queue.empty())
        return;
    FancyImage::QueuedTween<T> finished = queue.front();
    queue.erase(queue.begin());
    // Each round of a looping relative rotation step turns by its target again. A looping step
    // with an absolute target restarts from the value it already reached, so it does not move the
    // property.
    if (finished.loop)
        queue.push_back(finished);
    if (!queue.empty())
        startStep(tween, queue.front());
}

template <typename T>
void enqueue(FancyImage::ActiveTween<T>& tween, std::vector<FancyImage::QueuedTween<T>>& queue,
             const FancyImage::QueuedTween<T>& next) {
    queue.push_back(next);
    // A step waits when others are queued ahead of it or when a tween is still running.
    if (queue.size() == 1 && !tween.isRunning())
        startStep(tween, queue.front());
}

template <typename T>
void set(FancyImage::ActiveTween<T>& tween, T& property, const T& value) {
    // Only the progress is reset; from and to keep their old values, and they are not read until a
    // new start.
    tween.progress = 1.0f;
    property = value;
}

} // namespace

float FancyImage::ease(int easing, float x) {
    // Single-precision pi, and the single-precision third widened: the
    // curves are fixed to these constants.
    const double piFloat = 3.1415927410125732;
    const double logConstant = -0.3333333730697632;
    const double t = x;
    switch (easing) {
    case Exponential:
        // Computes t / (9 - 8t); for example, t = 0.5 gives 0.5 / 5 = 0.1.
        return static_cast<float>(t / (t + (t - 1.0) * -9.0));
    case Logarithmic:
        // Computes about 3t / (2t + 1); for example, t = 0.5 gives 1.5 / 2 = 0.75.
        return static_cast<float>(t / (t + (t - 1.0) * logConstant));
    case Smoothstep:
        return static_cast<float>((3.0 - 2.0 * t) * t * t);
    case SineOut: {
        // The angle is rounded to float before sin is taken, and before cos in SineIn as well.
        float angle = static_cast<float>(t * piFloat * 0.5);
        return static_cast<float>(std::sin(static_cast<double>(angle)));
    }
    case SineIn: {
        float angle = static_cast<float>(t * piFloat * 0.5);
        return static_cast<float>(1.0 - std::cos(static_cast<double>(angle)));
    }
    case Linear:
    default:
        return x;
    }
}

// Delegates to the named constructor, so the default sprite also gets its tweens bound.
FancyImage::FancyImage() : FancyImage(std::wstring(), TwoFloats()) {}

FancyImage::FancyImage(const std::wstring& name, const TwoFloats& at)
    : imageName(name), position(at) {
    // Each tween keeps the address of its member, which is why the sprite must stay in place.
    bind(positionTween, &position);
    bind(scaleTween, &scale);
    bind(colourTween, &colour);
    bind(alphaTween, &alpha);
    bind(rotationTween, &rotation);
    bind(originTween, &origin);
}

FancyImage::~FancyImage() = default;

void FancyImage::setImageName(const std::wstring& name) {
    imageName = name;
}

void FancyImage::update() {
    // Position and origin have no queue, so their tweens are stepped directly.
    if (positionTween.isRunning())
        step(positionTween);
    updateQueued(scaleTween, scaleQueue);
    updateQueued(colourTween, colourQueue);
    updateQueued(alphaTween, alphaQueue);
    updateQueued(rotationTween, rotationQueue);
    if (originTween.isRunning())
        step(originTween);
}

void FancyImage::draw(const std::shared_ptr<Drawer>& drawer) {
    if (sizeDirty) {
        // An image that is not loaded (yet) draws nothing; its size is asked
        // for again at the next draw.
        const ImageInfo* info = drawer->getImageInfo(imageName);
        if (info == nullptr)
            return;
        imageSize = TwoFloats(info->width, info->height);
        sizeDirty = false;
    }
    // For a position of (100, 50), a scale of (2, 1) and an image size of (32, 16), the top-left
    // corner is (68, 42).
    TwoFloats topLeft(position.x - scale.x * (imageSize.x * 0.5f),
                      position.y - scale.y * (imageSize.y * 0.5f));
    drawer->drawImageRotated(imageName, topLeft, rotation, origin, scale, colour, alpha);
}

void FancyImage::setPosition(const TwoFloats& value) {
    set(positionTween, position, value);
}

void FancyImage::setScale(const TwoFloats& value) {
    set(scaleTween, scale, value);
    scaleQueue.clear();
}

void FancyImage::setColour(const Colour& value) {
    set(colourTween, colour, value);
    colourQueue.clear();
}

void FancyImage::setAlpha(float value) {
    set(alphaTween, alpha, value);
    alphaQueue.clear();
}

void FancyImage::setRotation(float value) {
    set(rotationTween, rotation, value);
    rotationQueue.clear();
}

void FancyImage::setOrigin(const TwoFloats& value) {
    set(originTween, origin, value);
}

void FancyImage::moveTo(const TwoFloats& target, float speed, int easing, float delay,
                        bool relative) {
    // When relative, the target is added to the current position, which is the interpolated value
    // if a move is still under way.
    positionTween.progress = 1.0f;
    start(positionTween, relative ? target + position : target, speed, easing, delay);
}

void FancyImage::scaleTo(const TwoFloats& target, float speed, int easing, float delay) {
    scaleTween.progress = 1.0f;
    // Emptying the queue stops updateQueued from popping a queued step and starting it when this
    // tween ends.
    scaleQueue.clear();
    start(scaleTween, target, speed, easing, delay);
}

void FancyImage::fadeTo(float target, float speed, int easing, float delay) {
    alphaTween.progress = 1.0f;
    alphaQueue.clear();
    start(alphaTween, target, speed, easing, delay);
}

void FancyImage::queueScale(const TwoFloats& target, float speed, int easing, float delay,
                            bool loop) {
    enqueue(scaleTween, scaleQueue, {target, speed, easing, delay, loop, false});
}

void FancyImage::queueColour(const Colour& target, float speed, int easing, float delay,
                             bool loop) {
    enqueue(colourTween, colourQueue, {target, speed, easing, delay, loop, false});
}

void FancyImage::queueAlpha(float target, float speed, int easing, float delay, bool loop) {
    enqueue(alphaTween, alphaQueue, {target, speed, easing, delay, loop, false});
}

void FancyImage::queueRotation(float target, float speed, int easing, float delay, bool loop,
                               bool relative) {
    enqueue(rotationTween, rotationQueue, {target, speed, easing, delay, loop, relative});
}

bool FancyImage::isStill() const {
    return !positionTween.isRunning() && !scaleTween.isRunning() && !colourTween.isRunning() &&
           !alphaTween.isRunning() && !rotationTween.isRunning() && !originTween.isRunning();
}
