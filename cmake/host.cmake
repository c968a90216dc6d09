# The native build: everything that needs no Windows API, for unit tests and fuzzers.

set(native_options -Wall -Wextra)
if(TESSARINE_SANITIZE)
    list(APPEND native_options -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
if(TESSARINE_FUZZ)
    # A change to the ignore list needs a clean build (--clean-first): the objects do not depend
    # on it.
    list(APPEND native_options -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                -fno-sanitize-recover=all
                "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/cmake/fuzz_coverage_ignorelist.txt")
    add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(${native_options})
# The assets' library (its expander among them) was made before this file was read: it takes the
# same checks and, in the fuzz build, the same coverage.
target_compile_options(tessarine_assets PRIVATE ${native_options})

if(TESSARINE_FUZZ)
    # The fuzzers reach the text routines, the server, the page's texts and presence, and the
    # routes. The rest answers with std::expected, which this clang (14) does not get from the
    # standard library it builds with.
    list(FILTER portable_sources INCLUDE REGEX
         "/src/(base|server)/|/src/page/page_(text|presence)\\.cpp$|/src/[a-z]+/(routes|install_request|folder_picker)\\.cpp$")
    set(posix_sources "")
endif()
add_library(tessarine_portable STATIC ${portable_sources} ${posix_sources})
target_include_directories(tessarine_portable PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_compile_definitions(tessarine_portable PUBLIC TESSARINE_WEB_ADDRESS="${TESSARINE_WEB_ADDRESS}"
                                                   TESSARINE_VERSION="${TESSARINE_VERSION}")
target_link_libraries(tessarine_portable PUBLIC tessarine_assets)

if(TESSARINE_FUZZ)
    include(cmake/fuzz.cmake OPTIONAL)
else()
    include(GoogleTest)
    add_executable(unit_tests ${portable_tests})
    target_include_directories(unit_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_link_libraries(unit_tests PRIVATE tessarine_portable GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(unit_tests)
endif()

# The layering of the product's folders, checked on every test run; the second test shows that the
# check catches an upward include.
add_test(NAME include_order
         COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
                 -P "${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake")
add_test(NAME include_order_refuses_an_upward_include
         COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/include_order/bad"
                 -P "${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake")
set_tests_properties(include_order_refuses_an_upward_include PROPERTIES
                     PASS_REGULAR_EXPRESSION "host may not include storage")

# The test command's check of the Linux home (scripts/test.sh) finds the product's files there.
add_test(NAME product_leftovers
         COMMAND bash "${CMAKE_SOURCE_DIR}/tests/leftovers/finds_the_products_files.sh"
                 "${CMAKE_SOURCE_DIR}/scripts")

# Rules of the product's sources that the compiler does not check, each with a source that breaks
# it: no std::filesystem, no default argument that reaches the system, and no call that links the
# C library's formatter into the executable.
foreach(rule IN ITEMS filesystem system_defaults formatter)
    add_test(NAME sources_${rule}
             COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" -DCHECK=${rule}
                     -P "${CMAKE_SOURCE_DIR}/cmake/check_sources.cmake")
    add_test(NAME sources_${rule}_refuses_a_breach
             COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tests/source_checks/bad"
                     -DCHECK=${rule} -P "${CMAKE_SOURCE_DIR}/cmake/check_sources.cmake")
endforeach()
set_tests_properties(sources_filesystem_refuses_a_breach PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/storage/walk.cpp: #include <filesystem>")
set_tests_properties(sources_formatter_refuses_a_breach PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/host/process_id.cpp: std::to_wstring\\(")
set_tests_properties(sources_system_defaults_refuses_a_breach PROPERTIES
                     PASS_REGULAR_EXPRESSION "src/setup/course.h: = host::system_files\\(\\)")

include(cmake/packaging.cmake)

# A catalogue that lacks a key of the English one stops the build of the texts.
add_test(NAME texts_refuse_a_missing_key
         COMMAND "${CMAKE_COMMAND}" "-DTEXTS_DIR=${CMAKE_SOURCE_DIR}/tests/texts" "-DLANGUAGES=en;de"
                 -DPSEUDO=qps-ploc "-DPAGES=${CMAKE_SOURCE_DIR}/tests/texts/page.html"
                 "-DHEADER=${CMAKE_BINARY_DIR}/texts_test/text_keys.h"
                 "-DSOURCE=${CMAKE_BINARY_DIR}/texts_test/text_table.cpp"
                 "-DTEXTS=${CMAKE_BINARY_DIR}/texts_test/texts.txt"
                 -P "${CMAKE_SOURCE_DIR}/cmake/build_texts.cmake")
set_tests_properties(texts_refuse_a_missing_key PROPERTIES
                     PASS_REGULAR_EXPRESSION "de.txt has no text for the key cancel")

# Each fault that stops the build of the texts, a catalogue pair for each: folder, languages (with
# commas), what the build says.
set(text_faults
    empty "en,de" "de.txt: the text of cancel is empty"
    untranslated "en,de" "de.txt: the text of cancel is the English one"
    plural "en,de" "de.txt has count_few, a plural form that its language has not"
    right_to_left "en,ar" "ar.txt: in the text of folder_text, {folder} must stand between")
while(text_faults)
    list(POP_FRONT text_faults fault languages expected)
    string(REPLACE "," ";" languages "${languages}")
    add_test(NAME texts_refuse_${fault}
             COMMAND "${CMAKE_COMMAND}" "-DTEXTS_DIR=${CMAKE_SOURCE_DIR}/tests/texts/${fault}"
                     "-DLANGUAGES=${languages}" "-DPSEUDO=qps-ploc;qps-plocm" "-DRIGHT_TO_LEFT=ar;qps-plocm"
                     "-DPAGES=${CMAKE_SOURCE_DIR}/tests/texts/page.html"
                     "-DHEADER=${CMAKE_BINARY_DIR}/texts_test/${fault}/text_keys.h"
                     "-DSOURCE=${CMAKE_BINARY_DIR}/texts_test/${fault}/text_table.cpp"
                     "-DTEXTS=${CMAKE_BINARY_DIR}/texts_test/${fault}/texts.txt"
                     -P "${CMAKE_SOURCE_DIR}/cmake/build_texts.cmake")
    string(REPLACE "{" "\\{" expected "${expected}")
    string(REPLACE "}" "\\}" expected "${expected}")
    # CMake breaks a long message into lines.
    string(REPLACE " " "[ \n]+" expected "${expected}")
    set_tests_properties(texts_refuse_${fault} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endwhile()
