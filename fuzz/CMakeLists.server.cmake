# kivo-server's request fuzz target, for fuzz/CMakeLists.txt to include. It needs only
# kivo_server_lib (which brings nlohmann_json, SQLite, libsodium, cpp-httplib, stb and
# kivo_runtime); the libFuzzer engine or the replay main is the including file's choice:
# KIVO_FUZZ_ENGINE names what to link (for example -fsanitize=fuzzer, or a replay main's
# library), and the seed corpus is fuzz/corpus/server_request.
add_executable(server_request_fuzz ${CMAKE_CURRENT_LIST_DIR}/server_request_fuzz.cpp)
target_include_directories(server_request_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(server_request_fuzz PRIVATE kivo_server_lib ${KIVO_FUZZ_ENGINE})
set(KIVO_SERVER_FUZZ_CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/server_request)
