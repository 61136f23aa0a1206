#include <cstdio>
int main() { std::puts("tarno"); return 0; }
