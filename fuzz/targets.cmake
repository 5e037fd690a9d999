# The fuzz targets by name: fuzz/<name>_fuzz.cc, seeds in fuzz/corpus/<name>/
# (read by fuzz/CMakeLists.txt, and by cmake/tests.cmake, which runs each).
set(FUZZ_TARGETS body json_scan probe news docx request)
