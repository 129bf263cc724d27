#include "src/lib.hpp"

int main(int argc, char** argv) { return tavum::run(argc, argv); }
