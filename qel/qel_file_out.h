// qel_file_out.h: the end of every file the qel writers write.
#ifndef QEL_FILE_OUT_H
#define QEL_FILE_OUT_H

#include "Stringpp.h"

#include <fstream>
#include <iostream>

// Closes a file written through out; false, with a message on stderr, when
// it could not be opened or written.
inline bool close_written_file(std::ofstream& out, const String& file_name) {
    out.close();
    if (!out) {
        std::cerr << "ERROR: cannot write the file " << file_name << std::endl;
        return false;
    }
    return true;
}

#endif
