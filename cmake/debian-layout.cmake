# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) between its install into a staging
# folder and the packing, to give the .deb what Debian's packaging tools
# would and lintian asks for. SOURCE_DATE_EPOCH, when set, dates the changelog
# so that the same commit packs to the same bytes.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(usr "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${usr}")
    message(FATAL_ERROR "no ${CPACK_PACKAGING_INSTALL_PREFIX} in the staging folder ${root}")
endif()

# Debian keeps games in /usr/games, whatever the build folder installs into.
if(NOT EXISTS "${usr}/games/labirint")
    file(GLOB installed "${usr}/*/labirint")
    if(NOT installed)
        message(FATAL_ERROR "the staging folder holds no labirint binary")
    endif()
    file(MAKE_DIRECTORY "${usr}/games")
    file(RENAME "${installed}" "${usr}/games/labirint")
    get_filename_component(emptied "${installed}" DIRECTORY)
    file(GLOB left "${emptied}/*")
    if(NOT left)
        file(REMOVE_RECURSE "${emptied}")
    endif()
endif()

if(NOT CPACK_LABIRINT_STRIP)
    message(FATAL_ERROR "no strip program: binutils is missing")
endif()
execute_process(COMMAND "${CPACK_LABIRINT_STRIP}" --remove-section=.comment --remove-section=.note
                        "${usr}/games/labirint" COMMAND_ERROR_IS_FATAL ANY)

# Manual pages compressed at the highest level, without a name or a time
# in the gzip header.
file(GLOB_RECURSE pages "${usr}/share/man/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")

# The copyright file in Debian's machine-readable format. Debian's name for
# the MIT license is Expat.
file(READ "${CPACK_RESOURCE_FILE_LICENSE}" license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]+\n\n" "" terms "${license}")
string(STRIP "${terms}" terms)
# Each line of a license text in that format is indented, empty ones as " .".
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
 ${terms}
")

# A native package's changelog, in Debian's format.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)

file(CHMOD_RECURSE "${usr}/share" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)
