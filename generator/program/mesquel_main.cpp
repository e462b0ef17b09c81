// The mesquel program.
#include "mesquel.h"

int main(int argc, char** argv) { return mesquel_process_main(argc, argv); }
