# Helpers shared by every folder's CMakeLists.
#
# Libraries glob their folders, so adding a source file needs no CMake edit.

# qz_add_library(<name> DIRS <folder>... [LIBS <dependency>...])
# A static library made of every .c/.cpp in the folders (relative to the
# calling CMakeLists). With no sources yet it is an interface library that
# still carries its dependencies, so dependents can link it from day one.
function(qz_add_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# qz_add_test(<name> SOURCES <file>... [LIBS <library>...])
# A GoogleTest executable registered with CTest, run from the build folder.
function(qz_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qztestsupport GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QZ_SOURCE_DIR=${CMAKE_SOURCE_DIR};QZ_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# qz_add_bench(<name> SOURCES <file>... [LIBS <library>...])
function(qz_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(qz_benches ${name})
endfunction()

# qz_add_fuzzer(<name> SOURCES <file>... [LIBS <library>...])
# A libFuzzer harness; its seed corpus is fuzz/corpus/<name>/.
function(qz_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(qz_fuzzers ${name})
endfunction()

# Adds every direct subfolder of the calling folder that has a CMakeLists.txt.
function(qz_add_subfolders)
  file(GLOB kids LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT kids)
  foreach(k ${kids})
    if(IS_DIRECTORY ${k} AND EXISTS ${k}/CMakeLists.txt)
      add_subdirectory(${k})
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QZScriptModule.cmake)
