# Precompiled Qt headers. Every file would otherwise read the same few hundred thousand lines of
# Qt's headers again; compiled once per build folder they more than halve the build time.
#
#   pellora_pch_host(<name> [LIKE <target>...] [HEADERS <header>...])
#       a small library that compiles cmake/qt_pch.h (and the extra headers) with the compile
#       definitions of the folder it is called in, or with those of the users of the <target>s
#   pellora_use_pch(<target> <host>)
#       the target reuses that host's precompiled header
#
# GCC uses a precompiled header only where every macro it tested is defined as it was when it was
# made (QT_NO_CAST_FROM_ASCII changes QString, <QTest> tests QT_GUI_LIB), so program code and
# tests have a host each. -Winvalid-pch turns a header that would silently not be used into an
# error of the CI build.
# GCC only: clang refuses a header made with other definitions instead of reading the headers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(PELLORA_PCH "Precompile the common Qt headers" ON)
else()
    set(PELLORA_PCH OFF)
endif()
if(PELLORA_PCH)
    add_compile_options(-Winvalid-pch)
endif()

function(pellora_pch_host name)
    if(NOT PELLORA_PCH)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIKE;HEADERS")
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
    if(arg_LIKE)
        target_link_libraries(${name} PRIVATE ${arg_LIKE})
    else()
        # Qt's headers without Qt's QT_<MODULE>_LIB definitions: a header made with QT_GUI_LIB
        # would not be used by a library of QtCore alone.
        foreach(qt IN ITEMS Qt6::Platform Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
            target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
        endforeach()
        target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
        set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_pch.h ${arg_HEADERS})
endfunction()

function(pellora_use_pch target host)
    if(PELLORA_PCH)
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()
