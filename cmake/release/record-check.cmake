# Included by cpack (cpack-project.cmake), before it reads the build's record: stops unless
# the record, record.json, is the one the build was configured with, as CMake wrote it then
# into record-as-configured.cmake. What the release steps read of it decides the release's
# bytes (the archives' folder, the release time, the packages' description and version,
# the files staged): a record edited since would release another build's files under this
# one's name.
function(check_record_as_configured record)
    cmake_path(GET record PARENT_PATH build_folder)
    set(configured "${build_folder}/record-as-configured.cmake")
    set(again "configure ${build_folder} again (cmake --preset <build>), then run cpack. "
        "No release file was made.")
    if(NOT EXISTS "${configured}" OR NOT EXISTS "${record}")
        message(FATAL_ERROR "${build_folder} holds no record of its build as configured "
            "(record.json and record-as-configured.cmake): " ${again})
    endif()
    include("${configured}")
    file(READ "${record}" read)
    if(NOT DEFINED record_as_configured OR NOT read STREQUAL record_as_configured)
        message(FATAL_ERROR "The build's record ${record} is not the one ${build_folder} was "
            "configured with: it was changed since, and would release other files under this "
            "build's name. " ${again})
    endif()
endfunction()
