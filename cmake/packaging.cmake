# The winget manifests in packaging/winget, checked against the vendored schemas (python3-yaml and
# python3-jsonschema); the second test shows that the check catches a manifest the schema refuses.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TESSARINE_WINGET_SCHEMAS "${TESSARINE_SHARED_DIR}/vendor/winget-schemas"
    CACHE PATH "winget's manifest JSON schemas (v1.10.0 and v1.28.0 folders)")
set(check_manifests "${CMAKE_SOURCE_DIR}/packaging/winget/check_manifests.py")
add_test(NAME winget_manifests
         COMMAND Python3::Interpreter "${check_manifests}" "${TESSARINE_WINGET_SCHEMAS}" "${PROJECT_VERSION}")
add_test(NAME winget_manifests_refuse_a_bad_manifest
         COMMAND Python3::Interpreter "${check_manifests}" "${TESSARINE_WINGET_SCHEMAS}" "${PROJECT_VERSION}"
                 "${CMAKE_SOURCE_DIR}/tests/packaging/bad")
set_tests_properties(winget_manifests_refuse_a_bad_manifest PROPERTIES
                     PASS_REGULAR_EXPRESSION "Scope: 'everyone' is not one of")
