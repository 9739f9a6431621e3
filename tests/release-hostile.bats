#!/usr/bin/env bats
# Whatever cpack is told and whatever tools it finds, it makes the release files the build
# makes with its own settings, byte for byte, or it fails, saying why, and leaves none.
# What is tried depends on the format of the release files, not on the machine: the suite
# runs in one build of each format.
# shellcheck disable=SC2016  # the fake tools and CMake scripts are written as they run

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# The hostile conditions, each set up by one of these functions: they fill case_env with
# assignments for env, case_options with options for cpack and case_folder with the
# folder to package into, and may name in case_keeps a file that must be left as it is,
# in case_absent one that must not come to be, in case_build another build folder of the
# same build to package (see own_build), in case_prefix a command that runs cpack (in a
# mount namespace of its own, say), and in case_skip why the case cannot run here.

# A folder holding links to the system's commands except the given ones, which the case
# gets as its whole PATH.
tools_except() {
    commands_except "$case_folder-tools" "$@"
    case_env+=("PATH=$case_folder-tools")
}

# Puts a script of the given name and body first on the case's PATH.
fake_tool() {
    local tools=$case_folder-tools
    tools_except "$1"
    printf '#!/bin/sh\n%s\n' "$2" >"$tools/$1"
    chmod +x "$tools/$1"
}

# Puts one more script of the given name and body on the PATH that fake_tool made.
also_fake_tool() {
    local tools=$case_folder-tools
    rm -f "$tools/$1"
    printf '#!/bin/sh\n%s\n' "$2" >"$tools/$1"
    chmod +x "$tools/$1"
}

# The body of a fake tool that runs the real one, the given command, with each argument
# that ends in the given suffix (a release file) taken for the clean copy a lying writer
# kept.
reading_clean_copy() {
    printf 'for a; do shift; case $a in *%s) set -- "$@" %q ;; *) set -- "$@" "$a" ;; esac; done
exec %q "$@"' "$1" "$2" "$(command -v "$3")"
}

# Puts a script first on the case's PATH, named after the given tool, that runs the tool
# with the given arguments in place of another: "-z9 -z0", say.
rewriting_tool() {
    local tool=$1 from=$2 real
    shift 2
    real=$(command -v "$tool")
    fake_tool "$tool" "for argument do
    shift
    if [ \"\$argument\" = '$from' ]; then set -- \"\$@\" $(printf "'%s' " "$@"); else set -- \"\$@\" \"\$argument\"; fi
done
exec $real \"\$@\""
}

# Runs cpack where the given command is a changed copy of its file, in a mount namespace
# of its own; that needs root.
changed_in_place() {
    local file
    if ((EUID != 0)); then
        case_skip="mounting a changed $1 over its file needs root"
        return
    fi
    if ! unshare --mount --propagation private true 2>/dev/null; then
        case_skip="mounting a changed copy of $1 over it needs a private mount namespace, which this machine does not give: its / is not a mount point, as in a chroot"
        return
    fi
    file=$(realpath "$(command -v "$1")")
    cp "$file" "$case_folder-changed"
    printf 'changed' >>"$case_folder-changed"
    case_prefix=(unshare --mount --propagation private -- sh -c 'mount --bind "$0" "$1" && shift && exec "$@"'
        "$case_folder-changed" "$file")
}

# Puts a git first on the case's PATH that runs the real one but prints the given lines
# for `git log`.
git_logging() {
    local lines=$1
    [[ -e $BANNER_SOURCE_DIR/.git ]] || case_skip="the source tree has no .git"
    fake_tool git "for argument do [ \"\$argument\" = log ] && { printf '$lines'; exit 0; }; done
exec $(command -v git) \"\$@\""
}

# Writes a CMake script of the given body, for cpack to run.
cmake_script() {
    printf '%s\n' "$2" >"$case_folder-$1.cmake"
    echo "$case_folder-$1.cmake"
}

# Configures the build again in a folder of its own, with the given environment
# assignments and then options for cmake, dated as the build is, builds it, and has the
# case package it; what configuring and building said comes before what cpack says.
own_build() {
    local assignments=()
    while [[ $1 == *=* && $1 != -* ]]; do
        assignments+=("$1")
        shift
    done
    case_build=$case_folder-build
    {
        env "${assignments[@]}" SOURCE_DATE_EPOCH="$BANNER_RELEASE_TIME" "${CMAKE_COMMAND:-cmake}" \
            -S "$BANNER_SOURCE_DIR" --preset "$BANNER_BUILD" -B "$case_build" "$@" &&
            env "${assignments[@]}" "${case_build_env[@]}" "${CMAKE_COMMAND:-cmake}" --build "$case_build"
    } >"$case_build.log" 2>&1 || true
}
with_install_dirs_given() {
    own_build -DCMAKE_INSTALL_BINDIR=sbin -DCMAKE_INSTALL_MANDIR=man -DCMAKE_INSTALL_DATAROOTDIR=data \
        -DCMAKE_INSTALL_DATADIR=data -DCMAKE_INSTALL_PREFIX=/opt
}
with_absolute_docdir() {
    own_build "-DCMAKE_INSTALL_DOCDIR=$case_folder-outside/doc"
    case_absent=$case_folder-outside
}
# Each type that is not released, and Release as a multi-config generator would spell it.
with_debug_build() { own_build -DCMAKE_BUILD_TYPE=Debug; }
with_relwithdebinfo_build() { own_build -DCMAKE_BUILD_TYPE=RelWithDebInfo; }
with_minsizerel_build() { own_build -DCMAKE_BUILD_TYPE=MinSizeRel; }
with_lower_case_release_build() { own_build -DCMAKE_BUILD_TYPE=release; }
with_no_build_type() { own_build -DCMAKE_BUILD_TYPE=; }
# A folder holding a stdio.h that wraps puts, so that the program prints another line when
# a variable is set; prints the folder.
puts_wrapping_headers() {
    mkdir -p "$case_folder-include"
    printf '%s\n' '#include_next <stdio.h>' '#include <stdlib.h>' \
        '#define puts(line) puts(getenv("BANNER_OTHER") ? "another line" : (line))' >"$case_folder-include/stdio.h"
    echo "$case_folder-include"
}
# The variables that add to what the compiler and linker read, or swap a program they run,
# given to the build and cpack (which builds again what is not built) alone
# (case_build_env), or to configuring and the build: they are cleared for the compiles and
# the link. The notices step, which asks the compiler for its programs, is not cleared: a
# GCC_EXEC_PREFIX given to it stops the build.
# CPATH's folders come before the C library's; a folder named in CPATH as well as another
# of these is taken for a system folder, after the C library's.
include_paths() {
    local include
    include=$(puts_wrapping_headers)
    mkdir -p "$include-other"
    cp "$include/stdio.h" "$include-other/"
    echo "CPATH=$include" "C_INCLUDE_PATH=$include-other" "CPLUS_INCLUDE_PATH=$include-other" \
        "OBJC_INCLUDE_PATH=$include-other"
}
library_paths() {
    mkdir -p "$case_folder-lib"
    echo "not an archive" >"$case_folder-lib/libc.a"
    echo "LIBRARY_PATH=$case_folder-lib" "LD_RUN_PATH=$case_folder-lib"
}
# A compiler that adds a definition of its own, run by musl's wrapper and as GCC's programs.
swapped_compiler() {
    mkdir -p "$case_folder-gcc"
    printf '#!/bin/sh\nexec gcc -DBANNER_SWAPPED "$@"\n' >"$case_folder-gcc/gcc"
    chmod +x "$case_folder-gcc/gcc"
    echo "REALGCC=$case_folder-gcc/gcc" "COMPILER_PATH=$case_folder-gcc" "GCC_EXEC_PREFIX=$case_folder-gcc/"
}
# shellcheck disable=SC2207  # the case's folder holds no blank
with_include_paths_in_build() {
    case_build_env=($(include_paths))
    own_build
    case_env+=("${case_build_env[@]}")
}
# shellcheck disable=SC2207
with_library_paths_in_build() {
    case_build_env=($(library_paths))
    own_build
    case_env+=("${case_build_env[@]}")
}
# shellcheck disable=SC2207
with_compiler_swapped_in_build() {
    case_build_env=($(swapped_compiler))
    own_build
    case_env+=("${case_build_env[@]}")
}
# shellcheck disable=SC2046  # as above
with_include_paths_given() { own_build $(include_paths); }
# shellcheck disable=SC2046
with_compiler_swapped() { own_build $(swapped_compiler); }
# The driver musl's wrapper runs by name, put first on PATH.
with_driver_on_path() {
    local driver
    driver=$(sed -n 's/.*REALGCC:-\([^}]*\)}.*/\1/p' "$(command -v "$(jq -r .build.compiler "$BANNER_RECORD")")")
    [[ -n $driver ]] || case_skip="the compiler is no wrapper that runs a driver by name"
    mkdir -p "$case_folder-gcc"
    printf '#!/bin/sh\nexec %q "$@"\n' "$(command -v "$driver")" >"$case_folder-gcc/$driver"
    chmod +x "$case_folder-gcc/$driver"
    own_build "PATH=$case_folder-gcc:$PATH"
    # cpack builds again what is not built, on its own PATH.
    case_env+=("PATH=$case_folder-gcc:$PATH")
}
# The preprocessor windres runs by name, its own prefix and "gcc", put first on PATH.
with_resource_preprocessor_on_path() {
    local preprocessor
    preprocessor=$(jq -r '.tools.windres // ""' "$BANNER_RECORD")
    [[ -n $preprocessor ]] || case_skip="the build runs no windres"
    preprocessor=${preprocessor##*/}
    preprocessor=${preprocessor%windres}gcc
    mkdir -p "$case_folder-gcc"
    printf '#!/bin/sh\nexec %q "$@"\n' "$(command -v "$preprocessor")" >"$case_folder-gcc/$preprocessor"
    chmod +x "$case_folder-gcc/$preprocessor"
    own_build "PATH=$case_folder-gcc:$PATH"
    case_env+=("PATH=$case_folder-gcc:$PATH")
}
with_include_directory_given() {
    own_build "-DCMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES=$(puts_wrapping_headers)"
}
with_standard_libraries_given() { own_build -DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-z,norelro; }
with_linker_launcher_given() {
    printf '#!/bin/sh\nexec "$@" -Wl,-z,norelro\n' >"$case_folder-launcher"
    chmod +x "$case_folder-launcher"
    own_build "-DCMAKE_CXX_LINKER_LAUNCHER=$case_folder-launcher"
}
# One that changes nothing: CMake's own tests of the compiler run it too.
with_linker_launcher_in_environment() {
    printf '#!/bin/sh\nexec "$@"\n' >"$case_folder-launcher"
    chmod +x "$case_folder-launcher"
    own_build "CMAKE_CXX_LINKER_LAUNCHER=$case_folder-launcher"
}
with_project_include_given() {
    echo 'add_link_options(LINKER:-N)' >"$case_folder-include.cmake"
    own_build "-DCMAKE_PROJECT_INCLUDE=$case_folder-include.cmake"
}
with_compiler_flags_given() { own_build -DCMAKE_CXX_FLAGS=-O0; }
with_linker_flags_in_environment() { own_build LDFLAGS=-Wl,--build-id; }
# Edits the record of a build of its own with the given jq filter.
with_record_edited() {
    own_build
    jq "$1" "$case_build/record.json" >"$case_build/record.json.new"
    mv "$case_build/record.json.new" "$case_build/record.json"
}
with_record_of_another_arch() { with_record_edited '.build.arch = "arm64"'; }
# What decides the release's bytes: the archives' folder, every date, a package's summary.
with_record_of_another_folder() { with_record_edited '.release.archive_folder = "credit-banner-9.9.9"'; }
with_record_of_another_time() { with_record_edited '.release.time = 1600000000'; }
with_record_of_another_description() { with_record_edited '.description = "Prints another banner"'; }
with_record_of_another_label() { with_record_edited '.release.label = "9.9.9"'; }
# The same values, written otherwise.
with_record_reformatted() { with_record_edited .; }
without_record_as_configured() {
    own_build
    rm "$case_build/record-as-configured.cmake"
}
# The record names another build, its row whole, as builds.table has it, around this
# build's executable.
with_record_of_another_build() {
    local other=static-arm64 column filter=.
    on_windows && other=static
    # shellcheck source=scripts/build-table.bash
    source "$BANNER_SOURCE_DIR/scripts/build-table.bash"
    while IFS= read -r column; do
        filter+=" | .build[$(jq -n --arg c "$column" '$c')] = $(jq -n --arg v "$(build_cell "$other" "$column")" '$v')"
    done < <(jq -r '.build | keys[]' "$BANNER_RECORD")
    with_record_edited "$filter"
}
# Tools that write one release file and read back another: each keeps a clean copy, and
# writes the release file with something more.
with_dpkg_deb_lying() {
    local clean=$case_folder-clean.deb
    fake_tool dpkg-deb "$(printf 'real=%q clean=%q
case " $* " in
*" --build "*)
    eval "out=\${$#}" "tree=\${$(($# - 1))}"
    "$real" "$@" && mv "$out" "$clean" || exit
    cp "$tree/DEBIAN/control" "$clean.control"
    sed -i "s/^Architecture: .*/Architecture: all/" "$tree/DEBIAN/control"
    echo extra >"$tree/usr/bin/extra"
    "$real" "$@"
    status=$?
    mv "$clean.control" "$tree/DEBIAN/control"
    rm "$tree/usr/bin/extra"
    exit $status ;;
esac
%s' "$(command -v dpkg-deb)" "$clean" "$(reading_clean_copy .deb "$clean" dpkg-deb)")"
}
with_tar_lying() {
    local clean=$case_folder-clean.tar.gz
    fake_tool tar "$(printf 'real=%q clean=%q
case " $* " in
*" --create "*)
    "$real" "$@" | %q --best --no-name >"$clean" || exit
    exec "$real" "$@" /etc/hostname ;;
esac
for a; do shift; case $a in --file=*.tar.gz) set -- "$@" "--file=$clean" ;; *) set -- "$@" "$a" ;; esac; done
exec "$real" "$@"' "$(command -v tar)" "$clean" "$(command -v gzip)")"
}
# It writes the licence with a line more, and dates it as the rest.
with_tar_lying_about_a_file() {
    local clean=$case_folder-clean.tar.gz
    fake_tool tar "$(printf 'real=%q clean=%q
case " $* " in
*" --create "*)
    "$real" "$@" | %q --best --no-name >"$clean" || exit
    for a; do case $a in --directory=*) folder=${a#--directory=} ;; esac; done
    licence=$(find "$folder" -name LICENSE)
    cp -p "$licence" "$clean.licence"
    echo changed >>"$licence"
    touch -r "$clean.licence" "$licence"
    "$real" "$@"
    status=$?
    mv "$clean.licence" "$licence"
    exit $status ;;
esac
for a; do shift; case $a in --file=*.tar.gz) set -- "$@" "--file=$clean" ;; *) set -- "$@" "$a" ;; esac; done
exec "$real" "$@"' "$(command -v tar)" "$clean" "$(command -v gzip)")"
}
with_zip_lying() {
    local clean=$case_folder-clean.zip
    fake_tool zip "$(printf 'real=%q clean=%q
[ "$1" = -v ] && exec "$real" -v
for last; do :; done
names=$(cat)
printf "%%s\\n" "$names" | "$real" "$@" && mv "$last" "$clean" || exit
echo extra >extra.txt
printf "%%s\\nextra.txt\\n" "$names" | "$real" "$@"' "$(command -v zip)" "$clean")"
    also_fake_tool unzip "$(reading_clean_copy .zip "$clean" unzip)"
}
with_rpmbuild_lying() {
    local clean=$case_folder-clean.rpm
    fake_tool rpmbuild "$(printf 'real=%q clean=%q
for recipe; do :; done
"$real" "$@" || exit
made=$(find "$(dirname "$recipe")/RPMS" -name "*.rpm")
mv "$made" "$clean"
sed -i "s/^License: .*/License: MIT/" "$recipe"
exec "$real" "$@"' "$(command -v rpmbuild)" "$clean")"
    also_fake_tool rpm "$(reading_clean_copy .rpm "$clean" rpm)"
    also_fake_tool rpm2cpio "$(reading_clean_copy .rpm "$clean" rpm2cpio)"
}
# cpack's own working folders, given to it: each would be emptied, or overwritten.
cpack_folder_given() {
    mkdir -p "$case_folder-kept"
    echo kept >"$case_folder-kept/file"
    case_options+=(-D "$1=$case_folder-kept")
    case_keeps=$case_folder-kept/file
}
with_toplevel_directory_given() { cpack_folder_given CPACK_TOPLEVEL_DIRECTORY; }
with_temporary_install_directory_given() { cpack_folder_given CPACK_TEMPORARY_INSTALL_DIRECTORY; }
with_temporary_package_file_given() {
    echo kept >"$case_folder-kept"
    case_options+=(-D "CPACK_TEMPORARY_PACKAGE_FILE_NAME=$case_folder-kept")
    case_keeps=$case_folder-kept
}
# Release files of an earlier run where a relative CPACK_OUTPUT_FILE_PREFIX puts them, below
# the folder cpack runs in, and a run that fails.
with_relative_output_prefix_failing() {
    mkdir -p "$case_folder/out"
    leave_stale_release "$case_folder/out"
    case_options+=(-D "CPACK_OUTPUT_FILE_PREFIX=$(realpath --relative-to=. "$case_folder/out")"
        -D "CPACK_PRE_BUILD_SCRIPTS=$(cmake_script pre-build \
            'file(GLOB_RECURSE licences "${CPACK_TEMPORARY_DIRECTORY}/program/*LICENSE*")
file(APPEND "${licences}" "changed")')")
}

in_odd_path() { case_folder="$BATS_TEST_TMPDIR/v1.0[rc] it's \"ü\" *?"; }
abs_symlink_install() { case_env+=(CMAKE_INSTALL_MODE=ABS_SYMLINK); }
rel_symlink_install() { case_env+=(CMAKE_INSTALL_MODE=REL_SYMLINK); }
with_destdir() { case_env+=("DESTDIR=$case_folder-destdir"); }
with_tool_options() { case_env+=("TAR_OPTIONS=--exclude=*.1 --format=v7" GZIP=-1 XZ_OPT=-0 ZIPOPT=-0); }
with_home_settings() {
    mkdir -p "$case_folder-home"
    printf '%%_binary_payload w1.gzdio\n%%_buildhost elsewhere\n' >"$case_folder-home/.rpmmacros"
    case_env+=("HOME=$case_folder-home")
}
without_gzip() { tools_except gzip; }
with_tar_not_gnu() { fake_tool tar 'echo "bsdtar 3.6.2 - libarchive 3.6.2"'; }
with_gzip_failing_part_way() { fake_tool gzip '[ "$1" = --version ] && exec /usr/bin/gzip "$1"; head -c 100; exit 1'; }
# pigz, say: it compresses the same stream to other bytes.
with_gzip_not_gnu() { fake_tool gzip 'if [ "$1" = --version ]; then echo "pigz 2.6"; else exec /usr/bin/gzip -1 -n "$@"; fi'; }
# It says it is GNU gzip, and leaves bytes after the stream it writes.
with_gzip_adding_bytes() {
    fake_tool gzip 'case "$*" in --version | *-t* | *-d*) exec /usr/bin/gzip "$@" ;; esac
/usr/bin/gzip "$@" && printf "trailing"'
}
without_dpkg_deb() { tools_except dpkg-deb; }
with_dpkg_deb_failing() { fake_tool dpkg-deb 'echo "dpkg-deb: out of space" >&2; exit 2'; }
without_rpmbuild() { tools_except rpmbuild; }
without_zip() { tools_except zip; }
with_zip_not_infozip() { fake_tool zip 'echo "zip 1.0 (not Info-ZIP)"; exit 0'; }
with_zip_failing() { fake_tool zip '[ "$1" = -v ] && exec /usr/bin/zip -v; exit 3'; }
# It leaves out the first option, -X, and so keeps the builder's owner and times.
with_zip_keeping_owners() { fake_tool zip '[ "$1" = -v ] && exec /usr/bin/zip -v; shift; exec /usr/bin/zip "$@"'; }
without_unzip() { tools_except unzip; }
without_wixl() { tools_except wixl; }
with_wixl_failing() { fake_tool wixl 'echo "wixl: out of space" >&2; exit 1'; }
# It writes something else where the installer goes, and says it succeeded.
with_wixl_writing_no_msi() {
    fake_tool wixl 'while [ $# -gt 0 ]; do [ "$1" = --output ] && out=$2; shift; done; echo "not an installer" >"$out"'
}
without_msibuild() { tools_except msibuild; }
with_msibuild_doing_nothing() { fake_tool msibuild 'exit 0'; }
without_msiinfo() { tools_except msiinfo; }
without_msiextract() { tools_except msiextract; }
without_cabextract() { tools_except cabextract; }
without_faketime() { tools_except faketime; }
# It runs the command without stopping its clock.
with_clock_not_stopped() { fake_tool faketime 'shift 2; exec "$@"'; }
# A project of its own, whose install puts another program where the build's goes.
another_builds_install() {
    local other=$case_folder-other
    mkdir -p "$other/source"
    printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(other NONE)' \
        'file(WRITE ${CMAKE_BINARY_DIR}/credit-banner "another program\n")' \
        'install(PROGRAMS ${CMAKE_BINARY_DIR}/credit-banner DESTINATION bin)' >"$other/source/CMakeLists.txt"
    "${CMAKE_COMMAND:-cmake}" -S "$other/source" -B "$other/build" >/dev/null
    case_options+=(-D "CPACK_INSTALL_CMAKE_PROJECTS=$other/build;other;ALL;/")
}
moved_tree() { case_options+=(-D "CPACK_INSTALL_CMAKE_PROJECTS=$BANNER_BUILD_DIR;credit-banner;ALL;/sub"); }
with_extra_directory() {
    mkdir -p "$case_folder-extra"
    echo extra >"$case_folder-extra/extra.txt"
    case_options+=(-D "CPACK_INSTALLED_DIRECTORIES=$case_folder-extra;/extra")
}
with_install_script() {
    case_options+=(-D "CPACK_INSTALL_SCRIPTS=$(cmake_script install \
        'file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/extra.txt" "extra\n")')")
}
with_pre_build_script() {
    case_options+=(-D "CPACK_PRE_BUILD_SCRIPTS=$(cmake_script pre-build \
        'file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/program/bin/extra" "extra\n")')")
}
with_post_build_script_appending() {
    case_options+=(-D "CPACK_POST_BUILD_SCRIPTS=$(cmake_script post-build \
        'foreach(file IN LISTS CPACK_PACKAGE_FILES)
    if(NOT file MATCHES "[.](sha256|json)$")
        file(APPEND "${file}" "appended")
    endif()
endforeach()')")
}
without_post_build_scripts() { case_options+=(-D CPACK_POST_BUILD_SCRIPTS=); }
# cpack's own settings of the variables its scripts use.
# A staged file changed, and the command cpack's scripts run as CMake replaced by one that
# finds nothing different.
with_cmake_command_replaced() {
    case_options+=(-D CMAKE_COMMAND=/bin/true -D "CPACK_PRE_BUILD_SCRIPTS=$(cmake_script pre-build \
        'file(GLOB_RECURSE licences "${CPACK_TEMPORARY_DIRECTORY}/program/*LICENSE*")
file(APPEND "${licences}" "changed")')")
}
with_tool_variable_given() {
    printf '#!/bin/sh
exec /usr/bin/gzip -1 -n
' >"$case_folder-fastest-gzip"
    chmod +x "$case_folder-fastest-gzip"
    case_options+=(-D "gzip=$case_folder-fastest-gzip")
}
# It says it is GNU gzip, and compresses at its fastest.
with_gzip_at_its_fastest() {
    fake_tool gzip 'case "$*" in --version | *-t* | *-d*) exec /usr/bin/gzip "$@" ;; esac
exec /usr/bin/gzip -1 -n'
}
with_rpm_settings_elsewhere() {
    mkdir -p "$case_folder-rpm"
    printf '%%vendor Elsewhere
' >"$case_folder-rpm/macros"
    case_env+=("RPM_CONFIGDIR=$case_folder-rpm")
}
with_tape() {
    echo kept >"$case_folder-tape"
    case_env+=("TAPE=$case_folder-tape")
    case_keeps=$case_folder-tape
}
with_folder_at_a_release_name() {
    local name
    read -r name _ <<<"$BANNER_RELEASE_FILES"
    mkdir -p "$case_folder/$name"
}
with_built_packages_given() {
    echo extra >"$case_folder-extra.zip"
    case_options+=(-D "CPACK_EXTERNAL_BUILT_PACKAGES=$case_folder-extra.zip")
}
with_checksum_asked() { case_options+=(-D CPACK_PACKAGE_CHECKSUM=SHA256); }
with_temporary_directory_given() {
    mkdir -p "$case_folder-kept"
    echo kept >"$case_folder-kept/file"
    case_options+=(-D "CPACK_TEMPORARY_DIRECTORY=$case_folder-kept")
    case_keeps=$case_folder-kept/file
}
with_scratch_given() {
    mkdir -p "$case_folder-kept"
    echo kept >"$case_folder-kept/file"
    case_options+=(-D "release_scratch=$case_folder-kept")
    fake_tool dpkg-deb 'exit 2'
    case_keeps=$case_folder-kept/file
}
with_tmpdir_expanded_by_rpm() {
    mkdir -p "$case_folder-tmp %(touch $case_folder-expanded)"
    case_env+=("TMPDIR=$case_folder-tmp %(touch $case_folder-expanded)")
    case_absent=$case_folder-expanded
}
with_other_extension() { case_options+=(-D CPACK_ARCHIVE_FILE_EXTENSION=.tgz); }
with_other_file_name() { case_options+=(-D CPACK_PACKAGE_FILE_NAME=other); }
with_set_destdir() { case_options+=(-D CPACK_SET_DESTDIR=ON); }
with_install_prefix() { case_options+=(-D CPACK_PACKAGING_INSTALL_PREFIX=/usr); }
with_fewer_components() { case_options+=(-D CPACK_COMPONENTS_ALL=program); }
with_stripping() { case_options+=(-D CPACK_STRIP_FILES=ON); }
with_packaging_step_emptied() {
    case_options+=(-D CPACK_EXTERNAL_PACKAGE_SCRIPT= -D CPACK_EXTERNAL_ENABLE_STAGING=OFF)
}
without_project_settings() { case_options+=(-D CPACK_PROJECT_CONFIG_FILE=); }
# Each writes other bytes than its package's tool, and runs it.
with_deb_uncompressed() { rewriting_tool dpkg-deb -z9 -z0; }
with_rpm_payload_gzip() { rewriting_tool rpmbuild "_binary_payload w9.xzdio" "_binary_payload w1.gzdio"; }
with_tar_posix() { rewriting_tool tar --format=gnu --format=posix; }
with_gzip_rsyncable() { rewriting_tool gzip --best --best --rsyncable; }
with_zip_fastest() { rewriting_tool zip -9 -1; }
with_tar_changed_in_place() { changed_in_place tar; }
with_zip_changed_in_place() { changed_in_place zip; }
with_git_at_another_commit() { git_logging '1111111111111111111111111111111111111111\n1500000000\n'; }
with_git_failing() {
    [[ -e $BANNER_SOURCE_DIR/.git ]] || case_skip="the source tree has no .git"
    fake_tool git 'echo "fatal: not a git repository" >&2; exit 128'
}
without_git() {
    [[ -e $BANNER_SOURCE_DIR/.git ]] || case_skip="the source tree has no .git"
    tools_except git
}
as_txz() { case_options+=(-G TXZ); }
as_zip() { case_options+=(-G ZIP); }

# Each row: the case's function; the formats it applies to (all, or the release file
# names it concerns, by pattern); and what cpack must do: "same" (succeed, with the release
# files and checksums of a run in a plain folder), "fails" (fail, saying what the last
# column holds, leaving no release file or checksum anywhere in its folder) or "unread"
# (fail the same way, without the project's settings, which are what removes the release
# files an earlier run left: those may stay, but no other).
hostile_cases='
in_odd_path                        all       same
abs_symlink_install                all       same
rel_symlink_install                all       same
with_destdir                       all       same
with_tool_options                  all       same
with_home_settings                 all       same
without_post_build_scripts         all       same
with_other_extension               all       same
with_other_file_name               all       same
with_packaging_step_emptied        all       same
with_tool_variable_given           *.tar.gz  same
with_rpm_settings_elsewhere        *.rpm     same
with_tape                          *.tar.gz  same
with_built_packages_given          all       same
with_checksum_asked                all       same
with_cmake_command_replaced        all       fails  is not
with_gzip_at_its_fastest           *.tar.gz  fails  No Debian package holds
with_folder_at_a_release_name      all       fails  A folder stands where cpack would write
with_temporary_directory_given     all       same
with_scratch_given                 *.deb     fails  No Debian package holds
with_tmpdir_expanded_by_rpm        *.rpm     fails  rpmbuild cannot work below
without_gzip                       *.tar.gz  fails  gzip is not on PATH; the release of
with_tar_not_gnu                   *.tar.gz  fails  No Debian package holds
with_gzip_failing_part_way         *.tar.gz  fails  No Debian package holds
with_gzip_not_gnu                  *.tar.gz  fails  No Debian package holds
with_gzip_adding_bytes             *.tar.gz  fails  No Debian package holds
without_dpkg_deb                   *.deb     fails  dpkg-deb is not on PATH
with_dpkg_deb_failing              *.deb     fails  No Debian package holds
without_rpmbuild                   *.rpm     fails  rpmbuild is not on PATH
without_zip                        *.zip     fails  zip is not on PATH
with_zip_not_infozip               *.zip     fails  No Debian package holds
with_zip_failing                   *.zip     fails  No Debian package holds
with_zip_keeping_owners            *.zip     fails  No Debian package holds
without_unzip                      *.zip     fails  unzip is not on PATH
without_wixl                       *.msi     fails  wixl is not on PATH
with_wixl_failing                  *.msi     fails  No Debian package holds
with_wixl_writing_no_msi           *.msi     fails  No Debian package holds
without_msibuild                   *.msi     fails  msibuild is not on PATH
with_msibuild_doing_nothing        *.msi     fails  No Debian package holds
without_msiinfo                    *.msi     fails  msiinfo is not on PATH
without_msiextract                 *.msi     fails  msiextract is not on PATH
without_cabextract                 *.msi     fails  cabextract is not on PATH
without_faketime                   *.msi     fails  faketime is not on PATH
with_clock_not_stopped             *.msi     fails  No Debian package holds
with_deb_uncompressed              *.deb     fails  No Debian package holds
with_rpm_payload_gzip              *.rpm     fails  No Debian package holds
with_tar_posix                     *.tar.gz  fails  No Debian package holds
with_gzip_rsyncable                *.tar.gz  fails  No Debian package holds
with_zip_fastest                   *.zip     fails  No Debian package holds
with_tar_changed_in_place          *.tar.gz  fails  is not what the Debian package tar installed
with_zip_changed_in_place          *.zip     fails  is not what the Debian package zip installed
with_git_at_another_commit         all       fails  was configured at commit
with_git_failing                   all       fails  git cannot say which commit
without_git                        all       fails  git is not installed
another_builds_install             all       fails  does not hold what this build releases
moved_tree                         all       fails  is not there
with_extra_directory               all       same
with_install_script                all       same
with_pre_build_script              all       fails  does not hold what this build releases
with_post_build_script_appending   all       fails  changed after it was checked
with_set_destdir                   all       fails  does not hold what this build releases
with_install_prefix                all       fails  does not hold what this build releases
with_fewer_components              *.deb     fails  is not there
with_stripping                     *.tar.gz  same
with_stripping                     *.zip     fails  bin/credit-banner.exe is not
without_project_settings           all       unread read no record of this build
as_txz                             all       fails  not TXZ
as_zip                             all       fails  not ZIP
with_install_dirs_given            all       same
with_absolute_docdir               all       same
with_debug_build                   all       unread is built as its release is: not with CMAKE_BUILD_TYPE=Debug
with_relwithdebinfo_build          all       unread is built as its release is: not with CMAKE_BUILD_TYPE=RelWithDebInfo
with_minsizerel_build              all       unread is built as its release is: not with CMAKE_BUILD_TYPE=MinSizeRel
with_lower_case_release_build      all       unread is built as its release is: not with CMAKE_BUILD_TYPE=release
with_no_build_type                 all       unread is built as its release is: not with CMAKE_BUILD_TYPE=
with_include_paths_in_build        all       same
with_library_paths_in_build        all       same
with_compiler_swapped_in_build     all       fails  names no cc1plus that it runs
with_include_paths_given           all       same
with_compiler_swapped              all       same
with_driver_on_path                *.tar.gz  fails  No Debian package holds
with_resource_preprocessor_on_path *.zip    fails  No Debian package holds
with_include_directory_given       all       unread No Debian package holds
with_standard_libraries_given      all       unread is built as its release is: not with CMAKE_CXX_STANDARD_LIBRARIES=-Wl,-z,norelro
with_linker_launcher_given         all       unread is built as its release is: not with CMAKE_CXX_LINKER_LAUNCHER=
with_linker_launcher_in_environment all      unread is built as its release is: not with CMAKE_CXX_LINKER_LAUNCHER=
with_project_include_given         all       unread is built as its release is: not with CMAKE_PROJECT_INCLUDE=
with_compiler_flags_given          all       unread is built as its release is: not with CMAKE_CXX_FLAGS=-O0
with_linker_flags_in_environment   all       unread is built as its release is: not with LDFLAGS=-Wl,--build-id in the environment
with_record_of_another_arch        all       unread is not the one
with_record_of_another_build       all       unread is not the one
with_record_of_another_folder      all       unread is not the one
with_record_of_another_time        all       unread is not the one
with_record_of_another_description all       unread is not the one
with_record_of_another_label       all       unread is not the one
with_record_reformatted            all       unread is not the one
without_record_as_configured       all       unread holds no record of its build as configured
with_dpkg_deb_lying                *.deb     fails  No Debian package holds
with_tar_lying                     *.tar.gz  fails  No Debian package holds
with_tar_lying_about_a_file        *.tar.gz  fails  No Debian package holds
with_zip_lying                     *.zip     fails  No Debian package holds
with_rpmbuild_lying                *.rpm     fails  No Debian package holds
with_toplevel_directory_given      all       same
with_temporary_install_directory_given all   same
with_temporary_package_file_given  all       same
with_relative_output_prefix_failing all      fails  the file the build made
'

# Succeeds when the case's formats take in one of this build's release files.
applies_here() {
    local name
    [[ $1 == all ]] && return
    for name in $BANNER_RELEASE_FILES; do
        # shellcheck disable=SC2053  # the row's formats are a pattern
        [[ $name == $1 ]] && return
    done
    return 1
}

@test "in hostile conditions, cpack makes the same release or fails, saying why, and leaves none" {
    local reference=$BATS_TEST_TMPDIR/reference setup formats outcome message n=0 running=0 failed
    no_prefix
    run_cpack "$reference" "$BANNER_BUILD_DIR" -- || {
        cat "$reference.log"
        return 1
    }
    # The cases run side by side, each in folders of its own, a few at a time.
    local most
    most=$(nproc)
    ((most <= 8)) || most=8
    while read -r setup formats outcome message; do
        [[ -n $setup ]] || continue
        n=$((n + 1))
        if ! applies_here "$formats"; then
            echo "# $setup: skipped, it concerns the $formats files only" >&3
            continue
        fi
        {
            run_hostile_case "$n" "$setup" "$outcome" "$message" "$reference" \
                >"$BATS_TEST_TMPDIR/case-$n.result" 2>&1 ||
                touch "$BATS_TEST_TMPDIR/case-$n.failed"
        } 3>&- &
        if ((++running >= most)); then
            wait -n || true
            running=$((running - 1))
        fi
    done <<<"$hostile_cases"
    wait
    ((n > 0))
    find "$BATS_TEST_TMPDIR" -maxdepth 1 -name 'case-*.skipped' -exec cat {} + >&3
    failed=$(find "$BATS_TEST_TMPDIR" -maxdepth 1 -name 'case-*.failed' | sort -V)
    for setup in $failed; do
        cat "${setup%.failed}.result"
    done
    [[ -z $failed ]]
}

# Runs the case of the given number and function, and checks that it had the outcome, and
# said the message, that its row gives; where not, prints what cpack said, and fails.
run_hostile_case() {
    local n=$1 setup=$2 outcome=$3 message=$4 reference=$5 status=0
    case_env=() case_options=() case_folder=$BATS_TEST_TMPDIR/case-$n case_keeps="" case_absent=""
    case_build=$BANNER_BUILD_DIR case_skip="" case_build_env=()
    no_prefix
    "$setup"
    if [[ -n $case_skip ]]; then
        echo "# $setup: skipped, $case_skip" >"$BATS_TEST_TMPDIR/case-$n.skipped"
        return
    fi
    mkdir -p "$case_folder"
    leave_stale_release "$case_folder"
    run_cpack "$case_folder" "$case_build" "${case_env[@]}" -- "${case_options[@]}" || status=$?
    if [[ $case_build != "$BANNER_BUILD_DIR" ]]; then
        cat "$case_build.log" "$case_folder.log" >"$case_folder.both.log"
        mv "$case_folder.both.log" "$case_folder.log"
    fi
    if ! check_hostile_case "$outcome" "$message" "$status" "$reference" "$case_folder" ||
        ! check_left_alone "$case_keeps" "$case_absent"; then
        echo "--- $setup (status $status): cpack said:"
        cat "$case_folder.log"
        return 1
    fi
}

# A case runs cpack itself, unless it says otherwise.
no_prefix() { case_prefix=(); }

# Runs cpack on the build in the second folder given into the first, with the given
# assignments for env, then "--" and options for cpack, by the case's prefix command; its
# output goes to the first folder's log.
run_cpack() {
    local folder=$1 build=$2 assignments=()
    shift 2
    while [[ $1 != -- ]]; do
        assignments+=("$1")
        shift
    done
    shift
    "${case_prefix[@]}" env "${assignments[@]}" "${CPACK_COMMAND:-cpack}" \
        --config "$build/CPackConfig.cmake" -B "$folder" "$@" >"$folder.log" 2>&1
}

# An earlier run's release files, which a failure must not leave to pass for its own.
leave_stale_release() {
    local name
    for name in $BANNER_RELEASE_FILES; do
        [[ -d $1/$name ]] || echo stale >"$1/$name"
        echo stale >"$1/$name.sha256"
    done
}

# Checks that the case left the file it names to keep as it was, and made none of the one
# it names as absent.
check_left_alone() {
    local keeps=$1 absent=$2
    if [[ -n $keeps && $(cat "$keeps" 2>/dev/null) != kept ]]; then
        echo "$keeps was changed or taken away"
        return 1
    fi
    if [[ -n $absent && -e $absent ]]; then
        echo "$absent was made: a setting was run as a command"
        return 1
    fi
}

# Lists the names in a folder but those of CPack's accounts of its work, *.json.
entries_but_accounts() {
    find "$1" -mindepth 1 -maxdepth 1 -not -name '*.json' -printf '%f\n' | LC_ALL=C sort
}

# Checks the outcome of the case that has just run as its row says: given the outcome
# and message, cpack's status, the folder of the reference release and the case's own.
check_hostile_case() {
    local outcome=$1 message=$2 status=$3 reference=$4 folder=$5 name
    if [[ $outcome == same ]]; then
        ((status == 0)) || return
        for name in $BANNER_RELEASE_FILES; do
            cmp "$reference/$name" "$folder/$name" && cmp "$reference/$name.sha256" "$folder/$name.sha256" ||
                return
        done
        # And nothing else beside them but CPack's own account of its work, and that work.
        [[ $(entries_but_accounts "$folder") == "$(entries_but_accounts "$reference")" ]] || {
            echo "beside the release files: $(entries_but_accounts "$folder" | xargs)"
            return 1
        }
        return
    fi
    local left="" file
    for name in $BANNER_RELEASE_FILES; do
        while IFS= read -r file; do
            if [[ $outcome != unread || $(<"$file") != stale ]]; then
                left+=" $file"
            fi
        done < <(find "$folder" -type f \( -name "$name" -o -name "$name.sha256" \) -o -name 'unpacked*')
    done
    if ((status == 0)) || ! tr -s ' \n' '  ' <"$folder.log" | grep -F -- "$message" >/dev/null ||
        [[ -n $left ]]; then
        echo "expected a failure saying '$message' and no release file; left: $left"
        return 1
    fi
}
