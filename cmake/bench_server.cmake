# The loopback server benchmark: Tessarine.exe's heartbeat round trip and start-up against a
# minimal Winsock server, built with everything else but never run by ctest. Run it under Wine, in
# a prefix of its own, with
#   cmake --build BUILD --target run_server_bench
# (run_benchmarks, when cmake/bench.cmake is included before this file, runs it too). Like
# run_benchmarks, the target stays out of the terminal pool: there ninja hands the command a pipe
# beyond the standard ones, which an Xvfb started by wine-run.sh would inherit and hold open.
if(NOT WIN32)
    return()
endif()

add_executable(baseline_server "${CMAKE_SOURCE_DIR}/bench/baseline_server.cpp")
target_link_libraries(baseline_server PRIVATE ws2_32)
target_link_options(baseline_server PRIVATE -municode)

add_executable(server_bench "${CMAKE_SOURCE_DIR}/bench/server_bench.cpp"
                            "${CMAKE_SOURCE_DIR}/tests/support/harness.cpp")
target_include_directories(server_bench PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(server_bench PRIVATE tessarine_core ws2_32)
target_link_options(server_bench PRIVATE -municode)
add_dependencies(server_bench Tessarine baseline_server)

add_custom_target(run_server_bench
    COMMAND "${CMAKE_COMMAND}" -E env TESSARINE_WINE_PREFIX=bench
            "${CMAKE_SOURCE_DIR}/cmake/wine-run.sh" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:server_bench>"
    DEPENDS server_bench
    VERBATIM)
if(TARGET run_benchmarks)
    add_dependencies(run_benchmarks run_server_bench)
endif()
