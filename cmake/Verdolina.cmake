# Helpers shared by every module, test, benchmark and fuzz target.

add_library(verdolina_flags INTERFACE)
target_compile_options(verdolina_flags INTERFACE -Wall -Wextra)
if(VERDOLINA_WERROR)
  target_compile_options(verdolina_flags INTERFACE -Werror)
endif()
# g++ 12 at -O2/-O3 reports a literal joined to a std::string as an
# overlapping copy (-Wrestrict) where none can occur; later versions do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(verdolina_flags INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-restrict>)
endif()
target_compile_definitions(verdolina_flags INTERFACE
  VERDOLINA_VERSION="${PROJECT_VERSION}")
# Release is what users run: line tables (-g1) let the unhandled-exception
# hook write the file and line of the program's own frames. They change no
# code and are not loaded at start-up; only a written trace reads them, and
# compressed at link time they add about two thirds to the program's size
# instead of tripling it.
# Every build compresses its linked debug sections: a Debug build with the
# sanitizers has well over a hundred test programs of 150 MB each otherwise.
if(NOT WIN32)
  target_compile_options(verdolina_flags INTERFACE $<$<CONFIG:Release,MinSizeRel>:-g1>)
  target_link_options(verdolina_flags INTERFACE -gz)
endif()

# lld links a sanitizer test binary in a tenth of the time ld.bfd takes, and
# compresses its debug sections on every core; with well over a hundred test
# programs the links are otherwise most of a build.
if(NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VERDOLINA_HAVE_LLD)
  if(VERDOLINA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(VERDOLINA_FUZZ)
  # Coverage for libFuzzer in every library the targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VERDOLINA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Every sanitizer check keeps a record that points at its source file; in a
  # position-independent program each pointer is a relocation, hundreds of
  # megabytes of them per test binary, stored on disk and applied at every
  # start of every test process. A fixed-address program resolves them at link.
  if(NOT WIN32)
    add_link_options(-no-pie)
  endif()
endif()

# Qt's meta-object compiler runs only for targets that declare meta-objects:
# otherwise each target still compiles an empty generated source (with the
# precompiled header), over five hundred of them in a build with the tests.
function(verdolina_moc_only_if_needed target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS srcs)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    get_filename_component(stem "${src}" NAME_WE)
    get_filename_component(folder "${src}" DIRECTORY)
    foreach(f "${src}" "${folder}/${stem}.h" "${folder}/${stem}_p.h")
      if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
        file(STRINGS "${f}" hit REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hit)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# verdolina_module(NAME SOURCES ... DEPS ...): the static library verdolina_NAME
# for src/NAME, with src/ on the include path so headers read "module/header.h".
# The libraries that most symbols resolve to, put first among a program's
# libraries: the loader searches the libraries in that order for every
# symbol of every library it loads, and with Qt behind twenty others that
# search was the larger part of the program's time before its entry. Qt's
# files go in as link options, ahead of everything CMake orders itself.
# The C library goes first of all: no library the program loads means to
# stand in for a function of it (libbsd's few are already found behind it).
if(NOT WIN32)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
    OUTPUT_VARIABLE verdolina_libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${verdolina_libc}" OR NOT EXISTS "${verdolina_libc}")
    set(verdolina_libc "")
  endif()
endif()
function(verdolina_libraries_first target)
  if(WIN32)
    return()
  endif()
  target_link_options(${target} PRIVATE ${verdolina_libc}
    "$<TARGET_LINKER_FILE:Qt6::Core>" "$<TARGET_LINKER_FILE:Qt6::Gui>" "$<TARGET_LINKER_FILE:Qt6::Widgets>"
    "$<TARGET_LINKER_FILE:spdlog::spdlog>")
  target_link_libraries(${target} PRIVATE stdc++ OpenSSL::Crypto)
endfunction()

function(verdolina_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(verdolina_${name} STATIC ${M_SOURCES})
  add_library(verdolina::${name} ALIAS verdolina_${name})
  target_include_directories(verdolina_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(verdolina_${name} PUBLIC ${M_DEPS} PRIVATE verdolina_flags)
  verdolina_moc_only_if_needed(verdolina_${name})
  if(VERDOLINA_PCH AND NOT name STREQUAL "platform")
    verdolina_library_pch_host()
    target_precompile_headers(verdolina_${name} REUSE_FROM verdolina_library_pch)
    # The shared header is C++ only.
    foreach(src IN LISTS M_SOURCES)
      if(src MATCHES "\\.c$")
        set_source_files_properties("${src}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
endfunction()

# The libraries share one precompiled header through a host library, as the
# tests do: a sanitizer build's header is over 300 MB, and one per library
# filled a build machine's disk. The host has only the defines every library
# but the Qt-free platform shares (g++ takes a precompiled header only where
# each macro defined when it was made is defined alike) and reaches Gui and
# Widgets by their include folders alone.
function(verdolina_library_pch_host)
  if(TARGET verdolina_library_pch)
    return()
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/verdolina_library_pch.cpp" "// Host of the libraries' shared precompiled header.\n")
  add_library(verdolina_library_pch STATIC EXCLUDE_FROM_ALL "${CMAKE_BINARY_DIR}/verdolina_library_pch.cpp")
  set_target_properties(verdolina_library_pch PROPERTIES AUTOMOC OFF)
  target_link_libraries(verdolina_library_pch PRIVATE Qt6::Core verdolina_flags)
  target_include_directories(verdolina_library_pch PRIVATE "${CMAKE_SOURCE_DIR}/src"
    "$<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>"
    "$<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>")
  target_precompile_headers(verdolina_library_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/precompiled.h>")
endfunction()

# ccache caches a source that uses a precompiled header only when g++ names
# the header in its preprocessed output (and with pch_defines and time_macros
# in CCACHE_SLOPPINESS).
if(VERDOLINA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# A test's own code is compiled without optimisation in every build: what an
# optimised build checks is the program's code, which the tests link from the
# optimised libraries, and optimising the tests' own sources (GoogleTest's
# macros, fixtures, braced rows) took more of a Release build than the whole
# program.
function(verdolina_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O0>)
endfunction()

# The tests share one precompiled header (with GoogleTest) through a host
# program compiled with the flags of the heaviest test: one test binary is
# mostly one source file, so a header of its own would cost more than it saves.
function(verdolina_test_pch_host)
  if(NOT VERDOLINA_PCH OR TARGET verdolina_test_pch)
    return()
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/verdolina_test_pch.cpp" "int main() { return 0; }\n")
  add_executable(verdolina_test_pch EXCLUDE_FROM_ALL "${CMAKE_BINARY_DIR}/verdolina_test_pch.cpp")
  set_target_properties(verdolina_test_pch PROPERTIES AUTOMOC OFF)
  # g++ takes a precompiled header only where every macro defined when it was
  # made is defined alike, so the host has the defines all Qt tests share and
  # reaches Gui and Widgets by their include folders alone.
  target_link_libraries(verdolina_test_pch PRIVATE Qt6::Core GTest::gtest GTest::gmock verdolina_flags)
  target_include_directories(verdolina_test_pch PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src"
    "$<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>"
    "$<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>")
  target_compile_definitions(verdolina_test_pch PRIVATE VERDOLINA_PCH_TESTS
    VERDOLINA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VERDOLINA_DEPS_DIR="${VERDOLINA_DEPS_DIR}")
  verdolina_test_code_options(verdolina_test_pch)
  target_precompile_headers(verdolina_test_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/precompiled.h")
endfunction()

# verdolina_test(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest binary,
# its tests registered with CTest. Widget tests get the offscreen platform.
function(verdolina_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${T_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} verdolina_test_main GTest::gtest GTest::gmock verdolina_flags)
  verdolina_moc_only_if_needed(test_${name})
  verdolina_test_code_options(test_${name})
  target_include_directories(test_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(test_${name} PRIVATE
    VERDOLINA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VERDOLINA_DEPS_DIR="${VERDOLINA_DEPS_DIR}")
  # The Qt-free platform tests are compiled with other settings than the host.
  if(VERDOLINA_PCH AND NOT name MATCHES "^platform")
    verdolina_test_pch_host()
    target_compile_definitions(test_${name} PRIVATE VERDOLINA_PCH_TESTS)
    target_precompile_headers(test_${name} REUSE_FROM verdolina_test_pch)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # One CTest test per binary, run through the emulator (Wine): listing the
    # tests would start the emulator at build time.
    add_test(NAME test_${name} COMMAND test_${name})
    set_tests_properties(test_${name} PROPERTIES LABELS "${T_LABELS}")
  else()
    include(GoogleTest)
    gtest_discover_tests(test_${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${T_LABELS}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# verdolina_bench(NAME SOURCES ... DEPS ...): one Google Benchmark binary.
function(verdolina_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main verdolina_flags)
  verdolina_moc_only_if_needed(bench_${name})
  # The same false report as in the tests' braced rows of SQL values.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(bench_${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-maybe-uninitialized>)
  endif()
  target_include_directories(bench_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_compile_definitions(bench_${name} PRIVATE VERDOLINA_DEPS_DIR="${VERDOLINA_DEPS_DIR}")
endfunction()

# verdolina_fuzz(NAME SOURCES ... DEPS ...): a libFuzzer target fuzz_NAME when
# built with clang (VERDOLINA_FUZZ); with any other build it is linked against
# the replay driver and run over its corpus and a bounded random run by CTest,
# so every target is exercised in every test run.
function(verdolina_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS} verdolina_flags)
  target_include_directories(fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  verdolina_moc_only_if_needed(fuzz_${name})
  if(VERDOLINA_FUZZ)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}/fuzz/replay_driver.cpp")
    set(corpus "${CMAKE_SOURCE_DIR}/fuzz/corpus/${name}")
    add_test(NAME fuzz_${name} COMMAND fuzz_${name} "${corpus}" --random-runs=3000)
    set_tests_properties(fuzz_${name} PROPERTIES LABELS "fuzz" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# verdolina_test_folder(PREFIX DEPS ...): one test binary PREFIX_<stem> per
# test_<stem>.cpp in the calling folder, each linked with DEPS.
function(verdolina_test_folder prefix)
  cmake_parse_arguments(F "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(src IN LISTS tests)
    get_filename_component(stem "${src}" NAME_WE)
    string(REGEX REPLACE "^test_" "${prefix}_" name "${stem}")
    verdolina_test(${name} SOURCES "${src}" DEPS ${F_DEPS} LABELS ${F_LABELS})
  endforeach()
endfunction()
