// The torvane program.
#include "torvane.h"

int main(int argc, char** argv) { return torvane_main(argc, argv); }
