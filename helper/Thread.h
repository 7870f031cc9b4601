#pragma once

#include <memory>
#include <string>

// The platform's thread, made by the registered back-end creator.
class BackendThread {
public:
    typedef int (*ThreadFunction)(void* data);

    class Creator {
    public:
        virtual ~Creator();
        virtual std::shared_ptr<BackendThread> create() = 0;
        virtual void sleep(int milliseconds) = 0;
    };

    virtual ~BackendThread();
    // True when the thread runs (also when it already ran before the call).
    virtual bool start(ThreadFunction function, const std::string& name, void* data) = 0;
    virtual void waitToFinish() = 0;
};

// Holds the one registered thread back end.
class Thread {
public:
    // The first creator stays; later ones are logged and ignored.
    static void addCreator(BackendThread::Creator* creator);
    static BackendThread::Creator* getCreator() { return creator; }

    // A new back-end thread, or none when no creator is registered.
    static std::shared_ptr<BackendThread> create();
    static void sleep(int milliseconds);

private:
    static BackendThread::Creator* creator;
};
