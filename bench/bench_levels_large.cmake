# The large-level benchmark writes its levels with the level maker's writer.
target_link_libraries(bench_levels_large PRIVATE level_maker_core platform)
