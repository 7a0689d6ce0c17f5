# The script benchmark builds its world with the game tests' text world, which runs it under the
# application tests' headless test application.
target_sources(bench_levels_scripts PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/text_world_support.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/app/app_test_support.cpp)
target_include_directories(bench_levels_scripts PRIVATE ${PROJECT_SOURCE_DIR}/tests)
