# Copies what the program folder holds; the catalogue sources and build files stay behind.
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
foreach(entry IN LISTS entries)
    if(entry STREQUAL "catalogue" OR entry MATCHES "^(CMakeLists\\.txt|.*\\.cmake|README.*)$")
        continue()
    endif()
    # The notes for whoever edits the sources stay out of the installed folders too.
    file(COPY ${SRC}/${entry} DESTINATION ${DST} PATTERN "README*" EXCLUDE)
endforeach()
