#include <cstdio>

int main() {
    std::puts("Update");
    return 0;
}
