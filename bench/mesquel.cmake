# mesquel benchmark: the largest ISCAS'89 netlist through every target, timed
# against berkeley-abc reading the same netlist and writing it as Verilog;
# it links mesquel's library to time the phases of a run in its own process.
if(TARGET mesquel)
  add_executable(mesquel_bench ${CMAKE_CURRENT_LIST_DIR}/mesquel_bench.cpp)
  target_link_libraries(mesquel_bench PRIVATE generator)
  target_link_options(mesquel_bench PRIVATE -Wl,--as-needed)  # as mesquel links
  add_dependencies(mesquel_bench mesquel)
  target_compile_definitions(mesquel_bench PRIVATE MESQUEL_PATH="$<TARGET_FILE:mesquel>"
    NETLIST_PATH="${CMAKE_SOURCE_DIR}/tests/data/iscas89/s38417.blif")
endif()
