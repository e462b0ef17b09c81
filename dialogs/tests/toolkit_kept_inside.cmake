# Checks that the window toolkit stays with the windows: no file of the
# libraries below the dialogs includes formspp.h or a header of FLTK (their
# messages go through message_windows.h); the dialogs, the generator and
# the programs may.
#   cmake -DROOT=<source tree> -P toolkit_kept_inside.cmake
set(folders utilities bdd qel abstraction equations blif)
set(toolkit_header "#[ \t]*include[ \t]*[<\"](formspp\\.h|FL/)")
set(found "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h
       ${ROOT}/${folder}/*.hh ${ROOT}/${folder}/*.y ${ROOT}/${folder}/*.l)
  list(FILTER files EXCLUDE REGEX "^abstraction/program/")
  foreach(f IN LISTS files)
    file(STRINGS ${ROOT}/${f} lines REGEX "${toolkit_header}")
    foreach(line IN LISTS lines)
      string(APPEND found "${f}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the window toolkit is included outside the windows:\n${found}")
endif()
