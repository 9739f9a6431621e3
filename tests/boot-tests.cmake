# The boot test of a static build: booted by a kernel of its machine, on each of its rows of
# builds.table's [boots], once each kernel is fetched, by a fixture of its own.
build_table_last_row(boots last)
set(boot_kernels "")
foreach(index RANGE ${last})
    build_table_row(boots ${index} boot_)
    if(boot_build STREQUAL CREDIT_BANNER_BUILD)
        set(boot_suite_${boot_kernel} "${boot_suite}")
        list(APPEND boot_kernels ${boot_kernel})
        list(APPEND boot_trees_${boot_kernel} ${boot_device_tree})
    endif()
endforeach()
list(REMOVE_DUPLICATES boot_kernels)
set(boot_kernels_dir ${CMAKE_CURRENT_BINARY_DIR}/boot-kernels)
foreach(kernel IN LISTS boot_kernels)
    add_test(NAME fetch-${kernel}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fetch-kernel ${boot_kernels_dir}/${kernel}
            ${CREDIT_BANNER_ARCH} ${kernel} "${boot_suite_${kernel}}" ${boot_trees_${kernel}})
    set_tests_properties(fetch-${kernel} PROPERTIES TIMEOUT ${test_hang_guard}
        FIXTURES_SETUP boot-kernels)
endforeach()
if(boot_kernels)
    add_bats_test(boot "BOOT_KERNELS=${boot_kernels_dir}")
    set_property(TEST boot APPEND PROPERTY FIXTURES_REQUIRED boot-kernels)
endif()
