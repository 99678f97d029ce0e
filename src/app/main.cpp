#include <cstdio>

int main() {
    std::puts("Orvane");
    return 0;
}
