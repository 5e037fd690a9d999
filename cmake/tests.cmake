# Every suite that ctest runs: the Windows program and its tests under Wine, the
# node suites, and the checked builds with their tests.

# A checked build (the Windows program, sanitize with fuzz, the Debian package) is
# a test of its own: the fixture that the tests of its label need, so that only
# a run of that label builds it. The builds start before the other tests (their
# cost) and one after another (one lock), each compiling on every core and one
# more (the suites beside them spend much of their time waiting for a page or
# a program, and the extra compiler fills those gaps); the other suites run
# beside them and wait for what they mean, not for an idle machine. A build
# takes one of ctest's places like any test: one that asked for more would wait
# until as many were free at once, which the short tests coming and going never
# leave. The Windows and sanitizers' builds compile every library and program
# as one unit (the sources of a target joined), which parses the standard
# headers, GoogleTest and the JSON library once per target instead of once per
# file; the test build compiles the program's sources file by file, so a file
# that does not build on its own still fails (its test programs as one unit
# each), and the package's build takes those objects from its compiler cache.
cmake_host_system_information(RESULT ZELFIRA_CORES QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR ZELFIRA_BUILD_JOBS "${ZELFIRA_CORES} + 1")
function(zelfira_checked_build test label fixture)
  set_tests_properties(${test} PROPERTIES FIXTURES_SETUP ${fixture} LABELS "${label}" TIMEOUT 3600
                       RESOURCE_LOCK compiler COST 10000 ENVIRONMENT CMAKE_BUILD_PARALLEL_LEVEL=${ZELFIRA_BUILD_JOBS})
endfunction()
# (Not again in the checked builds, which test this system's program.)
if(NOT ZELFIRA_SANITIZE AND NOT ZELFIRA_FUZZ)
  include(cmake/windows-tests.cmake)
endif()

set(NODE_ENV "ZELFIRA_BIN=$<TARGET_FILE:zelfira>;ZELFIRA_SOURCE=${CMAKE_SOURCE_DIR};NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
foreach(suite core process browser)
  file(GLOB SUITE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${suite}/*.test.mjs)
  foreach(file IN LISTS SUITE_FILES)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME ${suite}.${name} COMMAND ${NODE} --test --test-reporter=spec ${file}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${suite}.${name} PROPERTIES ENVIRONMENT "${NODE_ENV}" LABELS ${suite} TIMEOUT 1800)
  endforeach()
endforeach()

# The checked build under the test command, one for two labels: "sanitize"
# runs the unit tests and the host's process-level tests on the sanitized
# program; "fuzz" runs every fuzz target over its seed corpus. It builds only
# those programs, the instrumented libraries once for both.
if(NOT ZELFIRA_SANITIZE AND NOT ZELFIRA_FUZZ)
  get_property(unit_programs GLOBAL PROPERTY ZELFIRA_UNIT_PROGRAMS)
  set(sanitize_targets zelfira)
  foreach(program IN LISTS unit_programs)
    get_filename_component(name ${program} NAME)
    list(APPEND sanitize_targets ${name})
  endforeach()
  include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
  foreach(name IN LISTS FUZZ_TARGETS)
    list(APPEND sanitize_targets ${name}_fuzz)
  endforeach()
  list(JOIN sanitize_targets " " sanitize_targets)
  add_test(NAME sanitize.build COMMAND sh -c "cmake --preset sanitize >/dev/null && cmake --build --preset sanitize --target ${sanitize_targets}"
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  zelfira_checked_build(sanitize.build "sanitize;fuzz" sanitize_build)
  set(SANITIZE_DIR ${CMAKE_SOURCE_DIR}/build/sanitize)
  set(SANITIZE_ENV "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  foreach(program IN LISTS unit_programs)
    get_filename_component(name ${program} NAME)
    add_test(NAME sanitize.${name} COMMAND ${SANITIZE_DIR}/${program})
    set_tests_properties(sanitize.${name} PROPERTIES FIXTURES_REQUIRED sanitize_build LABELS sanitize
                         ENVIRONMENT "${SANITIZE_ENV}" TIMEOUT 600)
  endforeach()
  foreach(name host strict)
    add_test(NAME sanitize.process.${name} COMMAND ${NODE} --test --test-reporter=spec ${CMAKE_SOURCE_DIR}/tests/process/${name}.test.mjs
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(sanitize.process.${name} PROPERTIES FIXTURES_REQUIRED sanitize_build LABELS sanitize TIMEOUT 600
      ENVIRONMENT "ZELFIRA_BIN=${SANITIZE_DIR}/zelfira;ZELFIRA_SOURCE=${CMAKE_SOURCE_DIR};NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules;${SANITIZE_ENV}")
  endforeach()

  # The request reader and the body decoder read inputs as long as a request
  # can be, with their dictionaries (fuzz/README.md).
  set(FUZZ_OPTIONS_request -max_len=2097152 -dict=${CMAKE_SOURCE_DIR}/fuzz/http.dict)
  set(FUZZ_OPTIONS_body -max_len=2097152 -dict=${CMAKE_SOURCE_DIR}/fuzz/json.dict)
  foreach(name IN LISTS FUZZ_TARGETS)
    # What a run adds goes to the first folder, the build's, never to the seeds.
    set(found ${CMAKE_BINARY_DIR}/fuzz-found/${name})
    add_test(NAME fuzz.${name} COMMAND sh -c "mkdir -p \"$1\" && f=$1 p=$2 s=$3 && shift 3 && exec \"$p\" -runs=2000 -seed=1 \"$@\" \"$f\" \"$s\"" fuzz
             ${found} ${SANITIZE_DIR}/fuzz/${name}_fuzz ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${FUZZ_OPTIONS_${name}})
    set_tests_properties(fuzz.${name} PROPERTIES FIXTURES_REQUIRED sanitize_build LABELS fuzz TIMEOUT 600)
  endforeach()
endif()

# The Debian package: made by its preset (a fixture, in build/deb), then
# checked (tests/package/deb.test.mjs): lintian, the validators of the desktop
# entry and the AppStream data, its fields and file list, and the program
# unpacked from it.
if(NOT ZELFIRA_SANITIZE AND NOT ZELFIRA_FUZZ)
  # The preset's workflow, step by step, with the test build's compiler cache.
  add_test(NAME package.build COMMAND sh -c "cmake --preset deb -DZELFIRA_CCACHE=ON >/dev/null && cmake --build --preset deb && cpack --preset deb"
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  zelfira_checked_build(package.build package deb)
  add_test(NAME package.deb COMMAND ${NODE} --test --test-reporter=spec ${CMAKE_SOURCE_DIR}/tests/package/deb.test.mjs
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(package.deb PROPERTIES FIXTURES_REQUIRED deb LABELS package TIMEOUT 600
    ENVIRONMENT "ZELFIRA_SOURCE=${CMAKE_SOURCE_DIR};NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules;ZELFIRA_DEB_FILE=${CMAKE_SOURCE_DIR}/build/deb/zelfira_${PROJECT_VERSION}_amd64.deb")
endif()

# The longest suites start first, so that the short ones fill the gaps at the
# end rather than a long one starting last: ctest runs tests in descending
# COST, these until it has measured its own (Testing/Temporary/CTestCostData.txt
# in the build folder). Seconds on a loaded 2-core machine. The checked builds
# come before all (10000, zelfira_checked_build): the Windows build first, then
# the sanitizers' (one whole run each: 934 s so, 994 s the other way round,
# where the sanitizers' build took twice as long beside the first suites),
# then the package, made from the test build's objects.
set(ZELFIRA_SUITE_COSTS
  windows.build 10002 sanitize.build 10001
  browser.game-look 300 browser.game-look-full 240 browser.screens 220 browser.library 210
  browser.game 210 process.pdf 120 browser.pictures 120 browser.editor 120 browser.editor-fit 120
  browser.output 115 browser.kit 85 browser.smoke 85 browser.game-host 75 browser.shell 65
  browser.game-look-phone 65 process.host 65 browser.game-look-axe-full 65 browser.editor-a11y 60
  sanitize.process.host 90 docx.roundtrip 40)
while(ZELFIRA_SUITE_COSTS)
  list(POP_FRONT ZELFIRA_SUITE_COSTS suite cost)
  if(TEST ${suite})
    set_tests_properties(${suite} PROPERTIES COST ${cost})
  endif()
endwhile()
# Once ctest has measured the builds it orders them by their own times: each
# waits for the one before it instead, when both are in the run.
if(TEST windows.build AND TEST sanitize.build)
  set_tests_properties(sanitize.build PROPERTIES DEPENDS windows.build)
endif()
if(TEST sanitize.build AND TEST package.build)
  set_tests_properties(package.build PROPERTIES DEPENDS sanitize.build)
elseif(TEST windows.build AND TEST package.build)
  set_tests_properties(package.build PROPERTIES DEPENDS windows.build)
endif()
