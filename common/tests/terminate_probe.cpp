// Ends by an exception that nothing catches.
#include <stdexcept>

int main() { throw std::runtime_error("Probe"); }
