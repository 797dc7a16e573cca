// The floor of a program start: a bare C++ program that prints one line.
#include <cstdio>

int main() { return std::puts("0.3.213") < 0 ? 1 : 0; }
