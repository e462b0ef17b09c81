# Equation forest benchmark: a synthetic forest of 100,000 equations over a
# shared manager, built, dated and ordered, with the time of each step.
if(TARGET equations)
  add_executable(equations_bench ${CMAKE_CURRENT_LIST_DIR}/equations_bench.cpp)
  target_link_libraries(equations_bench PRIVATE equations)
endif()
