#include "core/unit_TSimulatorProcessQueue_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ProcessQueueOfThree : public ::testing::Test {
protected:
    void SetUp() override { mQueue.SetMaxProcesses(3); }

    // Takes everything left, oldest first.
    std::vector<std::uint16_t> Drain() {
        std::vector<std::uint16_t> taken;
        std::uint16_t address = 0;
        while (mQueue.DeQueue(address))
            taken.push_back(address);
        return taken;
    }

    void ExpectInvariants() const {
        EXPECT_GE(mQueue.mProcesses, 0);
        EXPECT_LE(mQueue.mProcesses, mQueue.mMaxProcesses);
        EXPECT_EQ(mQueue.mQueue.size(), 4u) << "capacity 3 rounded up to a power of two";
        EXPECT_EQ(mQueue.mIndexMask, 3);
        EXPECT_EQ(mQueue.mTail, (mQueue.mHead + mQueue.mProcesses) & mQueue.mIndexMask);
    }

    TSimulatorProcessQueue mQueue;
};

TEST_F(ProcessQueueOfThree, DropsAdditionsWhenFull) {
    for (std::uint16_t address : {10, 11, 12, 13})
        mQueue.EnQueue(address);
    EXPECT_EQ(mQueue.Processes(), 3);
    EXPECT_EQ(Drain(), (std::vector<std::uint16_t>{10, 11, 12}));
    std::uint16_t address = 99;
    EXPECT_FALSE(mQueue.DeQueue(address));
    EXPECT_EQ(address, 99);
    ExpectInvariants();
}

TEST_F(ProcessQueueOfThree, WrapsAroundTheBuffer) {
    std::uint16_t address = 0;
    mQueue.EnQueue(1);
    mQueue.EnQueue(2);
    ASSERT_TRUE(mQueue.DeQueue(address));
    ASSERT_TRUE(mQueue.DeQueue(address));
    for (std::uint16_t next : {3, 4, 5})
        mQueue.EnQueue(next);
    ExpectInvariants();
    EXPECT_EQ(Drain(), (std::vector<std::uint16_t>{3, 4, 5}));
}

TEST_F(ProcessQueueOfThree, HeadPeeksWithoutTaking) {
    EXPECT_EQ(mQueue.GetHead(), -1);
    mQueue.EnQueue(7);
    mQueue.EnQueue(8);
    EXPECT_EQ(mQueue.GetHead(), 7);
    EXPECT_EQ(mQueue.Processes(), 2);
    EXPECT_EQ(Drain(), (std::vector<std::uint16_t>{7, 8}));
}

// A step takes the head process, which stays counted until it goes on or ends; a full
// queue has room for the taken process to go on, and a split's second address is
// dropped. Steps run round the ring several times.
TEST_F(ProcessQueueOfThree, StepsKeepTheCountAndTheOrder) {
    for (std::uint16_t address : {1, 2, 3})
        mQueue.EnQueue(address);
    std::uint16_t pc = 0;
    for (int step = 0; step < 7; ++step) {
        ASSERT_TRUE(mQueue.TakeForStep(pc));
        EXPECT_EQ(mQueue.Processes(), 3) << "the process under way is still counted";
        mQueue.GoOnAt(static_cast<std::uint16_t>(pc + 10));
        ExpectInvariants();
    }
    EXPECT_EQ(Drain(), (std::vector<std::uint16_t>{22, 23, 31}));

    for (std::uint16_t address : {5, 6, 7})
        mQueue.EnQueue(address);
    ASSERT_TRUE(mQueue.TakeForStep(pc)); // a split in a full queue
    mQueue.GoOnAt(50);
    mQueue.EnQueue(51);
    ASSERT_TRUE(mQueue.TakeForStep(pc));
    mQueue.EndTaken(); // a process that ends
    ExpectInvariants();
    EXPECT_EQ(Drain(), (std::vector<std::uint16_t>{7, 50}));
    EXPECT_FALSE(mQueue.TakeForStep(pc));
}

TEST_F(ProcessQueueOfThree, ResetEmptiesAndKeepsCapacity) {
    mQueue.EnQueue(4);
    mQueue.EnQueue(5);
    std::uint16_t address = 0;
    ASSERT_TRUE(mQueue.DeQueue(address));
    mQueue.Reset();
    EXPECT_EQ(mQueue.Processes(), 0);
    EXPECT_EQ(mQueue.GetHead(), -1);
    EXPECT_EQ(mQueue.MaxProcesses(), 3);
    EXPECT_EQ(mQueue.mQueue, (std::vector<std::uint16_t>{0, 0, 0, 0}));
    ExpectInvariants();
}

TEST(ProcessQueue, WithoutCapacityDropsEverything) {
    TSimulatorProcessQueue queue;
    queue.EnQueue(1);
    EXPECT_EQ(queue.Processes(), 0);
    EXPECT_EQ(queue.GetHead(), -1);
    queue.SetMaxProcesses(-4);
    queue.EnQueue(1);
    EXPECT_EQ(queue.MaxProcesses(), 0);
    EXPECT_EQ(queue.Processes(), 0);
}

// Resizing a queue that holds a wrapped ring keeps its entries in order instead of
// reading zeros or running past the new end.
TEST_F(ProcessQueueOfThree, ResizingKeepsHeldEntriesInOrder) {
    struct Case {
        std::int32_t capacity;
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {{5, {2, 3}}, {2, {2, 3}}, {1, {2}}, {0, {}}};
    for (const Case& c : cases) {
        TSimulatorProcessQueue queue;
        queue.SetMaxProcesses(3);
        std::uint16_t address = 0;
        for (std::uint16_t passing : {0, 1, 8}) {
            queue.EnQueue(passing);
            queue.DeQueue(address);
        }
        queue.EnQueue(2); // stored at index 3, the ring's last
        queue.EnQueue(3); // wraps to index 0
        queue.SetMaxProcesses(c.capacity);
        EXPECT_EQ(queue.MaxProcesses(), c.capacity);
        queue.EnQueue(9); // goes behind the kept entries when there is room
        std::vector<std::uint16_t> taken;
        while (queue.DeQueue(address))
            taken.push_back(address);
        std::vector<std::uint16_t> expected = c.expected;
        if (static_cast<std::int32_t>(expected.size()) < c.capacity)
            expected.push_back(9);
        EXPECT_EQ(taken, expected) << "capacity " << c.capacity;
    }
}

TEST(ProcessQueue, ResizingAnEmptyQueueKeepsOldEntriesAndZeroesNewOnes) {
    TSimulatorProcessQueue queue;
    queue.SetMaxProcesses(2);
    std::uint16_t address = 0;
    queue.EnQueue(6);
    queue.DeQueue(address);
    queue.SetMaxProcesses(4);
    EXPECT_EQ(queue.mQueue, (std::vector<std::uint16_t>{6, 0, 0, 0}));
    EXPECT_EQ(queue.mHead, 1);
    EXPECT_EQ(queue.mTail, 1);
}

} // namespace
