# Shared settings for the project's own targets: warnings are errors in our code only.
set(ORVO_SANITIZER_FLAGS "")
if(ORVO_SANITIZE STREQUAL "address")
  set(ORVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(ORVO_SANITIZE STREQUAL "thread")
  set(ORVO_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(ORVO_SANITIZER_FLAGS)
  add_compile_options(${ORVO_SANITIZER_FLAGS})
  add_link_options(${ORVO_SANITIZER_FLAGS})
endif()
# The fuzz build instruments every library for coverage and checks it with ASan/UBSan, so that a
# fuzz target sees the parser it drives; only the fuzz targets link the fuzzer's own main.
if(ORVO_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(orvo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # RapidJSON's iterators declare comparisons that C++20's reversed operators make ambiguous.
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # RapidJSON's iterator comparisons predate C++20's reversed operators; clang flags every use.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
endfunction()

# orvo_add_test(<name> LABELS <label>... SOURCES <file>... LIBS <lib>... [SANITIZE])
# One GoogleTest program per subsystem, discovered by CTest. SANITIZE marks programs that the
# test command also runs under AddressSanitizer/UBSan and ThreadSanitizer.
function(orvo_add_test name)
  cmake_parse_arguments(T "SANITIZE" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orvo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} orvo_testsupport GTest::gtest_main GTest::gmock)
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  if(T_SANITIZE)
    set_property(GLOBAL APPEND PROPERTY ORVO_SANITIZE_TESTS ${name})
  endif()
endfunction()

# orvo_add_bench(<name> SOURCES <file>... LIBS <lib>...): a Google Benchmark program whose
# main prints RATIO and VALUE lines (bench/support).
function(orvo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  orvo_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} orvo_benchsupport)
  set_property(GLOBAL APPEND PROPERTY ORVO_BENCHES ${name})
endfunction()
