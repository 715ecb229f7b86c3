#include "authoring/background_compile.h"

#include <QMetaObject>

TBackgroundCompile::TBackgroundCompile(QObject* ParaParent) : QObject(ParaParent) {}

TBackgroundCompile::~TBackgroundCompile() {
    mCancel = true;
    Join();
}

void TBackgroundCompile::Start(const TRedcodeCompiler& ParaJob) {
    if (mRunning) {
        mCancel = true;
        Join();
    }
    const std::uint64_t generation = ++mGeneration;
    mCancel = false;
    mJob = std::make_unique<TRedcodeCompiler>(ParaJob);
    mRunning = true;
    mThread = std::thread([this, generation, job = mJob.get()] {
        job->Compile(&mCancel);
        // Queued to this object's thread; an object deleted meanwhile drops the call,
        // and the destructor has joined this thread before that can happen.
        QMetaObject::invokeMethod(
            this, [this, generation] { Ended(generation); }, Qt::QueuedConnection);
    });
}

void TBackgroundCompile::Cancel() {
    mCancel = true;
}

void TBackgroundCompile::Wait() {
    Join();
    mRunning = false;
}

void TBackgroundCompile::Join() {
    if (mThread.joinable())
        mThread.join();
}

void TBackgroundCompile::Ended(std::uint64_t ParaGeneration) {
    if (ParaGeneration != mGeneration || !mRunning)
        return; // replaced, or already waited for
    Join();
    mRunning = false;
    emit Finished();
}
