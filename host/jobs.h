// Jobs: quiz data kept in memory for a new window for two hours. The job lock
// guards the table and nothing else. Safe from any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct Job {
    std::optional<std::string> data;                // raw JSON text as it came
    std::optional<std::vector<std::string>> parts;  // kit part ids
    std::chrono::steady_clock::time_point made;
};

// Stores a job (removing those older than two hours first); gives its id.
std::string addJob(std::optional<std::string> data, std::optional<std::vector<std::string>> parts);
std::optional<Job> getJob(const std::string& id);

// For tests: the age after which `addJob` drops a job.
void setJobLifetime(std::chrono::milliseconds lifetime);
