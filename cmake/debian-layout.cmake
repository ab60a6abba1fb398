# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) between its install into a staging
# folder and the packing, to give the .deb what Debian's packaging tools
# would and lintian asks for.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

# Without dpkg-shlibdeps, or the `file` it runs to find the binaries, CPack
# leaves Depends out and says nothing: a package that installs where its
# libraries are missing.
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
    find_program(shlibdeps dpkg-shlibdeps)
    find_program(file_program file)
    if(NOT shlibdeps OR NOT file_program)
        message(FATAL_ERROR "dpkg-shlibdeps or file is missing, so the package would have no "
                            "Depends (Debian: apt install dpkg-dev file)")
    endif()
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

# A native package's changelog, in Debian's format, made from CHANGELOG.md.
include("${CPACK_LABIRINT_SOURCE_DIR}/cmake/changelog.cmake")
labirint_debian_changelog("${CPACK_LABIRINT_SOURCE_DIR}/CHANGELOG.md" "${CPACK_PACKAGE_NAME}"
                          "${CPACK_PACKAGE_CONTACT}" changelog)
file(WRITE "${doc}/changelog" "${changelog}")
execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)

# lintian takes any position-independent program that names no library for
# a shared library that forgot its own: a static-pie game needs none.
if(CPACK_LABIRINT_STATIC_PIE)
    file(WRITE "${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
"# Linked as static-pie: a program that needs no shared library.
${CPACK_PACKAGE_NAME}: shared-library-lacks-prerequisites [usr/games/labirint]
")
endif()

# Every mode set here, not left to the umask of whoever packs: 0755 for
# folders and the game, 0644 for the rest, so that the same commit packs to
# the same bytes under umask 002 as under 022.
set(dir_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD_RECURSE "${root}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS ${dir_mode})
file(CHMOD "${root}" PERMISSIONS ${dir_mode})
file(CHMOD "${usr}/games/labirint" PERMISSIONS ${dir_mode})
