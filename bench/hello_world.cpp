// The yardstick for the whole-process benchmark: the smallest C++ program, built with the same
// flags as `ombrel`.

#include <iostream>

int main() {
  std::cout << "Hello, world\n";
  return 0;
}
