// The program's entry: everything it shows is served to browser windows.
#include "platform.h"
#include "startup.h"

int main() {
    platform::prepareProcess();
    run();
    return 0;
}
