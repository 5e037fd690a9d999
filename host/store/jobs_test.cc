#include "jobs.h"

#include <gtest/gtest.h>

#include "ids.h"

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

TEST(Jobs, AJobOlderThanTwoHoursIsServedUntilTheNextAddRemovesIt) {
    auto start = std::chrono::steady_clock::now();
    std::string old = addJob("1", std::nullopt, start);
    // Exactly two hours later it is not yet too old.
    std::string atLimit = addJob("2", std::nullopt, start + std::chrono::hours(2));
    EXPECT_TRUE(getJob(old));

    // Past two hours, but nothing has been added since: still served.
    auto later = start + std::chrono::hours(2) + std::chrono::milliseconds(1);
    EXPECT_TRUE(getJob(old));
    std::string fresh = addJob("3", std::nullopt, later);
    EXPECT_FALSE(getJob(old));
    // The jobs younger than the lifetime, the one just made among them, stay.
    EXPECT_TRUE(getJob(atLimit));
    ASSERT_TRUE(getJob(fresh));
    EXPECT_EQ(getJob(fresh)->data, "3");
}
