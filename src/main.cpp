/*
 * Passes the command line to tavum::run and exits with its status.
 */
#include "src/program/run.hpp"

int main(int argc, char** argv) { return tavum::run(argc, argv); }
