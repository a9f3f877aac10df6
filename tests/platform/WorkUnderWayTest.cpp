#include "platform/WorkUnderWay.h"

#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Runs an inner loop (a question the code that began the work asks after
// it) for a while, noting what ran inside it.
void innerLoop(QStringList &ran, const QString &mark)
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, [&] {
        ran.append(mark);
        loop.quit();
    });
    loop.exec();
}

} // namespace

// What waits for the work runs in the order it came, once every work has
// ended and the loop it was begun from turns again: never from the end of
// the work itself, nor inside a loop the code that began it runs after it,
// and not for a context that has gone.
TEST(WorkUnderWayTest, WhatWaitsRunsInOrderOnceTheWorkIsOverAndItsCallerHasReturned)
{
    QStringList ran;
    QObject context;
    WorkUnderWay::AfterWork(&context, [&] { ran.append("at once"); });
    EXPECT_EQ(ran, QStringList{"at once"});
    ran.clear();

    auto gone = std::make_unique<QObject>();
    {
        const WorkUnderWay work;
        EXPECT_TRUE(WorkUnderWay::Runs());
        WorkUnderWay::AfterWork(&context, [&] { ran.append("close"); });
        WorkUnderWay::AfterWork(gone.get(), [&] { ran.append("gone"); });
        {
            const WorkUnderWay inner;
            WorkUnderWay::AfterWork(&context, [&] { ran.append("hand-over"); });
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.isEmpty());
    }
    EXPECT_FALSE(WorkUnderWay::Runs());
    EXPECT_TRUE(ran.isEmpty());
    gone.reset();
    innerLoop(ran, "inner loop");
    EXPECT_EQ(ran, QStringList{"inner loop"});
    EXPECT_TRUE(WaitUntil([&] { return ran.size() > 1; }));
    EXPECT_EQ(ran, (QStringList{"inner loop", "close", "hand-over"}));
}

// A stop asked while work runs reaches each work and holds until the last
// of them ends; without work there is nothing to stop. Another thread's
// work is none.
TEST(WorkUnderWayTest, AStopReachesEveryWorkUntilItEndsAndOtherThreadsCountNot)
{
    WorkUnderWay::Stop();
    EXPECT_FALSE(WorkUnderWay::StopAsked());
    int stops = 0;
    {
        const WorkUnderWay outer([&] { ++stops; });
        const WorkUnderWay inner([&] { ++stops; });
        EXPECT_FALSE(WorkUnderWay::StopAsked());
        WorkUnderWay::Stop();
        EXPECT_TRUE(WorkUnderWay::StopAsked());
        EXPECT_EQ(stops, 2);
    }
    EXPECT_FALSE(WorkUnderWay::StopAsked());
    {
        const WorkUnderWay again;
        EXPECT_FALSE(WorkUnderWay::StopAsked());
    }

    bool ranOnWorker = false;
    bool runsOnWorker = true;
    std::thread worker([&] {
        const WorkUnderWay work;
        runsOnWorker = WorkUnderWay::Runs();
        ranOnWorker = true;
    });
    worker.join();
    EXPECT_TRUE(ranOnWorker);
    EXPECT_FALSE(runsOnWorker);
    EXPECT_FALSE(WorkUnderWay::Runs());
}
