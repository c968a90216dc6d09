# Builds one page: the page's source with each of its lines "@pages.css@" and "@pages.js@" replaced
# by the stylesheet and the script that both pages share. Run by the build whenever the page or a
# shared part changes:
#   cmake -DPAGE=assets/setup.html -DSTYLE=assets/pages.css -DSCRIPT=assets/pages.js
#         -DOUTPUT=setup.html -P build_page.cmake
foreach(variable PAGE STYLE SCRIPT OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "usage: cmake -DPAGE=<page> -DSTYLE=<stylesheet> -DSCRIPT=<script> -DOUTPUT=<page> -P build_page.cmake")
    endif()
endforeach()

file(READ "${PAGE}" page)
foreach(part IN ITEMS "${STYLE}" "${SCRIPT}")
    get_filename_component(name "${part}" NAME)
    set(marker "@${name}@\n")
    file(READ "${part}" text)
    string(FIND "${page}" "${marker}" first)
    string(FIND "${page}" "${marker}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${PAGE} must hold the line '@${name}@' exactly once")
    endif()
    if(NOT text MATCHES "\n$")
        message(FATAL_ERROR "${part} must end with a line break")
    endif()
    string(REPLACE "${marker}" "${text}" page "${page}")
endforeach()
file(WRITE "${OUTPUT}" "${page}")
