/* The floor for start-up figures: a minimal static server that listens on
 * 127.0.0.1:$ZELFIRA_PORT and answers every request, one connection at a time,
 * with a fixed small page. No threads, no parsing beyond the end of the header.
 * Built by bench/startup_bench.mjs with `cc -O2 -static`. */
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static const char answer[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\nConnection: close\r\n\r\nhello\n";

int main(void) {
    const char *p = getenv("ZELFIRA_PORT");
    int port = p ? atoi(p) : 47841;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((unsigned short)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, (struct sockaddr *)&a, sizeof a) != 0 || listen(s, 128) != 0) return 1;
    for (;;) {
        int c = accept(s, 0, 0);
        if (c < 0) continue;
        char buf[8192];
        size_t have = 0;
        for (;;) {
            ssize_t n = read(c, buf + have, sizeof buf - 1 - have);
            if (n <= 0) break;
            have += (size_t)n;
            buf[have] = 0;
            if (strstr(buf, "\r\n\r\n") || have == sizeof buf - 1) {
                ssize_t w = write(c, answer, sizeof answer - 1);
                (void)w;
                break;
            }
        }
        close(c);
    }
}
