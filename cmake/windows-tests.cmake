# The Windows build inside the Linux build: cross-built with MinGW-w64 into
# <build>/windows (the preset "windows" of CMakePresets.json makes the same
# build on its own), the program as it ships (Release), with its unit tests
# and the stand-in for Edge. Under the label
# "windows": its unit tests run under Wine in a fresh Wine prefix, its
# resources are read back from zelfira.exe, and the program itself runs
# under Wine (tests/windows/).
find_program(ZELFIRA_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(ZELFIRA_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT ZELFIRA_MINGW_CXX OR NOT ZELFIRA_WINE)
  message(STATUS "No MinGW-w64 or Wine: the Windows build and its tests are left out (tools/setup --test installs them)")
  return()
endif()

# The build is a test (a fixture) that the others of the label need, so that
# only a run of the label builds it.
set(windows_build ${CMAKE_BINARY_DIR}/windows)
add_test(NAME windows.build
  COMMAND sh -c "cmake -S \"$1\" -B \"$2\" -G Ninja \"-DCMAKE_TOOLCHAIN_FILE=$1/cmake/mingw-w64.cmake\" -DCMAKE_BUILD_TYPE=Release -DZELFIRA_TESTS=ON -DCMAKE_UNITY_BUILD=ON \"-DZELFIRA_SITE_HOME=$3\" >/dev/null && cmake --build \"$2\""
          windows-build ${CMAKE_SOURCE_DIR} ${windows_build} ${ZELFIRA_SITE_HOME})
zelfira_checked_build(windows.build windows windows_build)

# The layers whose unit tests the Windows build makes (host/CMakeLists.txt).
set(ZELFIRA_WINDOWS_TESTS base platform session server store docx news)

# One Wine prefix for the unit tests, made fresh before the first and removed
# after the last (tools/wine-test).
set(wine_prefix ${windows_build}/wine-prefix)
add_test(NAME windows.prefix COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-test start ${wine_prefix})
add_test(NAME windows.prefix.end COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-test stop ${wine_prefix})
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)
set_tests_properties(windows.prefix.end PROPERTIES FIXTURES_CLEANUP wine LABELS windows TIMEOUT 120)
foreach(layer IN LISTS ZELFIRA_WINDOWS_TESTS)
  add_test(NAME windows.${layer}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-test run ${wine_prefix}
                   ${windows_build}/host/${layer}/${layer}_tests.exe --gtest_brief=1)
  set_tests_properties(windows.${layer} PROPERTIES FIXTURES_REQUIRED "wine;windows_build" LABELS windows TIMEOUT 600)
endforeach()

# The program file's resources and imports, and the program under Wine in a
# prefix of its own.
file(GLOB windows_suite CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.test.mjs)
foreach(file IN LISTS windows_suite)
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME windows.${name} COMMAND ${NODE} --test --test-reporter=spec ${file}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED windows_build LABELS windows TIMEOUT 600
    ENVIRONMENT "ZELFIRA_WINDOWS_BUILD=${windows_build};ZELFIRA_SOURCE=${CMAKE_SOURCE_DIR};NODE_PATH=${CMAKE_SOURCE_DIR}/node_modules")
endforeach()
