# The libFuzzer targets: one program per fuzz/NAME_fuzz.cpp, named NAME_fuzz, over the portable
# library (which host.cmake has already built with the fuzzer's coverage and the sanitizers).
# scripts/fuzz.sh runs them on the seed corpora in fuzz/corpus/NAME.

# The expander of the packed assets is checked against zlib (zlib1g-dev).
find_package(ZLIB REQUIRED)

file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp")
foreach(file IN LISTS fuzz_sources)
    get_filename_component(name "${file}" NAME_WE)
    add_executable(${name} "${file}")
    target_link_libraries(${name} PRIVATE tessarine_portable)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
target_link_libraries(inflate_fuzz PRIVATE ZLIB::ZLIB)
