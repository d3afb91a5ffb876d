# Shared build settings: warnings, sanitizers and the per-folder helpers.

add_library(zarvento_options INTERFACE)
target_compile_options(zarvento_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC's check of locals that hide other locals; Clang (the fuzz build) has no such form.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zarvento_options INTERFACE -Wshadow=local)
endif()
if(ZARVENTO_WERROR)
  target_compile_options(zarvento_options INTERFACE -Werror)
endif()
# A broken invariant stops the program in a strict build, which the test and
# CI builds ask for, and makes the operation refuse in a user's (the default,
# whether assertions are on or not).
option(ZARVENTO_STRICT_INVARIANTS "Stop the program at a broken invariant (test builds); off, the operation refuses"
       OFF)
if(ZARVENTO_STRICT_INVARIANTS)
  target_compile_definitions(zarvento_options INTERFACE ZARVENTO_STRICT_INVARIANTS)
endif()
target_include_directories(zarvento_options INTERFACE ${PROJECT_SOURCE_DIR})
# A module must really go when the host unloads it, so that its detach step
# runs while the host is still there: objects marked unique would pin it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zarvento_options INTERFACE -fno-gnu-unique)
endif()

# The program, the host module and the library module lie in one folder: the
# host finds its module beside its executable, as the CAD host does.
set(ZARVENTO_PROGRAM_DIR ${PROJECT_BINARY_DIR}/app)
# `cmake --install` puts the program's folder, as the build lays it out, in
# <prefix>/lib/zarvento, and links to its programs in <prefix>/bin.
set(ZARVENTO_INSTALL_DIR lib/zarvento)

# zarvento_install(<target> [FOLDER <folder under the program's folder>] [BUILT_AT <program's folder from the target's>])
# Installs a program or module into the installed program's folder (or a
# folder of it). It finds the libraries it links relative to its own file
# ($ORIGIN), in the build as installed: a copy of the folder runs on the
# libraries beside it, never on those of the build. BUILT_AT: the build puts
# the target elsewhere than in the program's folder, which lies there.
function(zarvento_install target)
  cmake_parse_arguments(ARG "" "FOLDER;BUILT_AT" "" ${ARGN})
  set(destination ${ZARVENTO_INSTALL_DIR})
  set(rpath "$ORIGIN")
  if(ARG_FOLDER)
    set(destination ${destination}/${ARG_FOLDER})
    file(RELATIVE_PATH back /${ARG_FOLDER} /)
    set(rpath "$ORIGIN/${back}")
  endif()
  if(ARG_BUILT_AT)
    list(APPEND rpath "$ORIGIN/${ARG_BUILT_AT}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}" BUILD_WITH_INSTALL_RPATH TRUE)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} LIBRARY DESTINATION ${destination})
endfunction()

# zarvento_install_link(<program> [FOLDER <folder>])
# <prefix>/bin/<program>, a link to the installed program: the program finds
# its folder through the link.
function(zarvento_install_link program)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  set(target ../${ZARVENTO_INSTALL_DIR})
  if(ARG_FOLDER)
    set(target ${target}/${ARG_FOLDER})
  endif()
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
file(CREATE_LINK \"${target}/${program}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" SYMBOLIC)")
endfunction()

# The fuzz targets: every library is instrumented for the fuzzer's coverage
# and checked by the sanitizers; only the targets link the fuzzer's own main.
# The test command's sanitizer build is such a build: its tests and its fuzz
# targets share one compile of the libraries.
if(ZARVENTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZARVENTO_FUZZ needs Clang (libFuzzer), e.g. -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  set(ZARVENTO_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(ZARVENTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # What the leak checker is to pass over in libraries not our own.
  set(ZARVENTO_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt")
endif()

# The relative relocations of the programs and modules are packed (DT_RELR,
# which the C library reads from 2.36 on): the loader goes through a few
# kilobytes where the library module's 8,000 entries took 200 KB of its file,
# and it touches fewer of the file's pages at each start.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ZARVENTO_PACKED_RELOCATIONS)
if(ZARVENTO_PACKED_RELOCATIONS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()

# The code the main job runs lies together at the front of the host module's
# and the library module's code (zarvento_hot_text): a job's start maps about
# a megabyte of it where it faulted in pages all over the modules' five, each
# fault of a file page costing as much as a few thousand instructions. Every
# function has a section of its own, which the linker script of the listed
# names (cmake/hot-text.txt, written by scripts/hot-text.sh) gathers into one,
# with the state-reset hooks every job runs at its end, whose names carry
# their line and so are not listed. A name the modules no longer have would
# match nothing: the test hot_text_names fails on one in the build the list
# is made in (the test command's release build, scripts/build-options.sh).
# Not in a sanitized build, whose layout nobody times, nor with a linker that
# takes no such script.
set(ZARVENTO_HOT_TEXT_SCRIPT)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZARVENTO_SANITIZE)
  add_compile_options(-ffunction-sections)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/hot-text.txt)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/hot-text.txt hot_functions REGEX "^[^#]")
  list(TRANSFORM hot_functions REPLACE "^(.+)$" "    *(.text.\\1)")
  list(APPEND hot_functions "    *(.text._Z*zarventoReset_*)")
  list(JOIN hot_functions "\n" hot_sections)
  set(ZARVENTO_HOT_TEXT_SCRIPT ${PROJECT_BINARY_DIR}/hot-text.ld)
  file(CONFIGURE OUTPUT ${ZARVENTO_HOT_TEXT_SCRIPT}
       CONTENT "SECTIONS\n{\n  .text.main_job :\n  {\n@hot_sections@\n  }\n}\nINSERT BEFORE .text;\n" @ONLY)
  check_linker_flag(CXX "-Wl,-T,${ZARVENTO_HOT_TEXT_SCRIPT}" ZARVENTO_HOT_TEXT_LINKS)
  if(NOT ZARVENTO_HOT_TEXT_LINKS)
    set(ZARVENTO_HOT_TEXT_SCRIPT)
  endif()
endif()
set(ZARVENTO_HOT_TEXT_CHECK OFF)
if(ZARVENTO_HOT_TEXT_SCRIPT AND ZARVENTO_STRICT_INVARIANTS AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND CMAKE_CXX_FLAGS_RELEASE STREQUAL "-O2")
  set(ZARVENTO_HOT_TEXT_CHECK ON)
endif()

# zarvento_hot_text(<shared library target>)
# Links the library with the main job's functions at the front of its code.
function(zarvento_hot_text target)
  if(ZARVENTO_HOT_TEXT_SCRIPT)
    target_link_options(${target} PRIVATE -Wl,-T,${ZARVENTO_HOT_TEXT_SCRIPT})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ZARVENTO_HOT_TEXT_SCRIPT})
  endif()
endfunction()

# A shared module finds every symbol it needs when it is linked
# (${ZARVENTO_NO_UNDEFINED}); not in a sanitized build with Clang, which leaves
# the sanitizers' runtime to the program that loads the module.
set(ZARVENTO_NO_UNDEFINED -Wl,--no-undefined)
if(ZARVENTO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZARVENTO_NO_UNDEFINED)
endif()

# zarvento_add_library(<target> [SHARED|OBJECT] DEPS <targets>... PRIVATE_DEPS <targets>...)
# Builds every .cpp of the calling folder into one library target: a static
# library, or with SHARED a shared one that lies beside the program (the host
# module and the library module the program loads), or with OBJECT the objects
# of one room of a shared library, which links them.
# zarvento_soname(<variable> <library file>)
# The soname a library found by the build is loaded by at run time, for the
# libraries the program loads only when first needed: the name of the file
# the link points to, cut after its major version (libtiff.so.6 for
# libtiff.so.6.0.0).
function(zarvento_soname out library)
  file(REAL_PATH "${library}" real)
  get_filename_component(name "${real}" NAME)
  if(name MATCHES "^(.+\\.so\\.[0-9]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "${name}" PARENT_SCOPE)
  endif()
endfunction()

function(zarvento_add_library target)
  cmake_parse_arguments(ARG "SHARED;OBJECT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZARVENTO_PROGRAM_DIR})
    zarvento_install(${target})
  elseif(ARG_OBJECT)
    add_library(${target} OBJECT ${sources})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_link_libraries(${target} PUBLIC zarvento_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zarvento_add_test_suite(<folder> DEPS <targets>...)
# One GoogleTest executable per folder of tests/, from every .cpp in it. A
# suite whose layers need wiring has its own main.cpp that makes their
# start-up call, as the program does; the others take GoogleTest's main.
function(zarvento_add_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/main.cpp)
    set(main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zarvento_test_support ${main} GTest::gmock)
  # The tests' own code is compiled unoptimised: what the tests check, and the
  # sanitizers find, lies in the libraries they run, which keep the build's
  # optimisation, and a test file, mostly the test framework's macros, then
  # compiles in a fifth (optimised) to a half (sanitized) less time.
  target_compile_options(${target} PRIVATE -O0)
  # The host loads its STEP translator and runs its STEP reader at run time:
  # they are built with every suite.
  add_dependencies(${target} zarvento_step)
  target_compile_definitions(${target} PRIVATE ZARVENTO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  # The test framework's headers are much of a test file's compile: they are
  # compiled once per suite. Not with GCC 12, whose middle end, compiling
  # against a precompiled header, reports std::string's own inlined copies as
  # bounds and overflow faults (the family of GCC bug 105651, fixed in 13).
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13))
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  # One CTest test per GoogleTest suite, listed when the program is built; each
  # case keeps the five minutes it had when it ran alone.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D FOLDER=${folder} -D OUTPUT=${suites}
                             -D CASE_TIMEOUT=300 -D "ENVIRONMENT=${ZARVENTO_TEST_ENVIRONMENT}"
                             -P ${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake
                     BYPRODUCTS ${suites} VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include} "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
                        "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# zarvento_add_benchmark(<name> DEPS <targets>...)
function(zarvento_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  add_dependencies(bench_${name} zarvento_step)
endfunction()
