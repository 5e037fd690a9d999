// The program's entry: everything it shows is served to browser windows.
#include <csignal>

#include "startup.h"

int main() {
    std::signal(SIGPIPE, SIG_IGN);  // a window that goes away mid-answer is no reason to end
    run();
    return 0;
}
