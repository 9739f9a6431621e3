# Package URLs in their canonical form.

# Sets <result> to the value percent-encoded as a package URL's character
# encoding wants it: letters, digits, ".-_~" and ":" stand as they are, every other byte
# becomes "%" and two upper-case hexadecimal digits.
function(purl_encode value result)
    set(encoded "")
    string(LENGTH "${value}" length)
    set(index 0)
    while(index LESS length)
        string(SUBSTRING "${value}" ${index} 1 character)
        if(character MATCHES "^[A-Za-z0-9.~:_-]$")
            string(APPEND encoded "${character}")
        else()
            # The character's UTF-8 bytes, as hexadecimal digits.
            string(HEX "${character}" hex)
            string(TOUPPER "${hex}" hex)
            string(REGEX REPLACE "(..)" "%\\1" hex "${hex}")
            string(APPEND encoded "${hex}")
        endif()
        math(EXPR index "${index} + 1")
    endwhile()
    set(${result} "${encoded}" PARENT_SCOPE)
endfunction()

# Sets <result> to the purl of a Debian package: pkg:deb/debian/<name>@<version>?arch=<arch>.
function(debian_purl name version arch result)
    purl_encode("${name}" name)
    purl_encode("${version}" version)
    purl_encode("${arch}" arch)
    set(${result} "pkg:deb/debian/${name}@${version}?arch=${arch}" PARENT_SCOPE)
endfunction()
