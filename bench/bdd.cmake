# BDD benchmark: our package against BuDDy (Debian libbdd-dev).
find_path(BUDDY_INCLUDE_DIR bdd.h)
find_library(BUDDY_LIBRARY NAMES libbdd.a bdd)
if(TARGET bdd AND BUDDY_INCLUDE_DIR AND BUDDY_LIBRARY)
  add_executable(bdd_bench ${CMAKE_CURRENT_LIST_DIR}/bdd_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bdd_buddy.c)
  target_include_directories(bdd_bench PRIVATE ${BUDDY_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(bdd_bench PRIVATE bdd ${BUDDY_LIBRARY})
  target_compile_definitions(bdd_bench PRIVATE
    NETLIST_DEFAULT="${CMAKE_SOURCE_DIR}/tests/data/iscas89/s38417.blif"
    NETLIST_FOLDER="${CMAKE_SOURCE_DIR}/tests/data/iscas89")
else()
  message(STATUS "bdd_bench skipped: BuDDy (libbdd-dev) not found")
endif()
