/* The floor for start-up figures: a minimal static server that listens on
 * 127.0.0.1:$ZELFIRA_PORT and answers every request, one connection at a time,
 * with a page of $BASELINE_BYTES bytes (default 6), made once at start. No
 * threads, no parsing beyond the end of the header. Built by
 * bench/startup_bench.mjs with `cc -O2 -static`. */
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdio.h>

static int sendAll(int c, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = write(c, p, n);
        if (w <= 0) return -1;
        p += w;
        n -= (size_t)w;
    }
    return 0;
}

int main(void) {
    const char *p = getenv("ZELFIRA_PORT");
    int port = p ? atoi(p) : 47841;
    const char *b = getenv("BASELINE_BYTES");
    size_t size = b ? (size_t)atol(b) : 6;
    char *answer = malloc(size + 128);
    if (!answer) return 1;
    int head = snprintf(answer, 128, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", size);
    memset(answer + head, 'x', size);
    size_t total = (size_t)head + size;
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
                sendAll(c, answer, total);
                break;
            }
        }
        close(c);
    }
}
