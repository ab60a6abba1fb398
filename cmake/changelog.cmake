# CHANGELOG.md is the one record of what each version changed and when. The
# configure step takes the man page's date from it, and the Debian package's
# changelog is made from it at packing time (cmake/debian-layout.cmake), so
# the two can never disagree.
#
# The form read: a "## [VERSION] - YYYY-MM-DD" line opens each version's
# section, newest first; its entries are "- " items, continued on lines
# indented by two spaces; "### " headings group them, and anything else is
# prose for readers of the Markdown only. Any other "## " heading is taken
# for a mistake in a version's heading, and fails. CONTRIBUTING.md says
# the same to contributors, and the messages below send them there.

# Lines of a file as a CMake list. A ";" in the text would split a line in
# two and an unmatched bracket would join lines, so these travel as ASCII
# control characters (_labirint_changelog_marks names them) and are put back
# on output.
macro(_labirint_changelog_marks)
    string(ASCII 31 semicolon)
    string(ASCII 30 open)
    string(ASCII 29 close)
endmacro()

function(_labirint_changelog_lines file out)
    _labirint_changelog_marks()
    file(READ "${file}" text)
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE ";" "${semicolon}" text "${text}")
    string(REPLACE "[" "${open}" text "${text}")
    string(REPLACE "]" "${close}" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The date of VERSION's section, YYYY-MM-DD. Fails when there is none, or
# when a newer section stands above it.
function(labirint_changelog_date file version out)
    _labirint_changelog_marks()
    _labirint_changelog_lines("${file}" lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ${open}([^${close}]+)${close} - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            if(NOT CMAKE_MATCH_1 STREQUAL version)
                message(FATAL_ERROR "${file}: the newest section is ${CMAKE_MATCH_1}, "
                                    "not the project's version ${version} (CONTRIBUTING.md: the "
                                    "newest section is always the VERSION in CMakeLists.txt)")
            endif()
            set(${out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${file}: no section \"## [${version}] - YYYY-MM-DD\"")
endfunction()

# "Wed, 16 Dec 2026 00:00:00 +0000" for 2026-12-16, as Debian dates an entry.
function(_labirint_debian_date iso out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
    set(year "${CMAKE_MATCH_1}")
    set(day "${CMAKE_MATCH_3}")
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    # Days since 1970-01-01 (a Thursday), counting March as the first month
    # so that a leap day falls at the end of the year.
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR mp "(${m} + 9) % 12")
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    math(EXPR weekday "(${days} + 4) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    list(GET weekdays ${weekday} wd)
    math(EXPR month_index "${m} - 1")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET months ${month_index} mon)
    set(${out} "${wd}, ${day} ${mon} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Debian's changelog for PACKAGE, every section of FILE as one entry by
# MAINTAINER, in the same order. Fails unless the versions descend.
function(labirint_debian_changelog file package maintainer out)
    _labirint_changelog_marks()
    _labirint_changelog_lines("${file}" lines)
    set(result "")
    set(entry "")
    set(trailer "")
    set(newer "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ${open}([^${close}]+)${close} - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(version "${CMAKE_MATCH_1}")
            set(iso "${CMAKE_MATCH_2}")
            if(newer AND NOT newer VERSION_GREATER version)
                message(FATAL_ERROR "${file}: ${version} stands below ${newer}: newest first")
            endif()
            set(newer "${version}")
            if(entry)
                string(APPEND result "${entry}\n${trailer}\n")
            endif()
            _labirint_debian_date("${iso}" date)
            set(entry "${package} (${version}) unstable; urgency=medium\n\n")
            set(trailer " -- ${maintainer}  ${date}\n")
        elseif(line MATCHES "^## ")
            string(REPLACE "${open}" "[" line "${line}")
            string(REPLACE "${close}" "]" line "${line}")
            message(FATAL_ERROR "${file}: a heading that opens no version: ${line} "
                                "(each is \"## [VERSION] - YYYY-MM-DD\": CONTRIBUTING.md)")
        elseif(NOT entry)
            # The title and the prose above the first section.
        elseif(line MATCHES "^- (.*)$")
            string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^  +([^ ].*)$")
            string(APPEND entry "    ${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
    if(NOT entry)
        message(FATAL_ERROR "${file}: no section \"## [VERSION] - YYYY-MM-DD\"")
    endif()
    string(APPEND result "${entry}\n${trailer}")
    # Markdown's code marks mean nothing in a Debian changelog.
    string(REPLACE "`" "" result "${result}")
    string(REPLACE "${semicolon}" ";" result "${result}")
    string(REPLACE "${open}" "[" result "${result}")
    string(REPLACE "${close}" "]" result "${result}")
    set(${out} "${result}" PARENT_SCOPE)
endfunction()
