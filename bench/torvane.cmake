# torvane benchmark: times the tool on generated automata (1,000 to 100,000
# transitions; 1,000 to 16,000 distinct constraints; one long guard) and
# prints the growth from one size to the next against its bound; times the
# guards over one or two inputs whose disjoint covers are huge.
if(TARGET torvane)
  add_executable(torvane_bench ${CMAKE_CURRENT_LIST_DIR}/torvane_bench.cpp)
  add_dependencies(torvane_bench torvane)
  # the disjoint cubes of the guards of a series are counted on their diagrams
  target_link_libraries(torvane_bench PRIVATE abstraction)
  target_compile_definitions(torvane_bench PRIVATE TORVANE_PATH="$<TARGET_FILE:torvane>")
endif()
