# Dependencies of the Windows program, cross-built with MinGW-w64
# (cmake/mingw-w64.cmake). Included by the top CMakeLists.txt in place of the
# Linux packages.
enable_language(RC)

# nlohmann-json and Boost (Beast's HTTP parser) are headers only: the host's
# copies serve, seen through a folder that holds them alone (the host's include
# folder would hide the cross compiler's system headers).
set(cross_headers ${CMAKE_BINARY_DIR}/cross-headers)
file(MAKE_DIRECTORY ${cross_headers})
foreach(name nlohmann boost)
  find_path(found_${name} ${name} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  file(CREATE_LINK ${found_${name}}/${name} ${cross_headers}/${name} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${cross_headers})
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${cross_headers})

# zlib from libz-mingw-w64-dev, linked in.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

# GoogleTest from the sources Debian ships (googletest), built with this
# compiler and without this project's warning flags (it names its targets
# GTest::gtest and GTest::gtest_main, as the Linux package does).
if(ZELFIRA_TESTS)
  if(NOT EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
    message(FATAL_ERROR "Missing Debian package: googletest (the sources the Windows unit tests are built from)\n"
      "tools/setup --test installs it, or configure with -DZELFIRA_TESTS=OFF to build the program alone.")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")
endif()

# The build-time embedder runs here, so it is built with this machine's
# compiler.
find_program(ZELFIRA_HOST_CXX NAMES c++ g++ REQUIRED)
set(ZELFIRA_EMBED ${CMAKE_BINARY_DIR}/host-tools/embed)
add_custom_command(
  OUTPUT ${ZELFIRA_EMBED}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-tools
  COMMAND ${ZELFIRA_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o ${ZELFIRA_EMBED} ${CMAKE_SOURCE_DIR}/tools/embed.cc
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/embed.cc
  COMMENT "Building embed for this machine")
