# Read by cpack before it makes the package.
include(${CPACK_ORVETTA_SOURCE_DIR}/packaging/debiantools.cmake)
orvetta_require_debian_tools()

# Every time stamp in the package is the same for every build of one source
# tree, so that they give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    include(${CPACK_ORVETTA_SOURCE_DIR}/packaging/sourcedate.cmake)
    orvetta_source_date_epoch("${CPACK_ORVETTA_SOURCE_DIR}" "${CPACK_ORVETTA_RELEASE_DATE}" epoch origin)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    message(STATUS "SOURCE_DATE_EPOCH=${epoch}, ${origin}")
endif()
