/*
 * Keeps jobs in one map under a lock. No timer clears it: adding a job is what removes the old
 * ones.
 */
#include "jobs.h"

#include <map>
#include <mutex>

#include "ids.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex jobLock;  // guards jobs
std::map<std::string, Job> jobs;

}  // namespace

std::string addJob(std::optional<std::string> data, std::optional<std::vector<std::string>> parts,
                   Clock::time_point now) {
    std::string id = newID();
    std::lock_guard hold(jobLock);
    // Strictly more than the lifetime, so a job exactly two hours old stays.
    std::erase_if(jobs, [&](const auto& entry) { return now - entry.second.made > jobLifetime; });
    jobs[id] = Job{std::move(data), std::move(parts), now};
    return id;
}

std::optional<Job> getJob(const std::string& id) {
    std::lock_guard hold(jobLock);
    auto it = jobs.find(id);
    if (it == jobs.end()) return std::nullopt;
    // The copy is made under the lock, so a later removal cannot touch what the caller holds.
    return it->second;
}
