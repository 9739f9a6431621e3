# Included when a released build is configured: stops it, saying why, where it was given a
# setting that would make its executable another than its release's. A released build is
# built as Release, by one configuration, with the compiler and linker flags of its
# toolchain and the project alone (CMake takes the flags in CXXFLAGS, RCFLAGS and LDFLAGS
# from the environment too), the libraries, compile and link rules of CMake's own, no
# launcher around the compiler or linker, and no CMake code of the builder's run inside
# the project (which can add any flag: add_link_options(LINKER:-N), say). A build of another type, or with flags of its own, is made as
# a build that is not released: cmake -B <folder> -DCMAKE_BUILD_TYPE=Debug, say.

function(stop_release_setting setting)
    message(FATAL_ERROR "${CREDIT_BANNER_BUILD} is released, and is built as its release is: "
        "not with ${setting}. Configure a build of your own for that, which is not released "
        "(cmake -B <folder> with no preset), or leave the setting out.")
endfunction()

get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config)
    stop_release_setting("a generator of several configurations (${CMAKE_GENERATOR})")
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    stop_release_setting("CMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}")
endif()

get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
foreach(variable IN ITEMS LDFLAGS ${languages})
    if(NOT variable STREQUAL "LDFLAGS")
        set(variable ${variable}FLAGS)
    endif()
    if(NOT "$ENV{${variable}}" STREQUAL "")
        stop_release_setting("${variable}=$ENV{${variable}} in the environment")
    endif()
endforeach()
# Each flags variable that a Release build takes, as the cache holds it, against CMake's own
# first value of it for this toolchain.
get_cmake_property(variables CACHE_VARIABLES)
foreach(variable IN LISTS variables)
    if(variable MATCHES "^CMAKE_([A-Z]+_FLAGS|[A-Z]+_LINKER_FLAGS)(_RELEASE)?$")
        string(STRIP "$CACHE{${variable}}" value)
        string(STRIP "${${variable}_INIT}" initial)
        if(NOT value STREQUAL initial)
            stop_release_setting("${variable}=${value}")
        endif()
    endif()
endforeach()

# What changes the link or the compile besides the flags: the libraries CMake adds to each
# link (the toolchain's own, as CMake first set them, aside), a launcher, a rule, and code
# of the builder's that the project's configuring runs.
foreach(variable IN LISTS variables)
    if(variable MATCHES "^CMAKE_[A-Z]+_STANDARD_LIBRARIES$")
        string(STRIP "$CACHE{${variable}}" value)
        string(STRIP "${${variable}_INIT}" initial)
        if(NOT value STREQUAL initial)
            stop_release_setting("${variable}=${value}")
        endif()
    elseif(variable MATCHES "^CMAKE_[A-Z]+_(COMPILER_LAUNCHER|LINKER_LAUNCHER|LINK_EXECUTABLE|COMPILE_OBJECT|CREATE_[A-Z_]+)$"
            OR variable MATCHES "^CMAKE_PROJECT_(.+_)?INCLUDE(_BEFORE)?$|^CMAKE_PROJECT_TOP_LEVEL_INCLUDES$"
            OR variable MATCHES "^CMAKE_USER_MAKE_RULES_OVERRIDE(_[A-Z]+)?$")
        if(NOT "$CACHE{${variable}}" STREQUAL "")
            stop_release_setting("${variable}=$CACHE{${variable}}")
        endif()
    endif()
endforeach()
foreach(language IN LISTS languages)
    foreach(launcher IN ITEMS COMPILER_LAUNCHER LINKER_LAUNCHER)
        set(variable CMAKE_${language}_${launcher})
        if(NOT "$ENV{${variable}}" STREQUAL "")
            stop_release_setting("${variable}=$ENV{${variable}} in the environment")
        endif()
    endforeach()
endforeach()
