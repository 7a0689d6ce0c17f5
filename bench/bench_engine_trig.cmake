# trigcheck: the exhaustive check of the correctly rounded trigonometry against
# MPFR. MPFR is needed by this tool and the engine tests only, never by the
# engine library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPFR REQUIRED IMPORTED_TARGET mpfr)
add_executable(trigcheck ${CMAKE_CURRENT_SOURCE_DIR}/trigcheck.cpp)
target_link_libraries(trigcheck PRIVATE engine PkgConfig::MPFR)
