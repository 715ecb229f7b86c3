#pragma once

// Runs the assembler driver off the user-interface thread, so that a window stays
// responsive (and can offer Cancel) while tollwick95 works. The compile runs on a
// copy of the editor's compiler; the window takes the copy back, with its results,
// once the compile has ended, so nothing the window reads is written meanwhile.

#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class TBackgroundCompile : public QObject {
    Q_OBJECT

public:
    explicit TBackgroundCompile(QObject* ParaParent = nullptr);
    // Cancels a compile that still runs and waits for its end.
    ~TBackgroundCompile() override;
    TBackgroundCompile(const TBackgroundCompile&) = delete;
    TBackgroundCompile& operator=(const TBackgroundCompile&) = delete;

    // Compiles ParaJob's InputText on a worker thread; Finished follows on this
    // object's thread. A compile that still runs is cancelled first and never reports.
    void Start(const TRedcodeCompiler& ParaJob);
    // Asks the running compile to end: the assembler is killed, and Finished follows
    // with a cancelled result.
    void Cancel();
    // Blocks until the running compile has ended; it then reports no Finished, its
    // result is ready for TakeResult at once.
    void Wait();
    bool Running() const { return mRunning; }
    // The compiler of the compile that ended last, with its results.
    const TRedcodeCompiler& Result() const { return *mJob; }

signals:
    void Finished();

private:
    void Join();
    void Ended(std::uint64_t ParaGeneration);

    std::thread mThread;
    std::atomic<bool> mCancel{false};
    std::unique_ptr<TRedcodeCompiler> mJob;
    // Counts the compiles started, so that the end of a replaced one is not taken for
    // the end of the one after it.
    std::uint64_t mGeneration = 0;
    bool mRunning = false;
};
