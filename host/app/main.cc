// The program's entry: everything it shows is served to browser windows.
#include "platform.h"
#include "startup.h"

int main(int argc, char** argv) {
    platform::prepareProcess();
    run(platform::arguments(argc, argv));
    return 0;
}
