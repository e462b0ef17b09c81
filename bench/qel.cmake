# qel guard checks benchmark: the completeness and determinism checks on
# states whose gaps and overlaps have large covers, each against its bounds.
if(TARGET qel AND TARGET abstraction)
  add_executable(qel_bench ${CMAKE_CURRENT_LIST_DIR}/qel_bench.cpp)
  # the abstraction library makes torvane's guards of one model
  target_link_libraries(qel_bench PRIVATE qel abstraction)
endif()
