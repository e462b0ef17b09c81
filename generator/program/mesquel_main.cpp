// The mesquel program.
#include "mesquel.h"

int main(int argc, char** argv) { return mesquel_main(argc, argv); }
