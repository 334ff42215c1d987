# The tools without which CPack still makes a Debian package, but a broken
# one: dpkg-shlibdeps reads Depends off the shared libraries the program
# links, and CPack looks at the installed files with file to find it.
# Looked for when the project is configured and again when cpack runs.
function(orvetta_missing_debian_tools result)
    set(missing "")
    foreach(tool IN ITEMS dpkg-shlibdeps file)
        find_program(ORVETTA_${tool}_EXECUTABLE ${tool})
        if(NOT ORVETTA_${tool}_EXECUTABLE)
            list(APPEND missing ${tool})
        endif()
    endforeach()
    set(${result} "${missing}" PARENT_SCOPE)
endfunction()

# "a, b and c" for the list a;b;c.
function(orvetta_join_words words result)
    list(POP_BACK words last)
    if(words)
        list(JOIN words ", " words)
        set(last "${words} and ${last}")
    endif()
    set(${result} "${last}" PARENT_SCOPE)
endfunction()

# What the missing <tools> are and where they come from, as in "it needs
# dpkg-shlibdeps and file, from Debian's packages dpkg-dev and file".
function(orvetta_describe_missing_tools tools result)
    set(packages "")
    foreach(tool IN LISTS tools)
        if(tool MATCHES "^dpkg-")
            list(APPEND packages dpkg-dev)
        else()
            list(APPEND packages ${tool})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(LENGTH packages count)
    orvetta_join_words("${tools}" tools)
    orvetta_join_words("${packages}" packages)
    if(count EQUAL 1)
        set(${result} "it needs ${tools}, from Debian's package ${packages}" PARENT_SCOPE)
    else()
        set(${result} "it needs ${tools}, from Debian's packages ${packages}" PARENT_SCOPE)
    endif()
endfunction()
