// When the process was last used and whether long output work is under way;
// the idle watcher ends the process when neither holds. Safe from any thread.
#pragma once

#include <chrono>

// Records a request now.
void seen();

// Adds to the busy counter (the PDF route holds it above zero while it prints).
void setBusy(int delta);
bool busy();

// Looks every 5 seconds; when more than `idle` has passed since the last
// request and nothing is busy, ends the process with exit code 0. Never returns.
[[noreturn]] void watchWindows(std::chrono::milliseconds idle = std::chrono::seconds(45),
                               std::chrono::milliseconds every = std::chrono::seconds(5));

// Holds the busy counter above zero for the life of the object.
class BusyHold {
public:
    BusyHold() { setBusy(+1); }
    ~BusyHold() { setBusy(-1); }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
};
