# Builds one page: the page's source with its line "@pages.css@" replaced by the stylesheet that
# both pages share. Run by the build whenever the page or the stylesheet changes:
#   cmake -DPAGE=assets/setup.html -DSTYLE=assets/pages.css -DOUTPUT=setup.html -P build_page.cmake
foreach(variable PAGE STYLE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "usage: cmake -DPAGE=<page> -DSTYLE=<stylesheet> -DOUTPUT=<page> -P build_page.cmake")
    endif()
endforeach()

set(marker "@pages.css@\n")
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
string(FIND "${page}" "${marker}" first)
string(FIND "${page}" "${marker}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${PAGE} must hold the line '@pages.css@' exactly once")
endif()
if(NOT style MATCHES "\n$")
    message(FATAL_ERROR "${STYLE} must end with a line break")
endif()
string(REPLACE "${marker}" "${style}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
