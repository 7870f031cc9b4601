/*
 * Keeps the single registered thread back end in a static pointer and forwards create and sleep to
 * it. Without one, create gives an empty pointer and sleep returns at once.
 */
#include "helper/Thread.h"

#include "helper/DebugLog.h"

BackendThread::Creator* Thread::creator = nullptr;

BackendThread::Creator::~Creator() = default;
BackendThread::~BackendThread() = default;

void Thread::addCreator(BackendThread::Creator* newCreator) {
    if (creator != nullptr) {
        DEBUG_LOG(L"Thread: Trying to add multiple BackendThread::Creators!");
        return;
    }
    creator = newCreator;
}

std::shared_ptr<BackendThread> Thread::create() {
    if (creator == nullptr)
        return std::shared_ptr<BackendThread>();
    return creator->create();
}

void Thread::sleep(int milliseconds) {
    if (creator != nullptr)
        creator->sleep(milliseconds);
}
