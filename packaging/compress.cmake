# Compresses a file as Debian keeps manual pages and changelogs: gzip at its
# highest level, without a name or time in the header (gzip -9n), so that
# every build gives the same bytes. CMake's own gzip does it, so that no gzip
# program is needed; with SOURCE_DATE_EPOCH set it leaves the time out.
# Usage: cmake -DINPUT=<file> -DOUTPUT=<file.gz> -P compress.cmake
cmake_minimum_required(VERSION 3.25)

set(ENV{SOURCE_DATE_EPOCH} 0)
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}" PATHS "${INPUT}" FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
