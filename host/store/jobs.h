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

// The age past which `addJob` drops a job.
inline constexpr std::chrono::hours jobLifetime{2};

// Stores a job made at `now` (removing those more than `jobLifetime` older
// first); gives its id.
std::string addJob(std::optional<std::string> data, std::optional<std::vector<std::string>> parts,
                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
std::optional<Job> getJob(const std::string& id);
