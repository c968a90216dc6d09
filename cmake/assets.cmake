# Turns the asset files into constant data in the executable's read-only image. Each is packed
# first (cmake/pack_asset.py: compressed, with its size and CRC-32; assets/packed.h reads it back),
# then a generated assembly file pulls the packed file in with .incbin, so the lengths always
# follow the files.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(webview2_loader_sha256 465a7ddfb3a0da4c3965daf2ad6ac7548513f42329b58aebc337311c10ea0a6f)
set(webview2_how_to_obtain
    "Take WebView2Loader.dll from Microsoft's WebView2 SDK, NuGet package Microsoft.Web.WebView2 "
    "version 1.0.2592.51 (build/native/x64/WebView2Loader.dll in the restored package), and pass "
    "its path with -DTESSARINE_WEBVIEW2_LOADER=/path/to/WebView2Loader.dll.")
if(NOT EXISTS "${TESSARINE_WEBVIEW2_LOADER}")
    message(FATAL_ERROR "The WebView2 loader was not found at '${TESSARINE_WEBVIEW2_LOADER}'. "
                        ${webview2_how_to_obtain})
endif()
file(SHA256 "${TESSARINE_WEBVIEW2_LOADER}" webview2_actual_sha256)
if(NOT webview2_actual_sha256 STREQUAL webview2_loader_sha256)
    message(FATAL_ERROR "'${TESSARINE_WEBVIEW2_LOADER}' is not the x64 WebView2Loader.dll 1.0.2592.51: "
                        "its sha256 is ${webview2_actual_sha256}, expected ${webview2_loader_sha256}. "
                        ${webview2_how_to_obtain})
endif()

# The two pages share one stylesheet and one script, which the build puts into each of them.
set(built_pages "")
set(page_style "${CMAKE_SOURCE_DIR}/assets/pages.css")
set(page_script "${CMAKE_SOURCE_DIR}/assets/pages.js")
foreach(page setup uninstall)
    set(source "${CMAKE_SOURCE_DIR}/assets/${page}.html")
    set(built "${CMAKE_BINARY_DIR}/generated/${page}.html")
    add_custom_command(
        OUTPUT "${built}"
        COMMAND "${CMAKE_COMMAND}" "-DPAGE=${source}" "-DSTYLE=${page_style}" "-DSCRIPT=${page_script}"
                "-DOUTPUT=${built}" -P "${CMAKE_SOURCE_DIR}/cmake/build_page.cmake"
        DEPENDS "${source}" "${page_style}" "${page_script}" "${CMAKE_SOURCE_DIR}/cmake/build_page.cmake"
        COMMENT "Building the ${page} page"
        VERBATIM)
    list(APPEND built_pages "${built}")
endforeach()

# The texts of both pages and of the replies: one catalogue per language, English first. The
# pseudo-languages are made from the English one, the second for right-to-left pages.
set(text_languages en de fr es it pt-BR pl ja zh-CN zh-TW ko ar he)
set(text_pseudo_language qps-ploc qps-plocm)
set(text_right_to_left ar he qps-plocm)
set(text_catalogues "")
foreach(tag IN LISTS text_languages)
    list(APPEND text_catalogues "${CMAKE_SOURCE_DIR}/assets/texts/${tag}.txt")
endforeach()
set(text_pages "${CMAKE_SOURCE_DIR}/assets/setup.html" "${CMAKE_SOURCE_DIR}/assets/uninstall.html")
set(text_header "${CMAKE_BINARY_DIR}/generated/assets/text_keys.h")
set(text_source "${CMAKE_BINARY_DIR}/generated/text_table.cpp")
set(text_lines "${CMAKE_BINARY_DIR}/generated/texts.txt")
add_custom_command(
    OUTPUT "${text_header}" "${text_source}" "${text_lines}"
    COMMAND "${CMAKE_COMMAND}" "-DTEXTS_DIR=${CMAKE_SOURCE_DIR}/assets/texts"
            "-DLANGUAGES=${text_languages}" "-DPSEUDO=${text_pseudo_language}"
            "-DRIGHT_TO_LEFT=${text_right_to_left}"
            "-DPAGES=${text_pages}" "-DHEADER=${text_header}" "-DSOURCE=${text_source}"
            "-DTEXTS=${text_lines}" -P "${CMAKE_SOURCE_DIR}/cmake/build_texts.cmake"
    DEPENDS ${text_catalogues} ${text_pages} "${CMAKE_SOURCE_DIR}/cmake/build_texts.cmake"
    COMMENT "Building the table of texts"
    VERBATIM)

set(tessarine_assets
    setup_page "${CMAKE_BINARY_DIR}/generated/setup.html"
    uninstall_page "${CMAKE_BINARY_DIR}/generated/uninstall.html"
    product_image "${CMAKE_SOURCE_DIR}/assets/tessarine.png"
    icon_file "${CMAKE_SOURCE_DIR}/assets/tessarine.ico"
    webview2_loader "${TESSARINE_WEBVIEW2_LOADER}"
    text_lines "${text_lines}")

if(WIN32)
    set(asset_section ".section .rdata,\"dr\"")
else()
    set(asset_section ".section .rodata")
endif()
set(asset_asm "${asset_section}\n")
set(asset_files "")
set(asset_sources "")
set(pack_script "${CMAKE_SOURCE_DIR}/cmake/pack_asset.py")
while(tessarine_assets)
    list(POP_FRONT tessarine_assets asset_name asset_file)
    set(packed "${CMAKE_BINARY_DIR}/generated/packed/${asset_name}.pack")
    add_custom_command(
        OUTPUT "${packed}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated/packed"
        COMMAND Python3::Interpreter "${pack_script}" "${asset_file}" "${packed}"
        DEPENDS "${asset_file}" "${pack_script}"
        COMMENT "Packing ${asset_name}"
        VERBATIM)
    list(APPEND asset_files "${packed}")
    string(APPEND asset_sources "    {\"${asset_name}\", \"${asset_file}\"},\n")
    string(APPEND asset_asm
        ".balign 16\n"
        ".globl tessarine_asset_${asset_name}_begin\n"
        "tessarine_asset_${asset_name}_begin:\n"
        ".incbin \"${packed}\"\n"
        ".globl tessarine_asset_${asset_name}_end\n"
        "tessarine_asset_${asset_name}_end:\n")
endwhile()
if(NOT WIN32)
    string(APPEND asset_asm ".section .note.GNU-stack,\"\",@progbits\n")
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/embedded_assets.S" CONTENT "${asset_asm}")
# For the tests: the file that each asset was made from, which its expanded bytes must equal.
string(CONCAT asset_sources_header
       "// Made by the build (cmake/assets.cmake): each asset's name and the file it was packed from.\n"
       "#pragma once\n\nnamespace tessarine::assets {\n\n"
       "struct AssetSource {\n    const char* name;\n    const char* file;\n};\n\n"
       "inline constexpr AssetSource kAssetSources[] = {\n${asset_sources}};\n\n"
       "}  // namespace tessarine::assets\n")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/assets/asset_sources.h"
     CONTENT "${asset_sources_header}")
set_source_files_properties("${CMAKE_BINARY_DIR}/generated/embedded_assets.S" PROPERTIES
    OBJECT_DEPENDS "${asset_files}")

add_library(tessarine_assets STATIC
    "${CMAKE_BINARY_DIR}/generated/embedded_assets.S"
    "${CMAKE_SOURCE_DIR}/assets/embedded.cpp"
    "${CMAKE_SOURCE_DIR}/assets/inflate.cpp"
    "${CMAKE_SOURCE_DIR}/assets/packed.cpp"
    "${CMAKE_SOURCE_DIR}/assets/texts.cpp"
    ${asset_files}
    "${text_header}"
    "${text_source}"
    ${built_pages})
target_include_directories(tessarine_assets PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
