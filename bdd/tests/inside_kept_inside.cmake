# Checks that the inside of the BDD package stays inside bdd/: no source
# file of another folder includes the package's own headers, or reads a
# node's fields or the manager's tables instead of their accessors.
#   cmake -DROOT=<source tree> -P inside_kept_inside.cmake
set(folders utilities dialogs qel abstraction equations blif generator bench tests examples)
set(own_header "#[ \t]*include[ \t]*[<\"]bddpp_(internal|tables|memo|ite|testing)\\.h[\">]")
set(field "(->|\\.)(then_node|else_node|var_id|else_link|global_id|ref_count|id_to_index|index_to_id|unique_table|constant_node|gc_count|var_nodes|next_global_id|assoc_nodes|name_to_id)([^A-Za-z0-9_(]|$)")
set(found "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h
       ${ROOT}/${folder}/*.hh ${ROOT}/${folder}/*.y ${ROOT}/${folder}/*.l ${ROOT}/${folder}/*.ll)
  foreach(f IN LISTS files)
    file(STRINGS ${ROOT}/${f} lines)
    foreach(line IN LISTS lines)
      # a death test breaks a node on purpose to check the caller's defence
      if(line MATCHES "death test")
        continue()
      endif()
      if(line MATCHES "${own_header}" OR line MATCHES "${field}")
        string(APPEND found "${f}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the BDD package's inside is used outside bdd/:\n${found}")
endif()
