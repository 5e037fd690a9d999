# Every suite that ctest runs: the Windows program and its tests under Wine, the
# node suites, and the checked builds with their tests.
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
    set_tests_properties(${suite}.${name} PROPERTIES ENVIRONMENT "${NODE_ENV}" LABELS ${suite} TIMEOUT 600)
  endforeach()
endforeach()

# The checked builds under the test command: "sanitize" runs the unit tests and
# the host's process-level tests on the sanitized program; "fuzz" builds every
# fuzz target and runs it over its seed corpus. Each build is a test (a fixture)
# that the others of its label need; it runs alone, so that the browser tests'
# time limits never meet a compiler using every core.
if(NOT ZELFIRA_SANITIZE AND NOT ZELFIRA_FUZZ)
  add_test(NAME sanitize.build COMMAND sh -c "cmake --preset sanitize >/dev/null && cmake --build --preset sanitize"
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(sanitize.build PROPERTIES FIXTURES_SETUP sanitize_build LABELS sanitize TIMEOUT 3600 RUN_SERIAL TRUE)
  set(SANITIZE_DIR ${CMAKE_SOURCE_DIR}/build/sanitize)
  set(SANITIZE_ENV "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
  get_property(unit_programs GLOBAL PROPERTY ZELFIRA_UNIT_PROGRAMS)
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

  add_test(NAME fuzz.build COMMAND sh -c "cmake --preset fuzz >/dev/null && cmake --build --preset fuzz"
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP fuzz_build LABELS fuzz TIMEOUT 3600 RUN_SERIAL TRUE)
  foreach(name body json_scan probe news docx request)
    # What a run adds goes to the first folder, the build's, never to the seeds.
    set(found ${CMAKE_BINARY_DIR}/fuzz-found/${name})
    add_test(NAME fuzz.${name} COMMAND sh -c "mkdir -p \"$1\" && exec \"$2\" -runs=2000 -seed=1 \"$1\" \"$3\"" fuzz
             ${found} ${CMAKE_SOURCE_DIR}/build/fuzz/fuzz/${name}_fuzz ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES FIXTURES_REQUIRED fuzz_build LABELS fuzz TIMEOUT 600)
  endforeach()
endif()

# The Debian package: made by its preset (a fixture, in build/deb), then
# checked (tests/package/deb.test.mjs): lintian, the validators of the desktop
# entry and the AppStream data, its fields and file list, and the program
# unpacked from it.
if(NOT ZELFIRA_SANITIZE AND NOT ZELFIRA_FUZZ)
  add_test(NAME package.build COMMAND ${CMAKE_COMMAND} --workflow --preset deb WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(package.build PROPERTIES FIXTURES_SETUP deb LABELS package TIMEOUT 3600 RUN_SERIAL TRUE)
  add_test(NAME package.deb COMMAND ${NODE} --test --test-reporter=spec ${CMAKE_SOURCE_DIR}/tests/package/deb.test.mjs
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(package.deb PROPERTIES FIXTURES_REQUIRED deb LABELS package TIMEOUT 600
    ENVIRONMENT "ZELFIRA_SOURCE=${CMAKE_SOURCE_DIR};NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules;ZELFIRA_DEB_FILE=${CMAKE_SOURCE_DIR}/build/deb/zelfira_${PROJECT_VERSION}_amd64.deb")
endif()
