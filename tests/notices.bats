#!/usr/bin/env bats
# The licence notices, SBOM and Debian copyright file that a released build makes when
# it links the executable, checked against sources of their own: the linker's trace of
# the same link made again, the Debian packages installed, the objects' debugging
# information, and each package's copyright file as python3-debian reads it.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    require_tool /usr/lib/python3/dist-packages/debian/copyright.py || return
    validator_modules=$("$BATS_TEST_DIRNAME/install-validator" --folder)/node_modules
    [[ -d $validator_modules/@cyclonedx/cyclonedx-library ]] || {
        echo "The SBOM validator is not installed in $validator_modules: run" \
            "tests/install-validator (with the nodejs and npm packages installed)" >&2
        return 1
    }
    export validator_modules
    trace_link
}

notices_script=$BANNER_SOURCE_DIR/cmake/notices/make-notices.py
notices=$BANNER_NOTICES/THIRD-PARTY-NOTICES.txt
sbom=$BANNER_NOTICES/credit-banner.cdx.json
copyright=$BANNER_NOTICES/copyright
check_copyright=$BATS_TEST_DIRNAME/copyright-check.py

# Links the executable again, as the build does: builds it in a build of its own, then
# runs that build's own link command (the last line of its link.txt) again with the
# linker's trace of every file and archive member it takes added, since a released build
# refuses the caller's launchers and flags; and writes "<package> TAB <object>" for each
# object that comes from a Debian package into $BATS_FILE_TMPDIR/objects.
trace_link() {
    local build=$BATS_FILE_TMPDIR/traced objects object file member link
    local trace=$BATS_FILE_TMPDIR/link.trace
    if ! "${CMAKE_COMMAND:-cmake}" -S "$BANNER_SOURCE_DIR" -B "$build" -G "Unix Makefiles" \
        -D "CREDIT_BANNER_BUILD=$BANNER_BUILD" -D CMAKE_BUILD_TYPE=Release >"$build.log" 2>&1 ||
        ! "${CMAKE_COMMAND:-cmake}" --build "$build" --target credit-banner >>"$build.log" 2>&1 ||
        ! link=$(tail -n 1 "$build/src/CMakeFiles/credit-banner.dir/link.txt") ||
        ! (cd "$build/src" && eval "$link -o $(printf %q "$BATS_FILE_TMPDIR/traced-executable")" \
            "-Wl,--trace,--trace") >"$trace" 2>>"$build.log"; then
        cat "$build.log" >&2
        echo "the traced link failed" >&2
        return 1
    fi
    mapfile -t objects < <(jq -r '.objects[]' "$build/record.json" | xargs -d '\n' realpath -m)
    : >"$BATS_FILE_TMPDIR/objects"
    while read -r object; do
        # An archive named alone is one the linker searched.
        [[ $object == *.a ]] && continue
        if [[ $object =~ ^\((.*)\)(.*)$ ]]; then
            file=${BASH_REMATCH[1]} member=${BASH_REMATCH[2]}
        else
            file=$object member=""
        fi
        [[ $file == /* ]] || continue
        file=$(realpath -m "$file")
        printf '%s\n' "${objects[@]}" | grep -qxF "$file" && continue
        printf '%s\t%s\n' "$(package_of "$file")" "$file${member:+($member)}"
    done <"$trace" | LC_ALL=C sort -u >"$BATS_FILE_TMPDIR/objects"
    [[ -s $BATS_FILE_TMPDIR/objects ]] || {
        echo "the linker's trace names no object from the toolchain" >&2
        return 1
    }
}

# Prints the Debian package that holds the file, as dpkg names it.
package_of() {
    dpkg-query --search "$(realpath "$1")" | grep -v '^diversion' | sed 's/: .*//'
}

# The packages the traced link took objects from.
traced_packages() {
    cut -f1 "$BATS_FILE_TMPDIR/objects" | LC_ALL=C sort -u
}

# Prints "<object> TAB <source>" for each object of the package: the source file its
# debugging information names or, for a stripped one, every path it may come from, with
# "<any>" for a folder the object does not name.
sources_of() {
    local package=$1 source_package file object named arch
    source_package=$(dpkg-query --show --showformat='${source:Package}' "$package")
    named=$BATS_TEST_TMPDIR/named-sources
    : >"$named"
    while read -r file; do
        "$OBJDUMP" --dwarf=info --dwarf-depth=1 "$file" | awk -v file="$file" '
            / file format / { m = $1; sub(/:$/, "", m); object = (m == file) ? file : file "(" m ")"; unit = 0; next }
            /DW_TAG_compile_unit/ { unit = 1; next }
            unit && /DW_AT_name/ { n = $0; sub(/.*: /, "", n); sub(/^\.\//, "", n); print object "\t" n; unit = 0 }
        ' >>"$named"
    done < <(awk -F '\t' -v p="$package" '$1 == p { sub(/\(.*/, "", $2); print $2 }' \
        "$BATS_FILE_TMPDIR/objects" | sort -u)
    # musl's folder of the port: the CPU of the multiarch folder of its files
    # (/usr/lib/powerpc64le-linux-musl/), without the byte order.
    arch=$(awk -F '\t' -v p="$package" '$1 == p { print $2; exit }' "$BATS_FILE_TMPDIR/objects")
    arch=${arch%/*} arch=${arch##*/} arch=${arch%%-*}
    arch=$(sed -E 's/(le|el|be|eb)$//' <<<"$arch")
    while IFS=$'\t' read -r _ object; do
        if awk -F '\t' -v o="$object" '$1 == o { found = 1; print; exit } END { exit !found }' "$named"; then
            continue
        fi
        local stem=${object##*(}
        stem=${stem%)}
        stem=${stem%.*}
        case $source_package in
        musl)
            [[ -n $arch ]] || {
                echo "no multiarch folder holds the objects of $package" >&2
                return 1
            }
            printf '%s\tsrc/<any>/%s\n' "$object" "$stem.c" "$object" "$arch/$stem.c" \
                "$object" "$arch/$stem.s" "$object" "$arch/$stem.S"
            ;;
        mingw-w64)
            # An import stub, made from its library's .def file, which is shared or 64-bit.
            local library=${object%%(*}
            library=${library##*/lib}
            library=${library%.a}
            printf '%s\tmingw-w64-crt/%s\n' "$object" "lib-common/$library.def" "$object" "lib-common/$library.def.in" \
                "$object" "lib64/$library.def" "$object" "lib64/$library.def.in"
            ;;
        *)
            echo "$object names no source file, and $source_package has no rule for it" >&2
            return 1
            ;;
        esac
    done < <(awk -F '\t' -v p="$package" '$1 == p' "$BATS_FILE_TMPDIR/objects")
    # And every link of musl holds code of its port's headers: its system calls are their
    # inline code.
    if [[ $source_package == musl ]]; then
        printf '%s\tarch/%s/syscall_arch.h\n' "$(awk -F '\t' -v p="$package" '$1 == p { print $2; exit }' \
            "$BATS_FILE_TMPDIR/objects")" "$arch"
    fi
}

# Runs the SBOM validator, which prints the facts the tests check.
sbom_facts() {
    NODE_PATH=$validator_modules node "$BATS_TEST_DIRNAME/validate-sbom.cjs" "$sbom"
}

# Succeeds when a licence name of a Debian copyright file and an SPDX identifier are the
# same licence: the same name whatever the case, or the identifier SPDX gives a licence
# it does not list.
same_licence() {
    local name=${1,,} id=${2,,}
    [[ $name == "$id" || $id == "licenseref-$name" ]]
}

# Each runtime that may be linked in: the builds it is in, its name, its copyright holder
# and a phrase of its licence's terms, as its notice must show them.
linked_runtimes='
linux   | musl      | Rich Felker                    | Permission is hereby granted, free of charge
all     | libgcc    | Free Software Foundation, Inc. | GCC RUNTIME LIBRARY EXCEPTION
windows | mingw-w64 | the mingw-w64 project          | Redistributions in binary form must reproduce the accompanying
'

# Prints the rows of linked_runtimes for this build.
this_builds_runtimes() {
    local platform=linux
    on_windows && platform=windows
    awk -F ' *[|] *' -v platform="$platform" '$1 == "all" || $1 == platform' <<<"$linked_runtimes"
}

@test "the notices hold the notice of each runtime linked in: its holder and its terms" {
    local name holder terms checked=0
    while IFS='|' read -r _ name holder terms; do
        name=$(xargs <<<"$name") holder=$(xargs <<<"$holder") terms=$(xargs <<<"$terms")
        grep -q "^  $name [0-9.]*, licence " "$notices" || {
            echo "the notices' head names no $name:"
            head -n 8 "$notices"
            return 1
        }
        # The section of that runtime, up to the next one.
        awk -v name="$name" '/^==== / { inside = ($2 == name) } inside' "$notices" >"$BATS_TEST_TMPDIR/section"
        grep -qF -- "$holder" "$BATS_TEST_TMPDIR/section" && grep -qF -- "$terms" "$BATS_TEST_TMPDIR/section" || {
            echo "the notice of $name lacks '$holder' or '$terms'"
            return 1
        }
        checked=$((checked + 1))
    done < <(this_builds_runtimes)
    ((checked > 0))
}

@test "the SBOM is valid CycloneDX 1.6 and lists exactly what this build linked in, as installed" {
    local facts
    facts=$(sbom_facts)
    echo "$facts"
    grep -qxF "timestamp $(date -u -d "@$BANNER_RELEASE_TIME" +%Y-%m-%dT%H:%M:%SZ)" <<<"$facts"
    grep -qxF "product credit-banner $(label_of_tree)" <<<"$facts"

    # Exactly the packages of the traced link, each at its installed version.
    [[ $(awk '$1 == "component" { print $2 }' <<<"$facts" | LC_ALL=C sort) == "$(traced_packages)" ]] || {
        echo "the SBOM's components are not the packages the linker took objects from:"
        traced_packages
        return 1
    }
    local ref name version purl installed
    while read -r ref name version purl _; do
        installed=$(dpkg-query --show --showformat='${Version}' "$ref")
        [[ $installed == "$version"-* || $installed == *:"$version"-* ]] || {
            echo "$ref: version $version is not the upstream one of $installed, installed"
            return 1
        }
        grep -qxF "purl $purl|$purl|${ref%%:*}|$installed|$(dpkg-query --show --showformat='${Architecture}' "$ref")" \
            <<<"$facts" || {
            echo "$ref: its purl $purl does not name it at $installed"
            return 1
        }
        [[ $(this_builds_runtimes | awk -F ' *[|] *' -v n="$name" '$2 == n') ]] || {
            echo "$ref: $name is not a runtime this build links"
            return 1
        }
    done < <(awk '$1 == "component" { $1 = ""; print substr($0, 2) }' <<<"$facts")
    [[ $(grep "^dependency credit-banner " <<<"$facts" | cut -d' ' -f3- | tr ' ' '\n' | LC_ALL=C sort) == \
        "$(traced_packages)" ]] || {
        echo "credit-banner does not depend on exactly the packages linked in"
        return 1
    }

    # The tools that built it: the Debian package, at its installed version, of the compiler
    # proper and the linker that the compiler runs, of CMake, and of the C library.
    local description program package libc
    libc=$(traced_packages | grep -E '^(musl|mingw-w64)' | head -n 1)
    while IFS='|' read -r description program; do
        if [[ $description == "the C library" ]]; then
            package=$libc
        else
            [[ $program == */* ]] || program=$(command -v "$program")
            package=$(package_of "$program")
        fi
        installed=$(dpkg-query --show --showformat='${Version}' "$package")
        grep -F -- "tool $description|${package%%:*}|$installed|pkg:deb/debian/" <<<"$facts" | grep -q '^tool ' || {
            echo "the SBOM does not name $package, at $installed, as $description"
            return 1
        }
    done <<TOOLS
the compiler|$("$BANNER_CXX_COMPILER" -print-prog-name=cc1plus)
the linker|$("$BANNER_CXX_COMPILER" -print-prog-name=ld)
the build system|${CMAKE_COMMAND:-cmake}
the C library|
TOOLS
}

# Prints, once each, the Debian package of every header the program's objects were compiled
# from, as the compiler's depfile of each lists them (but the build's own files), and of
# every compiler program the build ran: the compiler, the driver it names itself by, as
# PATH finds that name, the cc1plus, as, collect2 and ld it runs, and windres with the
# preprocessor it runs by name (its own prefix and "gcc") and that one's cc1.
build_input_packages() {
    local compiler object file driver program windres source_dir binary_dir files
    compiler=$(jq -r .tools.compiler "$BANNER_RECORD")
    source_dir=$(realpath "$(jq -r .source_dir "$BANNER_RECORD")")
    binary_dir=$(realpath "$(jq -r .binary_dir "$BANNER_RECORD")")
    windres=$(jq -r '.tools.windres // ""' "$BANNER_RECORD")
    {
        while read -r object; do
            [[ -f $object.d ]] || {
                echo "the compiler left no depfile of $object" >&2
                return 1
            }
            # Make's syntax: the object, ":", then the files, a blank in a path escaped.
            sed -e 's/\\$//' -e 's/\\ /\t/g' "$object.d" | tr ' ' '\n' | tail -n +2 | tr '\t' ' ' |
                while IFS= read -r file; do
                    [[ $file == /* && -f $file ]] || continue
                    [[ $(realpath "$file") == "$source_dir"/* || $(realpath "$file") == "$binary_dir"/* ]] ||
                        echo "$file"
                done
        done < <(jq -r '.objects[]' "$BANNER_RECORD")
        echo "$compiler"
        driver=$("$compiler" -v 2>&1 | sed -n 's/^COLLECT_GCC=//p')
        command -v "$driver"
        command -v "${driver##*/}"
        for program in cc1plus as collect2 ld; do
            program=$("$compiler" -print-prog-name="$program")
            command -v "$program"
        done
        if [[ -n $windres ]]; then
            command -v "$windres"
            program=${windres##*/}
            program=${program%windres}gcc
            command -v "$program"
            command -v "$("$program" -print-prog-name=cc1)"
        fi
    } | while IFS= read -r file; do realpath "$file"; done | LC_ALL=C sort -u >"$BATS_TEST_TMPDIR/input-files"
    mapfile -t files <"$BATS_TEST_TMPDIR/input-files"
    ((${#files[@]} > 0)) || return 1
    # One line a file: each is some package's.
    dpkg-query --search -- "${files[@]}" | grep -v '^diversion' >"$BATS_TEST_TMPDIR/input-owners" || return 1
    (($(grep -c . "$BATS_TEST_TMPDIR/input-owners") == ${#files[@]})) || {
        echo "dpkg-query finds no one package of each of: ${files[*]}" >&2
        return 1
    }
    sed 's/: .*//' "$BATS_TEST_TMPDIR/input-owners" | LC_ALL=C sort -u
}

# Prints each of the packages on standard input that the SBOM in the given file names
# nowhere: neither among the tools of its formulation nor as the package of a component.
unnamed_in_sbom() {
    local named
    named=$(jq -r '.formulation[]?.components[]?.name, (.components[]?."bom-ref" | sub(":.*"; ""))' "$1") || return
    while read -r package; do
        grep -qxF -- "${package%%:*}" <<<"$named" || echo "$package"
    done
}

@test "the SBOM names the package of every header the program includes and of every compiler the build ran" {
    local packages unnamed
    packages=$(build_input_packages)
    echo "the headers' and compilers' packages: $(xargs <<<"$packages")"
    [[ $(grep -c . <<<"$packages") -ge 3 ]]
    unnamed=$(unnamed_in_sbom "$sbom" <<<"$packages")
    [[ -z $unnamed ]] || {
        echo "the SBOM names none of these: $unnamed"
        return 1
    }
}

@test "the judge of the SBOM's packages names each package an SBOM leaves out, and only those" {
    local packages first doctored=$BATS_TEST_TMPDIR/sbom.json expected
    # Three packages the build's SBOM names as tools, one it names as a component, and one
    # it does not name.
    packages=$(jq -r '.formulation[0].components[0:3][].name, .components[0]."bom-ref"' "$sbom"; echo no-such-package)
    first=$(head -n 1 <<<"$packages")
    # Each row: a jq filter that makes a wrong SBOM of the build's, and what the judge must
    # say of it: "" for the package it does not name, "all", or "first" for that one and
    # the first.
    # shellcheck disable=SC2016  # jq's variable
    local cases=(
        '.|'
        'del(.formulation, .components)|all'
        '.formulation[].components[].name |= "x" + . | .components[]."bom-ref" |= "x" + .|all'
        '(.formulation[].components[] | select(.name == $first)).name = "other" | del(.components[] | select(."bom-ref" | sub(":.*"; "") == $first))|first'
    )
    local row filter said
    for row in "${cases[@]}"; do
        filter=${row%|*} said=${row##*|}
        jq --arg first "${first%%:*}" "$filter" "$sbom" >"$doctored"
        case $said in
        "") expected=no-such-package ;;
        all) expected=$packages ;;
        first) expected=$first$'\n'no-such-package ;;
        esac
        [[ $(unnamed_in_sbom "$doctored" <<<"$packages") == "$expected" ]] || {
            echo "with $filter, the judge said: $(unnamed_in_sbom "$doctored" <<<"$packages"), not: $expected"
            return 1
        }
    done
}

@test "the SBOM's product is credit-banner, MIT licensed, built from the commit it names" {
    local facts commit
    facts=$(sbom_facts)
    grep -qxF "product-licence MIT" <<<"$facts" || {
        grep "^product" <<<"$facts"
        return 1
    }
    commit=$(sed -n 's/^product-commit //p' <<<"$facts")
    if [[ -z ${BANNER_SOURCE_COMMIT-} ]]; then
        [[ $commit == none ]]
        return
    fi
    [[ $commit == "$BANNER_SOURCE_COMMIT" ]] || {
        echo "the SBOM names the commit $commit, not $BANNER_SOURCE_COMMIT"
        return 1
    }
    if [[ -e $BANNER_SOURCE_DIR/.git ]]; then
        git -C "$BANNER_SOURCE_DIR" cat-file -e "$commit^{commit}"
    fi
}

@test "every purl in the SBOM is in the canonical form of package URLs" {
    local facts written canonical checked=0
    facts=$(sbom_facts)
    while IFS='|' read -r written canonical _; do
        [[ $written == "$canonical" ]] || {
            echo "written:   $written"
            echo "canonical: $canonical"
            return 1
        }
        checked=$((checked + 1))
    done < <(sed -n 's/^purl //p' <<<"$facts")
    ((checked > 0))
    # The compiler's package name, at least, needs percent-encoding.
    grep -q '^purl pkg:deb/debian/g%2B%2B-' <<<"$facts"
}

@test "the SBOM says of each package linked in that builds.table builds from source that it was built here, and of no other" {
    # shellcheck source=scripts/build-table.bash
    source "$BANNER_SOURCE_DIR/scripts/build-table.bash"
    local package described checked=0
    while read -r package; do
        described=$(jq -r --arg p "$package" '.components[] | select(."bom-ref" == $p) | .description // ""' "$sbom")
        if table_select "from source" thing | grep -qxF "$package"; then
            [[ $described == "built on this machine from Debian's source package "*", not a binary package Debian published" ]] || {
                echo "the SBOM does not say that $package was built here: \"$described\""
                return 1
            }
        elif [[ -n $described ]]; then
            echo "the SBOM says of $package, from Debian's archive: \"$described\""
            return 1
        fi
        checked=$((checked + 1))
    done < <(traced_packages)
    ((checked > 0))
}

@test "each component's licence covers every object the linker took from it" {
    local facts package ids covering status names name id checked=0
    facts=$(sbom_facts)
    for package in $(traced_packages); do
        ids=$(awk -v ref="$package" '$1 == "licence-ids" && $2 == ref { $1 = $2 = ""; print }' <<<"$facts" | xargs)
        [[ -n $ids ]] || {
            echo "the SBOM gives $package no licence"
            return 1
        }
        local source_file=/usr/share/doc/${package%%:*}/copyright
        status=0
        "$check_copyright" covering "$source_file" </dev/null || status=$?
        if ((status == 0)); then
            sources_of "$package" >"$BATS_TEST_TMPDIR/sources"
            covering=$("$check_copyright" covering "$source_file" <"$BATS_TEST_TMPDIR/sources")
        fi
        if ((status == 3)); then
            # GCC's copyright file is free text: it puts all of libgcc under one licence.
            tr -s ' \n' '  ' <"$source_file" |
                grep -qF "with version 3.1 of the GCC Runtime Library Exception (included in this file): - libgcc (libgcc/" || {
                echo "$source_file does not put libgcc under the GCC Runtime Library Exception"
                return 1
            }
            grep -qxF "$(awk -v ref="$package" '$1 == "component" && $2 == ref' <<<"$facts" | cut -d' ' -f1-5) GPL-3.0-or-later WITH GCC-exception-3.1" <<<"$facts"
            if awk -F '\t' -v p="$package" '$1 == p { print $2 }' "$BATS_FILE_TMPDIR/objects" |
                grep -vE '/(crtbegin[^/]*|crtend[^/]*)\.o$|/libgcc(_eh)?\.a\(.*\)$'; then
                echo "these objects of $package are not libgcc's"
                return 1
            fi
        elif ((status == 0)); then
            names=$(cut -f2 <<<"$covering" | sed 's/[ ,]\{1,\}/\n/g' | grep -vxE 'and|or|' | LC_ALL=C sort -u)
            echo "$package: the copyright file gives $(xargs <<<"$names"); the SBOM $ids"
            for name in $names; do
                for id in $ids; do same_licence "$name" "$id" && continue 2; done
                echo "$package: the SBOM's licence lacks $name"
                return 1
            done
            for id in $ids; do
                for name in $names; do same_licence "$name" "$id" && continue 2; done
                echo "$package: no object linked in is under $id"
                return 1
            done
        else
            return 1
        fi
        checked=$((checked + 1))
    done
    ((checked > 0))
}

@test "the copyright file is machine-readable, with the program's own paragraph first" {
    local paragraphs
    paragraphs=$("$check_copyright" describe "$copyright")
    echo "$paragraphs"
    grep -qxF $'format\thttps://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$paragraphs"
    [[ $(sed -n 2p <<<"$paragraphs") == $'*\tMIT\tthe credit-banner authors' ]]
    grep -qF "Permission is hereby granted, free of charge" "$copyright"
}

@test "the copyright file covers each component linked in, as its own copyright file does" {
    local facts ref name components="" checked=0
    facts=$(sbom_facts)
    while read -r ref name; do
        "$check_copyright" compare "$copyright" "$name" "/usr/share/doc/${ref%%:*}/copyright"
        # And, where that file is machine-readable, it names the holders of each object's
        # source that has a paragraph of its own there.
        if "$check_copyright" covering "/usr/share/doc/${ref%%:*}/copyright" </dev/null; then
            sources_of "$ref" >"$BATS_TEST_TMPDIR/sources"
            "$check_copyright" holders "$copyright" "$name" "/usr/share/doc/${ref%%:*}/copyright" \
                <"$BATS_TEST_TMPDIR/sources"
        fi
        components+="$name"$'\n'
        checked=$((checked + 1))
    done < <(awk '$1 == "component" { print $2, $3 }' <<<"$facts")
    ((checked > 0))
    # Paragraphs for those components and no other.
    [[ $("$check_copyright" describe "$copyright" | sed 1,2d | cut -f1 | tr ' ' '\n' | cut -d/ -f1 |
        LC_ALL=C sort -u) == "$(LC_ALL=C sort -u <<<"${components%$'\n'}")" ]]
}

# Prints the copyright file $1 with its paragraph whose Files field starts with $2 changed
# as $3 says: "drop" leaves it out, so that its files come under their component's
# "Files: *"; "reholder" gives it other holders.
planted_copyright() {
    awk -v RS= -v files="Files: $2" -v change="$3" '
        index($0, files "\n") == 1 {
            if (change == "drop") next
            sub(/\nCopyright: [^\n]*/, "\nCopyright: 2027 Someone Else")
        }
        { printf "%s%s\n", (NR > 1 ? "\n" : ""), $0 }
    ' "$1"
}

@test "the holders check rejects a linked file put under another paragraph than its own, one of patterns too" {
    local facts ref name files change checked=0
    facts=$(sbom_facts)
    while read -r ref name; do
        "$check_copyright" covering "/usr/share/doc/${ref%%:*}/copyright" </dev/null || continue
        sources_of "$ref" >"$BATS_TEST_TMPDIR/sources"
        # Each paragraph of the component's but its "Files: *", as its first file names it,
        # whose file the check can judge: the source an object names, or one the component's
        # copyright file names by itself (which of the paths an object without a name of its
        # source may come from is its own, a pattern does not say).
        while read -r files; do
            cut -f2 "$BATS_TEST_TMPDIR/sources" | grep -qxF "${files#"$name"/}" ||
                sed -E 's/^(Files:)?[[:blank:]]+//' "/usr/share/doc/${ref%%:*}/copyright" |
                grep -qxF "${files#"$name"/}" || continue
            for change in drop reholder; do
                planted_copyright "$copyright" "$files" "$change" >"$BATS_TEST_TMPDIR/planted"
                if "$check_copyright" holders "$BATS_TEST_TMPDIR/planted" "$name" \
                    "/usr/share/doc/${ref%%:*}/copyright" <"$BATS_TEST_TMPDIR/sources" 2>/dev/null; then
                    echo "the holders check passed a copyright file whose paragraph of $files is changed: $change"
                    return 1
                fi
                checked=$((checked + 1))
            done
        done < <(sed -n "s|^Files: \($name/.*\)|\1|p" "$copyright" | grep -vxF "$name/*")
    done < <(awk '$1 == "component" { print $2, $3 }' <<<"$facts")
    ((checked > 0)) || skip "no component linked in has a paragraph of its own in its copyright file"
}

# The hostile settings the notices step is run in, each set up by one of these functions:
# they fill case_env with assignments for env and may rewrite case_record, the record of
# the build's facts the step reads, or move case_output, the folder it writes into; fill
# case_prefix with a command that runs the step (in a mount namespace of its own, say);
# or say in case_skip why the case cannot run here.

# Puts a dpkg-query first on PATH that runs the real one and passes what it prints through
# the given sed script.
fake_dpkg_query() {
    local tools=$case_dir/tools
    mkdir -p "$tools"
    printf '#!/bin/sh\n%s "$@" | sed %q\n' "$(command -v dpkg-query)" "$1" >"$tools/dpkg-query"
    chmod +x "$tools/dpkg-query"
    case_env+=("PATH=$tools:$PATH")
}
# Puts a dpkg-query first on PATH with the given body.
replace_dpkg_query() {
    local tools=$case_dir/tools
    mkdir -p "$tools"
    printf '#!/bin/sh\n%s\n' "$1" >"$tools/dpkg-query"
    chmod +x "$tools/dpkg-query"
    case_env+=("PATH=$tools:$PATH")
}
# Sets the given fact of the inputs to the value, or takes it away when none is given.
# Sets the member of the record at the given jq path to the value, or takes it away when
# none is given.
with_input() {
    if (($# == 1)); then
        jq "del($1)" "$case_record" >"$case_record.new"
    else
        jq --arg value "$2" "$1 = \$value" "$case_record" >"$case_record.new"
    fi
    mv "$case_record.new" "$case_record"
}

# Gives the step a copy of the linker's map with the given lines added, in a folder of the
# case's own where links stand for what the linker's folder holds: a relative path in the
# map is taken from the map's folder, as the linker took it from the folder it ran in.
map_with() {
    local map entry
    map=$(jq -r .map_file "$case_record")
    mkdir -p "$case_dir/link"
    for entry in "${map%/*}"/*; do
        ln -s "$entry" "$case_dir/link/"
    done
    rm "$case_dir/link/linker.map"
    cp "$map" "$case_dir/link/linker.map"
    printf '%s\n' "$@" >>"$case_dir/link/linker.map"
    with_input .map_file "$case_dir/link/linker.map"
}
# An object of the build's own, copied to the given path below the case's folder.
object_copy() {
    local objects
    IFS='|' read -ra objects <<<"$BANNER_OBJECTS"
    cp "${objects[0]}" "$case_dir/$1"
}
# Runs the step where the file is a changed copy of itself, in a mount namespace of its
# own; that needs root.
changed_in_place() {
    local file
    if ((EUID != 0)); then
        case_skip="mounting a changed copy of $1 over it needs root"
        return
    fi
    if ! unshare --mount --propagation private true 2>/dev/null; then
        case_skip="mounting a changed copy of $1 over it needs a private mount namespace, which this machine does not give: its / is not a mount point, as in a chroot"
        return
    fi
    file=$(realpath "$1")
    cp "$file" "$case_dir/changed"
    printf 'changed' >>"$case_dir/changed"
    # shellcheck disable=SC2016  # expanded by the shell that mounts it
    case_prefix=(unshare --mount --propagation private -- sh -c 'mount --bind "$0" "$1" && shift && exec "$@"'
        "$case_dir/changed" "$file")
}

# The map as the linker writes it in French: its headings in the words of ld's own
# catalog.
map_in_french() {
    local heading translated
    map_with
    for heading in "Archive member included to satisfy reference by file (symbol)" \
        "Discarded input sections" "Memory Configuration" "Linker script and memory map"; do
        translated=$(LC_ALL=fr_FR.UTF-8 LANGUAGE=fr gettext -d ld "$heading"$'\n\n')
        translated=${translated%%$'\n'*}
        HEADING=$heading TRANSLATED=$translated perl -pi -e 's/^\Q$ENV{HEADING}\E$/$ENV{TRANSLATED}/' \
            "$case_dir/link/linker.map"
    done
    grep -q "^Membre d'archive" "$case_dir/link/linker.map" ||
        case_skip="ld's French catalog is not installed, or gives the archive members' heading no French"
}
object_by_relative_path() {
    object_copy other.o
    map_with "LOAD ../other.o"
}
input_missing() { map_with "LOAD ../missing.o"; }
member_by_relative_path() {
    object_copy member.o
    ar rc "$case_dir/other.a" "$case_dir/member.o"
    map_with "Archive member included to satisfy reference by file (symbol)" "" "../other.a(member.o)"
}
own_object_name_elsewhere() {
    local objects
    IFS='|' read -ra objects <<<"$BANNER_OBJECTS"
    object_copy "${objects[0]##*/}"
    ar rc "$case_dir/own.a" "$case_dir/${objects[0]##*/}"
    map_with "Archive member included to satisfy reference by file (symbol)" "" "../own.a(${objects[0]##*/})"
}
linked_file_changed() { changed_in_place "$(cut -f2 "$BATS_FILE_TMPDIR/objects" | sed 's/(.*//' | head -n 1)"; }
tool_changed() { changed_in_place "$(command -v touch)"; }
release_tools_not_packaged() {
    local tools=$case_dir/tools name
    mkdir -p "$tools"
    for name in tar zip; do
        printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v "$name")" >"$tools/$name"
        chmod +x "$tools/$name"
    done
    case_env+=("PATH=$tools:$PATH")
}
empty_version() { fake_dpkg_query 's/^version=.*/version=/'; }
version_with_tab() { fake_dpkg_query 's/^\(version=.*\)$/\1\t/'; }
version_with_blank() { fake_dpkg_query 's/^version=\(.*\)$/version=\1 1/'; }
empty_architecture() { fake_dpkg_query 's/^arch=.*/arch=/'; }
source_with_blank() { fake_dpkg_query 's/^source=\(.*\)$/source=\1 x/'; }
name_with_capitals() { fake_dpkg_query 's/^[^ :]*/Capital&/'; }
package_unknown() { replace_dpkg_query 'echo "dpkg-query: no path found matching pattern" >&2; exit 1'; }
copyright_missing() {
    # shellcheck disable=SC2016  # expanded by the fake tool
    replace_dpkg_query 'case $1 in
--search) echo "credit-banner-undocumented: $2" ;;
*) printf "version=1.0-1\narch=all\nsource=musl\n" ;;
esac'
}
licence_unknown() { fake_dpkg_query 's/^source=.*/source=glibc/'; }
without_dpkg_query() {
    commands_except "$case_dir/tools" dpkg-query
    case_env+=("PATH=$case_dir/tools")
}
# The list of the headers and compilers that the check before the link writes.
inputs_listing() {
    { cat "$(jq -r .build_inputs "$case_record")" && echo "the headers the program includes|$1"; } \
        >"$case_dir/build-inputs.txt"
    with_input .build_inputs "$case_dir/build-inputs.txt"
}
build_inputs_missing() { with_input .build_inputs "$case_dir/no build-inputs.txt"; }
build_inputs_empty() {
    : >"$case_dir/build-inputs.txt"
    with_input .build_inputs "$case_dir/build-inputs.txt"
}
build_inputs_relative() { inputs_listing stdio.h; }
build_input_unpackaged() {
    touch "$case_dir/stdio.h"
    inputs_listing "$case_dir/stdio.h"
}
without_release_time() { with_input .release.time; }
release_time_not_a_number() { with_input .release.time "1797724800; yesterday"; }
commit_malformed() { with_input .release.commit "HEAD"; }
map_missing() { with_input .map_file "$case_dir/no linker.map"; }
record_broken() { head -c 100 "$BANNER_RECORD" >"$case_record"; }
in_other_locale() { case_env+=(LC_ALL=fr_FR.UTF-8 LANGUAGE=fr); }
in_odd_path() {
    case_output="$case_dir/odd [dir] it's \"ü\" *?/notices"
    mkdir -p "$case_output"
    cp "$case_record" "${case_output%/notices}/record [1].json"
    case_record="${case_output%/notices}/record [1].json"
}

# Each row: the case's function, and what the step must do: "same" (succeed, with the
# build's own four files) or "fails" (fail, with a message that the rest of the row, an
# extended regular expression, matches, and leave nothing in its folder).
hostile_cases=$(
    cat <<'CASES'
in_odd_path                same
in_other_locale            same
map_in_french              same
empty_version              fails  gives the package [^ ]+ the version '', which is empty or malformed
version_with_tab           fails  gives the package [^ ]+ the version '[^']*[[:cntrl:]]', which is empty or malformed
version_with_blank         fails  gives the package [^ ]+ the version '[^']* 1', which is empty or malformed
empty_architecture         fails  gives the package [^ ]+ the architecture '', which is empty or malformed
source_with_blank          fails  gives the package [^ ]+ the source package '[^']* x', which is empty or malformed
name_with_capitals         fails  names 'Capital[^']*' as the package that holds .*, which is not the name of a Debian package
package_unknown            fails  No Debian package holds /
copyright_missing          fails  credit-banner-undocumented is linked into credit-banner, but its copyright file /usr/share/doc/credit-banner-undocumented/copyright is missing
licence_unknown            fails  [^ ]+ \(source package glibc\) is linked into credit-banner, but its licence is not known
without_dpkg_query         fails  dpkg-query is not on PATH
without_release_time       fails  The build's record has no release.time
release_time_not_a_number  fails  The release time must be a whole number of seconds
commit_malformed           fails  The release's commit must be a git commit's full hash, or empty, not 'HEAD'
map_missing                fails  The linker's map .*no linker.map is missing
record_broken              fails  is not a JSON object
object_by_relative_path    fails  No Debian package holds .*/other\.o
input_missing              fails  names .*/missing\.o as an input of credit-banner, which is not there
member_by_relative_path    fails  No Debian package holds .*/other\.a
own_object_name_elsewhere  fails  No Debian package holds .*/own\.a
linked_file_changed        fails  linked into credit-banner, is not what the Debian package [^ ]+ installed: dpkg --verify
tool_changed               fails  is not what the Debian package coreutils installed: dpkg --verify coreutils .*/touch
release_tools_not_packaged fails  No Debian package holds .*/tools/(tar|zip)
build_inputs_missing       fails  The list of the build's headers and compilers, .*no build-inputs.txt, is missing
build_inputs_empty         fails  lists no headers and compilers, each with its role and its absolute path
build_inputs_relative      fails  lists no headers and compilers, each with its role and its absolute path
build_input_unpackaged     fails  No Debian package holds .*/stdio\.h
CASES
)

@test "in hostile settings, the notices step makes the build's files or fails, saying why, and leaves none" {
    local setup outcome message n=0 failures=0 file
    while read -r setup outcome message; do
        [[ -n $setup ]] || continue
        n=$((n + 1))
        case_dir=$BATS_TEST_TMPDIR/case-$n
        case_env=() case_prefix=() case_skip=""
        case_output=$case_dir/notices
        mkdir -p "$case_output"
        case_record=$case_dir/record.json
        cp "$BANNER_RECORD" "$case_record"
        "$setup"
        if [[ -n $case_skip ]]; then
            echo "# $setup: skipped, $case_skip" >&3
            continue
        fi
        # Files of an earlier run, which a failure must not leave to pass for its own.
        for file in THIRD-PARTY-NOTICES.txt credit-banner.cdx.json copyright licence; do
            echo stale >"$case_output/$file"
        done
        local status=0
        "${case_prefix[@]}" env "${case_env[@]}" /usr/bin/python3 -E -s -B "$notices_script" "$case_record" \
            "$case_output" >"$case_dir.log" 2>&1 || status=$?
        if ! check_hostile_case "$outcome" "$message" "$status" "$case_output" "$case_dir.log"; then
            echo "--- $setup (status $status): the step said:"
            cat "$case_dir.log"
            failures=$((failures + 1))
        fi
    done <<<"$hostile_cases"
    ((n > 0 && failures == 0))
}

@test "a header or compiler of a package named nowhere else in the SBOM is named among its tools, as what it is" {
    local case_dir=$BATS_TEST_TMPDIR/case case_record=$BATS_TEST_TMPDIR/case/record.json other
    mkdir -p "$case_dir/notices"
    cp "$BANNER_RECORD" "$case_record"
    # bats, which runs the tests, is a file of a package no build needs otherwise.
    other=$(realpath "$(command -v bats)")
    inputs_listing "$other"
    /usr/bin/python3 -E -s -B "$notices_script" "$case_record" "$case_dir/notices"
    # The build's own SBOM, and the one entry more, last of the tools but the C library.
    diff <(jq '.formulation[0].components[]' "$sbom") \
        <(jq '.formulation[0].components[] | select(.name != "bats")' "$case_dir/notices/credit-banner.cdx.json")
    [[ $(jq -c '.formulation[0].components[] | select(.name == "bats") | [."bom-ref", .description, .version]' \
        "$case_dir/notices/credit-banner.cdx.json") == \
        "$(jq -cn --arg version "$(dpkg-query --show --showformat='${Version}' bats)" \
            '["build-tool:bats", "the headers the program includes", $version]')" ]]
}

# Checks the outcome of the case that has just run, as its row says.
check_hostile_case() {
    local outcome=$1 message=$2 status=$3 folder=$4 log=$5 file
    if [[ $outcome == same ]]; then
        ((status == 0)) || return 1
        for file in THIRD-PARTY-NOTICES.txt credit-banner.cdx.json copyright licence; do
            cmp "$BANNER_NOTICES/$file" "$folder/$file" || return 1
        done
        [[ $(find "$folder" -mindepth 1 | wc -l) == 4 ]]
        return
    fi
    if ((status == 0)) || ! tr -s ' \n' '  ' <"$log" | grep -qE -- "$message" ||
        [[ -n $(find "$folder" -mindepth 1) ]]; then
        echo "expected a failure saying /$message/ and an empty folder; left:"
        ls -A "$folder"
        return 1
    fi
}

# Each row: what is done to a build of the project's own, and whether the executable must
# then be linked again: the notices are made anew exactly when it is.
rebuilds='
nothing               no
touch_record          yes
touch_object          yes
'
nothing() { :; }
touch_record() { touch "$scratch_build/record.json"; }
touch_object() {
    local objects
    IFS='|' read -ra objects <<<"$(jq -r '.objects | join("|")' "$scratch_build/record.json")"
    touch "${objects[@]}"
}

# Prints the inode and change time of the executable and of each of the four notices.
link_products() {
    stat -c '%i %.9Z' "$(jq -r .executable "$scratch_build/record.json")"
    stat -c '%i %.9Z' "$scratch_build"/notices/{THIRD-PARTY-NOTICES.txt,credit-banner.cdx.json,copyright,licence}
}

@test "the notices are made by each link, from what it found, and never without one" {
    local change linked before after relinked remade
    scratch_build=$BATS_TEST_TMPDIR/build
    "${CMAKE_COMMAND:-cmake}" -S "$BANNER_SOURCE_DIR" -B "$scratch_build" -G "Unix Makefiles" \
        -D "CREDIT_BANNER_BUILD=$BANNER_BUILD" -D CMAKE_BUILD_TYPE=Release >"$scratch_build.log" 2>&1 &&
        "${CMAKE_COMMAND:-cmake}" --build "$scratch_build" >>"$scratch_build.log" 2>&1 || {
        cat "$scratch_build.log"
        return 1
    }
    while read -r change linked; do
        [[ -n $change ]] || continue
        before=$(link_products)
        "$change"
        "${CMAKE_COMMAND:-cmake}" --build "$scratch_build" >"$scratch_build.log" 2>&1 || {
            cat "$scratch_build.log"
            return 1
        }
        after=$(link_products)
        relinked=no remade=no
        [[ $(head -n 1 <<<"$before") == "$(head -n 1 <<<"$after")" ]] || relinked=yes
        [[ $(tail -n +2 <<<"$before") == "$(tail -n +2 <<<"$after")" ]] || remade=yes
        [[ $relinked == "$linked" && $remade == "$linked" ]] || {
            echo "after $change: linked again: $relinked, notices made anew: $remade; both should be $linked"
            return 1
        }
    done <<<"$rebuilds"
}
