# Run by cpack on the files it has installed and is about to package.
cmake_minimum_required(VERSION 3.25)
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# The programs, stripped as Debian's dh_strip does it: without symbols and
# without the .comment and .note sections, which only say how they were built.
set(bin_dir "${staging}${CPACK_PACKAGING_INSTALL_PREFIX}/bin")
file(GLOB programs "${bin_dir}/*")
if(NOT programs)
    message(FATAL_ERROR "no program to strip in ${bin_dir}")
endif()
foreach(program IN LISTS programs)
    execute_process(
        COMMAND "${CPACK_ORVETTA_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Installing sets the files' permissions, but creates directories through the
# packager's umask; the package has them as Debian does, whatever that was.
file(CHMOD_RECURSE "${staging}" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

