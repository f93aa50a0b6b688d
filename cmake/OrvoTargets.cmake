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
# The fuzz build instruments every library for coverage and checks it with ASan, so that a fuzz
# target sees the parser it drives; only the fuzz targets link the fuzzer's own main. UBSan checks
# the targets themselves but not the libraries: clang 14 cannot emit coroutine frames with
# coverage and UBSan together ("cannot represent a difference across sections").
if(ORVO_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address)
  add_link_options(-fsanitize=address,undefined)
endif()

function(orvo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # RapidJSON's iterators declare comparisons that C++20's reversed operators make ambiguous.
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 reports a false overlap inside libstdc++'s string concatenation (GCC bug
    # 105329), which fails the release build of the benchmarks.
    target_compile_options(${target} PRIVATE -Wno-restrict)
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
  # The discovery script splits list values apart, so the labels travel as one label joined
  # with dots ("net.sanitize"); ctest's -L takes a regular expression, so "-L net" and the
  # sanitizer presets' "sanitize" both still find these tests.
  list(JOIN labels "." labels)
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

# orvo_project_libs(<var>): the project libraries a test, benchmark or fuzz program links by
# default: the framework, plus the bindings and native modules when those layers exist.
function(orvo_project_libs out)
  set(libs orvo_framework)
  foreach(lib orvo_bindings orvo_modules)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# orvo_subsystem_dirs(<var>): the first-level folders of the current source folder that hold a
# program of their own (all but support/). Folders with their own CMakeLists.txt are added here
# and left out of the result.
macro(orvo_subsystem_dirs out)
  set(${out} "")
  file(GLOB _orvo_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_orvo_dir IN LISTS _orvo_children)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_orvo_dir} OR _orvo_dir STREQUAL "support")
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_orvo_dir}/CMakeLists.txt)
      add_subdirectory(${_orvo_dir})
    else()
      list(APPEND ${out} ${_orvo_dir})
    endif()
  endforeach()
endmacro()

# orvo_link_check(<library>): links the whole static library into a throwaway shared object
# that may leave nothing undefined, so that a call into a library it does not declare (an
# include that runs up a layer) fails the build. Skipped under sanitizers and for fuzzing,
# whose runtimes leave their own symbols for the program to supply.
function(orvo_link_check library)
  if(ORVO_SANITIZE OR ORVO_BUILD_FUZZ)
    return()
  endif()
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${library}_link_check.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Link check of ${library}: see orvo_link_check.\n")
  endif()
  add_library(${library}_link_check SHARED ${stub})
  target_link_libraries(${library}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  target_link_options(${library}_link_check PRIVATE -Wl,--no-undefined)
endfunction()

# orvo_framework_library(<folder> DEPS <lib>... [PRIVATE <lib>...]): the static library
# orvo_<folder> from src/<folder>/**.cpp (the composition root's files left out), linking DEPS
# publicly and PRIVATE privately; appended to ORVO_FRAMEWORK_LIBS. A folder without sources is
# skipped, and so are the libraries of DEPS that do not exist.
function(orvo_framework_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(REMOVE_ITEM sources ${ORVO_ROOT_SOURCES})
  if(NOT sources)
    return()
  endif()
  set(target orvo_${folder})
  add_library(${target} STATIC ${sources})
  orvo_target_defaults(${target})
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep})
      target_link_libraries(${target} PUBLIC ${dep})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
  orvo_link_check(${target})
  set(ORVO_FRAMEWORK_LIBS ${ORVO_FRAMEWORK_LIBS} ${target} PARENT_SCOPE)
endfunction()
