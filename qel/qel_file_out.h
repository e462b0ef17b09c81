// qel_file_out.h: the end of every file the qel writers write.
#ifndef QEL_FILE_OUT_H
#define QEL_FILE_OUT_H

#include "Stringpp.h"
#include "file_sink.h"

#include <iostream>

// Closes a file written through out and puts it in place of the old one;
// false, with a message on stderr that names the file and the reason, when
// it could not be opened or written (the old file then stays as it was).
inline bool close_written_file(file_sink& out, const String& file_name) {
    const bool written = static_cast<bool>(out.flush()) && out.close();
    if (!written) {
        std::cerr << "ERROR: cannot write the file " << file_name;
        if (out.commit_fault() == file_sink_buffer::fault::lock_file_target)
            std::cerr << ": it leads to " << out.lock_file() << ", a folder's lock file";
        else
            std::cerr << error_reason(out.error());
        std::cerr << std::endl;
        return false;
    }
    return true;
}

#endif
