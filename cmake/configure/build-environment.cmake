# A released build is configured, compiled and linked without the environment variables
# that change what the compiler and linker read or run, whatever the builder's environment
# holds: GCC's search paths for headers, libraries and its own programs (CPATH,
# C_INCLUDE_PATH, CPLUS_INCLUDE_PATH, OBJC_INCLUDE_PATH, LIBRARY_PATH, COMPILER_PATH,
# GCC_EXEC_PREFIX), the files it writes beside the object (DEPENDENCIES_OUTPUT,
# SUNPRO_DEPENDENCIES) and its second compile (GCC_COMPARE_DEBUG); the compiler musl's
# wrappers run (REALGCC); the linker's run path, emulation and object format (LD_RUN_PATH,
# LDEMULATION, GNUTARGET); and what the dynamic loader preloads or loads first into each
# of these programs (LD_PRELOAD, LD_AUDIT, LD_LIBRARY_PATH). They are cleared, not refused:
# a machine may set them for other work (LIBRARY_PATH for a GPU's libraries, say).
#
# Included before the project is declared, it clears them for configuring, and so for
# CMake's tests of the compiler; clear_build_environment(<target>) clears them for each
# compile and link of the target, and checks, before each link, that every header the
# compiles read and every compiler program they ran is a file of its Debian package
# (cmake/link/build-inputs.cmake), which it lists in CREDIT_BANNER_BUILD_INPUTS for the
# notices step to name in the SBOM.
include_guard(GLOBAL)
set(CREDIT_BANNER_BUILD_ENVIRONMENT CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH OBJC_INCLUDE_PATH
    LIBRARY_PATH COMPILER_PATH GCC_EXEC_PREFIX DEPENDENCIES_OUTPUT SUNPRO_DEPENDENCIES
    GCC_COMPARE_DEBUG REALGCC LD_RUN_PATH LDEMULATION GNUTARGET LD_PRELOAD LD_AUDIT
    LD_LIBRARY_PATH)
set(CREDIT_BANNER_BUILD_INPUTS ${CMAKE_BINARY_DIR}/build-inputs.txt)
if(CREDIT_BANNER_FORMATS)
    foreach(variable IN LISTS CREDIT_BANNER_BUILD_ENVIRONMENT)
        unset(ENV{${variable}})
    endforeach()
endif()

function(clear_build_environment target)
    if(NOT CREDIT_BANNER_FORMATS)
        return()
    endif()
    set(unset "")
    foreach(variable IN LISTS CREDIT_BANNER_BUILD_ENVIRONMENT)
        list(APPEND unset --unset=${variable})
    endforeach()
    set(clean_environment "${CMAKE_COMMAND}" -E env ${unset})
    set_target_properties(${target} PROPERTIES
        CXX_COMPILER_LAUNCHER "${clean_environment}"
        CXX_LINKER_LAUNCHER "${clean_environment}")
    # windres runs the compiler as its preprocessor, and CMake has no launcher for it. The
    # preprocessor lists the headers it read in a depfile beside the object, as the
    # compiler does, for the check before the link; windres hands its options to a shell
    # unquoted, and the object's path, relative to the folder it runs in, holds no blank.
    if(CMAKE_RC_COMPILER)
        list(JOIN unset " " unset)
        string(REPLACE "<SOURCE>" "--preprocessor-arg=-MD --preprocessor-arg=-MF<OBJECT>.d <SOURCE>"
            rule "${CMAKE_RC_COMPILE_OBJECT}")
        if(rule STREQUAL CMAKE_RC_COMPILE_OBJECT)
            message(FATAL_ERROR "CMake's rule for windres names no <SOURCE>: ${rule}")
        endif()
        set(CMAKE_RC_COMPILE_OBJECT "\"${CMAKE_COMMAND}\" -E env ${unset} ${rule}" PARENT_SCOPE)
        # make compiles a resource script again when its rule changes here, not otherwise.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "[.]rc$")
        set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
            ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    endif()
    add_custom_command(TARGET ${target} PRE_LINK
        COMMAND ${clean_environment} ${CMAKE_COMMAND} -D "compiler=${CMAKE_CXX_COMPILER}"
            -D "programs=${CMAKE_RC_COMPILER}" -D "objects=$<TARGET_OBJECTS:${target}>"
            -D "source_dir=${PROJECT_SOURCE_DIR}" -D "binary_dir=${PROJECT_BINARY_DIR}"
            -D "make_program=${CMAKE_MAKE_PROGRAM}" -D "inputs_file=${CREDIT_BANNER_BUILD_INPUTS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/link/build-inputs.cmake
        BYPRODUCTS ${CREDIT_BANNER_BUILD_INPUTS}
        COMMENT "Checking the headers and compilers of ${target} against their Debian packages"
        VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
        ${PROJECT_SOURCE_DIR}/cmake/link/build-inputs.cmake)
endfunction()
