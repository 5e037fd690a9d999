#include "jobs.h"

#include <gtest/gtest.h>

#include <thread>

#include "ids.h"

namespace {

// Restores the two-hour lifetime when a test ends, whatever it set.
struct LifetimeGuard {
    ~LifetimeGuard() { setJobLifetime(std::chrono::hours(2)); }
};

}  // namespace

TEST(Jobs, GiveBackWhatWasStoredUnderAFreshIdentifier) {
    std::string data = "{ \"title\" : \"x\",\n \"n\": 1.50 }";
    std::string withParts = addJob(data, std::vector<std::string>{"guide", "cards"});
    std::string withoutAny = addJob(std::nullopt, std::nullopt);
    EXPECT_TRUE(isID(withParts)) << withParts;
    EXPECT_NE(withParts, withoutAny);

    auto first = getJob(withParts);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, data);
    EXPECT_EQ(first->parts, (std::vector<std::string>{"guide", "cards"}));

    auto second = getJob(withoutAny);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->data);
    EXPECT_FALSE(second->parts);

    // Reading does not use a job up.
    EXPECT_TRUE(getJob(withParts));
    EXPECT_FALSE(getJob("0123456789abcdef0123"));
    EXPECT_FALSE(getJob(""));
}

TEST(Jobs, AnExpiredJobIsServedUntilTheNextAddRemovesIt) {
    LifetimeGuard restore;
    setJobLifetime(std::chrono::milliseconds(400));
    std::string old = addJob("1", std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Past its lifetime, but nothing has been added since.
    EXPECT_TRUE(getJob(old));

    std::string fresh = addJob("2", std::nullopt);
    EXPECT_FALSE(getJob(old));
    // The job just made is not taken with the old one.
    ASSERT_TRUE(getJob(fresh));
    EXPECT_EQ(getJob(fresh)->data, "2");

    // A job younger than the lifetime survives the next add.
    std::string third = addJob("3", std::nullopt);
    EXPECT_TRUE(getJob(fresh));
    EXPECT_TRUE(getJob(third));
}
