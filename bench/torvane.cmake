# torvane benchmark: times the tool on generated automata of 1,000, 10,000
# and 100,000 transitions and prints the growth from one size to the next.
if(TARGET torvane)
  add_executable(torvane_bench ${CMAKE_CURRENT_LIST_DIR}/torvane_bench.cpp)
  add_dependencies(torvane_bench torvane)
  target_compile_definitions(torvane_bench PRIVATE TORVANE_PATH="$<TARGET_FILE:torvane>")
endif()
