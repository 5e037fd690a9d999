#include "activity.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex activityLock;                  // guards lastActivity
Clock::time_point lastActivity = Clock::now();

std::mutex busyLock;                      // guards busyCount
long busyCount = 0;

}  // namespace

void seen() {
    std::lock_guard hold(activityLock);
    lastActivity = Clock::now();
}

void setBusy(int delta) {
    std::lock_guard hold(busyLock);
    busyCount += delta;
}

bool busy() {
    std::lock_guard hold(busyLock);
    return busyCount > 0;
}

void watchWindows(std::chrono::milliseconds idle, std::chrono::milliseconds every) {
    for (;;) {
        std::this_thread::sleep_for(every);
        Clock::duration passed;
        {
            std::lock_guard hold(activityLock);
            passed = Clock::now() - lastActivity;
        }
        if (passed > idle && !busy()) std::_Exit(0);
    }
}
