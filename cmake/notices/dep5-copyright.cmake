# Reads a Debian copyright file in the machine-readable format (copyright-format 1.0):
# its paragraphs, their fields, and which paragraph covers a given source file. Texts are
# kept as strings, never as CMake lists, so that their semicolons and brackets stay.

# Sets <prefix>_count to the number of paragraphs of the file and <prefix>_<n> (from 1) to
# each one's text, and <prefix>_machine_readable to whether its first paragraph names the
# format.
function(dep5_read file prefix)
    file(READ "${file}" text)
    string(REPLACE "\r" "" text "${text}")
    # Lines of blanks alone separate paragraphs too.
    string(REGEX REPLACE "\n[ \t]+(\n|$)" "\n\\1" text "${text}")
    string(REGEX REPLACE "\n[ \t]+(\n|$)" "\n\\1" text "${text}")
    set(count 0)
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n\n" end)
        if(end EQUAL -1)
            set(paragraph "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} paragraph)
            math(EXPR end "${end} + 2")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        string(REGEX REPLACE "^\n+|\n+$" "" paragraph "${paragraph}")
        if(NOT paragraph STREQUAL "")
            math(EXPR count "${count} + 1")
            set(${prefix}_${count} "${paragraph}" PARENT_SCOPE)
            if(count EQUAL 1)
                set(first "${paragraph}")
            endif()
        endif()
    endwhile()
    set(${prefix}_count ${count} PARENT_SCOPE)
    if(count GREATER 0 AND first MATCHES
            "^Format:[ \t]*(https?://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/?)[ \t]*(\n|$)")
        set(${prefix}_machine_readable TRUE PARENT_SCOPE)
    else()
        set(${prefix}_machine_readable FALSE PARENT_SCOPE)
    endif()
endfunction()

# Sets <result> to the value of the paragraph's field, as written: its first line, then
# each continuation line with its leading blank; empty when the paragraph has none.
function(dep5_field paragraph field result)
    if("\n${paragraph}" MATCHES "\n${field}:[ \t]*([^\n]*(\n[ \t][^\n]*)*)")
        set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

# Sets <result> to a regular expression that matches what the Files pattern matches: "*"
# any run of characters, "/" included, and "?" any one.
function(dep5_pattern_regex pattern result)
    string(REGEX REPLACE "([][\\\\.+^$(){}|])" "\\\\\\1" regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    string(REPLACE "?" "." regex "${regex}")
    set(${result} "^${regex}$" PARENT_SCOPE)
endfunction()

# Sets <result> to the number of the paragraph of the file read under <prefix> that covers
# the source file: the last one whose Files patterns match it. An empty source stands for
# the files no other paragraph names, those of "Files: *". Zero when none covers it.
function(dep5_paragraph_of prefix source result)
    set(found 0)
    foreach(n RANGE 1 ${${prefix}_count})
        dep5_field("${${prefix}_${n}}" Files files)
        string(REGEX MATCHALL "[^ \t\n]+" patterns "${files}")
        foreach(pattern IN LISTS patterns)
            if(source STREQUAL "")
                set(matches FALSE)
                if(pattern STREQUAL "*")
                    set(matches TRUE)
                endif()
            else()
                dep5_pattern_regex("${pattern}" regex)
                set(matches FALSE)
                if(source MATCHES "${regex}")
                    set(matches TRUE)
                endif()
            endif()
            if(matches)
                set(found ${n})
                break()
            endif()
        endforeach()
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Sets <result> to the text of the stand-alone License paragraph of the given name in the
# file read under <prefix>, its lines after the first; stops when there is none.
function(dep5_licence_text prefix name copyright_file result)
    foreach(n RANGE 1 ${${prefix}_count})
        set(paragraph "${${prefix}_${n}}")
        dep5_field("${paragraph}" Files files)
        if(files STREQUAL "" AND paragraph MATCHES "^License:[ \t]*([^\n]*)(\n.*)?$")
            string(STRIP "${CMAKE_MATCH_1}" synopsis)
            if(synopsis STREQUAL name)
                set(${result} "${CMAKE_MATCH_2}" PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    stop_notices("${copyright_file} names the licence ${name} but gives no text of it")
endfunction()
