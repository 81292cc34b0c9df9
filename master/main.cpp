// quorvane-master: the master server the lobby signs in to.
#include <cstdio>

int main() {
    std::fputs("quorvane-master: not serving yet\n", stderr);
    return 1;
}
