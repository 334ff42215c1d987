# Read by cpack before it makes the package.
if(CPACK_GENERATOR STREQUAL "DEB")
    include(${CPACK_ORVETTA_SOURCE_DIR}/packaging/debiantools.cmake)
    if(NOT CPACK_ORVETTA_DEBIAN_LEFT_OUT STREQUAL "")
        message(FATAL_ERROR "the Debian package was left out when the project was configured, "
            "as ${CPACK_ORVETTA_DEBIAN_LEFT_OUT}; configure again once that is put right")
    endif()
    # The tools may have gone since.
    orvetta_missing_debian_tools(missing)
    if(missing)
        orvetta_describe_missing_tools("${missing}" needs)
        message(FATAL_ERROR "no Debian package can be made, as ${needs}")
    endif()
endif()

# Every time stamp in the package is the same for every build of one source
# tree, so that they give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    include(${CPACK_ORVETTA_SOURCE_DIR}/packaging/sourcedate.cmake)
    orvetta_source_date_epoch("${CPACK_ORVETTA_SOURCE_DIR}" "${CPACK_ORVETTA_RELEASE_DATE}" epoch origin)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    message(STATUS "SOURCE_DATE_EPOCH=${epoch}, ${origin}")
endif()
