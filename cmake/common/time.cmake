# Times, read by every phase: the Unix time of a date, and a Unix time written in UTC.
include_guard(GLOBAL)

# Sets <result> to the Unix time, in seconds, written in UTC in the format of
# string(TIMESTAMP): CMake writes only the time SOURCE_DATE_EPOCH gives, which is set for
# the call alone.
function(format_time time format result)
    set(had_epoch FALSE)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(had_epoch TRUE)
        set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${time}")
    string(TIMESTAMP formatted "${format}" UTC)
    if(had_epoch)
        set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    else()
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
    set(${result} "${formatted}" PARENT_SCOPE)
endfunction()

# Sets <result> to the Unix time of midnight UTC at the start of the given date,
# YYYY-MM-DD (the days-from-civil reckoning of the proleptic Gregorian calendar).
function(unix_time_of_date date result)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "'${date}' is not a date written YYYY-MM-DD")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    # Without leading zeros, which math() would read as octal.
    foreach(part IN ITEMS year month day)
        string(REGEX REPLACE "^0+([0-9])" "\\1" ${part} "${${part}}")
    endforeach()
    # The year is taken to start in March, so that the leap day ends it.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    math(EXPR seconds "${days} * 86400")
    set(${result} ${seconds} PARENT_SCOPE)
endfunction()
