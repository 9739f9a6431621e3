# Writes the CycloneDX 1.6 SBOM: the program, with its licence and the commit it was built
# from, each package linked into it, and the tools that built it.

# Sets <result> to a JSON object of the given name and value pairs; every value must be
# a non-empty string, which each field was checked to be before.
function(json_object result)
    set(object "{}")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last} 2)
        math(EXPR value_index "${index} + 1")
        if(value_index GREATER last OR "${ARGV${value_index}}" STREQUAL "")
            stop_notices("The SBOM's ${ARGV${index}} would have no value")
        endif()
        json_string("${ARGV${value_index}}" value)
        string(JSON object SET "${object}" "${ARGV${index}}" "${value}")
    endforeach()
    set(${result} "${object}" PARENT_SCOPE)
endfunction()

# Appends the JSON value to the array at the given member path of the document.
function(json_append document value)
    string(JSON length LENGTH "${${document}}" ${ARGN})
    string(JSON ${document} SET "${${document}}" ${ARGN} ${length} "${value}")
    set(${document} "${${document}}" PARENT_SCOPE)
endfunction()

function(write_sbom file)
    set(bom [[{"bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
  "metadata": {}, "components": [], "dependencies": [], "formulation": []}]])
    string(JSON bom SET "${bom}" "$schema" [["http://cyclonedx.org/schema/bom-1.6.schema.json"]])
    format_time("${notices_release_time}" "%Y-%m-%dT%H:%M:%SZ" timestamp)
    json_string("${timestamp}" timestamp)
    string(JSON bom SET "${bom}" metadata timestamp "${timestamp}")

    json_object(product type application bom-ref credit-banner name credit-banner
        version "${notices_label}" copyright "${credit_banner_copyright}")
    json_object(licence id "${credit_banner_spdx_licence}")
    string(JSON product SET "${product}" licenses "[{\"license\": ${licence}}]")
    # The commit of the source tree, so that anyone can check it out and rebuild; a tree
    # that differs from it is built from the commit, not as it.
    if(NOT notices_source_commit STREQUAL "")
        json_object(commit uid "${notices_source_commit}")
        string(JSON product SET "${product}" pedigree "{\"commits\": [${commit}]}")
        if(NOT notices_label STREQUAL notices_version)
            json_string("${notices_label} is built from commit ${notices_source_commit} with \
changes to its tracked files that were not committed" notes)
            string(JSON product SET "${product}" pedigree notes "${notes}")
        endif()
    endif()
    string(JSON bom SET "${bom}" metadata component "${product}")

    set(depends_on "[]")
    foreach(package IN LISTS packages)
        json_object(component type library bom-ref "${package}" name "${${package}_component}"
            version "${${package}_upstream_version}" purl "${${package}_purl}")
        json_object(licence expression "${${package}_licence}")
        string(JSON component SET "${component}" licenses "[${licence}]")
        json_append(bom "${component}" components)
        json_string("${package}" ref)
        json_append(depends_on "${ref}")
    endforeach()
    json_object(dependency ref credit-banner)
    string(JSON dependency SET "${dependency}" dependsOn "${depends_on}")
    json_append(bom "${dependency}" dependencies)
    foreach(package IN LISTS packages)
        json_object(dependency ref "${package}")
        json_append(bom "${dependency}" dependencies)
    endforeach()

    # The tools that built it, with the C library's package among them.
    string(JSON bom SET "${bom}" formulation 0 [[{"bom-ref": "build", "components": []}]])
    foreach(tool IN LISTS tools)
        debian_purl("${tool_${tool}_name}" "${tool_${tool}_version}" "${tool_${tool}_arch}" purl)
        json_object(component type application bom-ref "build-tool:${tool}"
            name "${tool_${tool}_name}" version "${tool_${tool}_version}"
            description "${tool_${tool}_role}" purl "${purl}")
        json_append(bom "${component}" formulation 0 components)
    endforeach()
    foreach(package IN LISTS packages)
        if(${package}_role STREQUAL "C library")
            json_object(component type library bom-ref "build-tool:${package}"
                name "${${package}_name}" version "${${package}_version}"
                description "the ${${package}_role}" purl "${${package}_purl}")
            json_append(bom "${component}" formulation 0 components)
        endif()
    endforeach()
    file(WRITE "${file}" "${bom}\n")
endfunction()
