# The tools without which CPack still makes a Debian package, but a broken
# one: dpkg-shlibdeps reads Depends off the shared libraries the program
# links, and CPack looks at the installed files with file to find it.
# Checked when the project is configured and again when cpack runs.
function(orvetta_require_debian_tools)
    set(missing "")
    foreach(tool IN ITEMS dpkg-shlibdeps file)
        find_program(ORVETTA_${tool}_EXECUTABLE ${tool})
        if(NOT ORVETTA_${tool}_EXECUTABLE)
            list(APPEND missing ${tool})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing " and " missing)
        message(FATAL_ERROR "the Debian package needs ${missing}: install the packages dpkg-dev "
            "and file (scripts/install-deps.sh run does)")
    endif()
endfunction()
