# The JSON benchmark compares the engine's reader with two common libraries
# (header-only; needed by this benchmark alone).
find_package(nlohmann_json 3 REQUIRED)
find_package(RapidJSON REQUIRED)
target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
target_include_directories(${name} PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
