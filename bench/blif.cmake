# BLIF reader benchmark: reads s38417 into the Boolean automaton, dates it,
# and compares with berkeley-abc's read_blif of the same file.
if(TARGET blif)
  add_executable(blif_bench ${CMAKE_CURRENT_LIST_DIR}/blif_bench.cpp)
  target_link_libraries(blif_bench PRIVATE blif)
  target_compile_definitions(blif_bench PRIVATE
    NETLIST_DEFAULT="${CMAKE_SOURCE_DIR}/tests/data/iscas89/s38417.blif")
endif()
