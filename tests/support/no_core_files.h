// no_core_files.h: no core file from the programs a test starts while it
// lives (SIGQUIT and SIGXCPU dump one by default); the limit the test
// found is put back after.
#ifndef NO_CORE_FILES_H
#define NO_CORE_FILES_H

#include <sys/resource.h>

namespace test_support {

class no_core_files {
public:
  no_core_files() {
    getrlimit(RLIMIT_CORE, &old_);
    struct rlimit none = old_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &none);
  }
  ~no_core_files() { setrlimit(RLIMIT_CORE, &old_); }
  no_core_files(const no_core_files&) = delete;
  no_core_files& operator=(const no_core_files&) = delete;

private:
  struct rlimit old_ {};
};

}  // namespace test_support

#endif
