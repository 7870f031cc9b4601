#pragma once

// Animates a value that lives elsewhere from a start to an end value. The
// owner steps it with update(dt); progress grows by speed * dt, so with the
// synthesiser's step of 1 per sample the speed is progress per sample.
// T needs T * float and T + T.
template <typename T>
class Tweener {
public:
    Tweener(T* animated, float tweenSpeed)
        : target(animated), from(*animated), to(*animated), progress(0.0f), speed(tweenSpeed),
          delay(0.0f) {}
    virtual ~Tweener() = default;

    // Starts from the value as it is now (mid-animation values included).
    void start(const T& newTo) {
        from = *target;
        to = newTo;
        progress = -delay;
    }

    bool isDone() const { return progress >= 1.0f; }

    virtual void update(float dt) {
        if (advance(dt))
            apply(progress);
    }

    T* target;
    T from;
    T to;
    // Below 0 while a start is delayed, 0..1 while running, 1 when done.
    float progress;
    float speed;
    // In progress units: the value starts to move after delay / speed.
    float delay;

protected:
    // True when the target is to be written (the delay has run out).
    bool advance(float dt) {
        progress += speed * dt;
        if (progress > 1.0f)
            progress = 1.0f;
        return progress >= 0.0f;
    }
    void apply(float c) { *target = from * (1.0f - c) + to * c; }
};

// Eases in and out: c = (3 - 2t) t^2.
template <typename T>
class SmoothstepTweener : public Tweener<T> {
public:
    using Tweener<T>::Tweener;

    void update(float dt) override {
        if (this->advance(dt)) {
            float t = this->progress;
            this->apply((3.0f - 2.0f * t) * t * t);
        }
    }
};

// Fast at first and slow at the end: c = t / (t + (t - 1) k), so c(0.5) is
// about 0.75. k is a single-precision value widened to double (1 - 4/3 in
// floats), one float step beyond the float nearest to -1/3.
template <typename T>
class LogTweener : public Tweener<T> {
public:
    using Tweener<T>::Tweener;

    static constexpr double curveConstant = -0.3333333730697632;

    void update(float dt) override {
        if (this->advance(dt)) {
            double t = this->progress;
            this->apply(static_cast<float>(t / (t + (t - 1.0) * curveConstant)));
        }
    }
};
