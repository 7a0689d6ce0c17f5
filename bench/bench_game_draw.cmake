# The drawing benchmark loads the sheets the build made in its package folder.
target_compile_definitions(bench_game_draw PRIVATE BRINDLEMARK_PACKAGE_DIR="${BRINDLEMARK_PACKAGE_DIR}")
add_dependencies(bench_game_draw art_sheets)
