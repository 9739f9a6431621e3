#!/usr/bin/env bats
# The container image that scripts/build-image makes: one index of an image for each
# static build of builds.table, each holding that build's release files under /usr, read
# back with skopeo, validated with oci-image-tool and run with podman, the other machines'
# images under their emulators. Run it after scripts/build-image, from anywhere:
#
#   bats tests/image.bats
#
# It reads the builds from builds.table, the version from the builds' CMake caches, the
# release's label from git, and the image from build/image; BANNER_IMAGE names another
# copy of that archive.

bats_require_minimum_version 1.5.0

setup_file() {
    if ((EUID != 0)); then
        echo "The image's tests run podman as root, in mount namespaces of their own: run them as root" >&2
        return 1
    fi
    cd "$BATS_TEST_DIRNAME/.." || return
    # shellcheck source=scripts/build-table.bash
    source scripts/build-table.bash
    # What build-image needs too: the tests read the image with jq, tar and git as well.
    local missing
    missing=$(missing_tools image) || return
    if [[ -n $missing ]]; then
        echo "The image's tests need $(cut -d' ' -f1 <<<"$missing" | xargs)." \
            "Install with: sudo apt-get install $(cut -d' ' -f2 <<<"$missing" | sort -u | xargs)" >&2
        return 1
    fi
}

setup() {
    source_dir=$(cd "$BATS_TEST_DIRNAME/.." && pwd)
    # shellcheck source=scripts/build-table.bash
    source "$source_dir/scripts/build-table.bash"
    # The image's builds, in the order of its index: build, machine, platform and emulator,
    # "|" between them.
    mapfile -t static_builds < <(image_builds)
    if ((${#static_builds[@]} == 0)); then
        echo "the release contract gives the image no platform"
        return 1
    fi
    local first=${static_builds[0]%%|*}
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$source_dir/build/$first/CMakeCache.txt")
    # The release's label, as git says of the tree: the version, marked as modified where
    # the tracked files differ from their commit; a tag holds '_' for its '+'.
    local changes=""
    if [[ -e $source_dir/.git ]]; then
        changes=$(
            for variable in $(compgen -e GIT_); do unset "$variable"; done
            git -C "$source_dir" --no-optional-locks status --porcelain --untracked-files=no
        ) || return
    fi
    label=$version${changes:++modified}
    tag=${label//+/_}
    image=${BANNER_IMAGE:-$source_dir/build/image/credit-banner-$label-oci.tar}
    if [[ -z $version || ! -f $image ]]; then
        echo "No image archive ${image##*/} for version '$version': run scripts/build-image first"
        return 1
    fi
    # The image is read through a plain relative name, as the transports' references split
    # on ":".
    scratch=$BATS_TEST_TMPDIR
    # The parent cgroup of the test's containers, which podman leaves behind.
    cgroup=credit-banner-image-test-$$-$BATS_TEST_NUMBER
    ln -s "$image" "$scratch/image.tar"
    cd "$scratch" || return
    # The container tools read no settings of the machine's or the user's.
    : >containers.conf
    : >registries.conf
    export CONTAINERS_CONF=$scratch/containers.conf CONTAINERS_REGISTRIES_CONF=$scratch/registries.conf
}

# Prints, for each build of the release contract's image-platforms, in its order: the
# build, its machine as uname -m names it, its platform, as the contract gives it (the
# table that scripts/build-image reads is not asked), and its emulator, "|" between them.
image_builds() {
    local rows build platform
    rows=$("$source_dir/scripts/read-table" "$source_dir/packaging/release-contract/image-platforms" "" \
        build platform) || return
    while IFS='|' read -r build platform; do
        echo "$build|$(build_cell "$build" machine)|$platform|$(build_cell "$build" emulator)"
    done <<<"$rows"
}

# Runs a container tool in a mount namespace of its own where /var/lib is read-only:
# skopeo, podman and buildah keep a cache of blob digests in /var/lib/containers/cache
# whatever storage they are given, and so keep it in memory instead. Their temporary
# files, and mount's table, stay in the test's folder.
sealed() {
    TMPDIR=$scratch LIBMOUNT_UTAB=$scratch/utab unshare --mount --propagation private -- \
        sh -c 'mount --bind -o ro /var/lib /var/lib && exec "$@"' sealed "$@"
}

# skopeo, with no policy (the image was made here, not downloaded), for the given platform.
skopeo_for() {
    local os architecture variant
    IFS=/ read -r os architecture variant <<<"$1"
    shift
    sealed skopeo --insecure-policy --tmpdir "$scratch" --override-os "$os" --override-arch "$architecture" \
        ${variant:+--override-variant "$variant"} "$@"
}

# Prints each image manifest's platform as os/architecture[/variant], in the index's order.
index_platforms() {
    sealed skopeo --insecure-policy --tmpdir "$scratch" inspect --raw oci-archive:image.tar |
        jq -er '.manifests[].platform | [.os, .architecture, .variant // empty] | join("/")'
}

@test "the index lists exactly the contract's platforms, in its order, one for each static build of the table" {
    local expected listed builds
    builds=$(table_select builds build kind | awk -F '|' '$2 == "static" { print $1 }')
    [[ $(printf '%s\n' "${static_builds[@]}" | cut -d'|' -f1) == "$builds" ]] || {
        printf 'the contract gives platforms to:\n%s\nbuilds.table has the static builds:\n%s\n' \
            "$(printf '%s\n' "${static_builds[@]}" | cut -d'|' -f1)" "$builds"
        return 1
    }
    expected=$(printf '%s\n' "${static_builds[@]}" | cut -d'|' -f3)
    listed=$(index_platforms)
    [[ $listed == "$expected" ]] || {
        printf 'the index lists:\n%s\nthe contract has:\n%s\n' "$listed" "$expected"
        return 1
    }
}

@test "each image's config is for its build's platform, runs as 65534:65534, and has the executable as entrypoint alone" {
    local row build machine platform emulator config want user
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        config=$(skopeo_for "$platform" inspect --config oci-archive:image.tar)
        want=$(jq -er '[.os, .architecture, .variant // empty] | join("/")' <<<"$config")
        [[ $want == "$platform" ]] || {
            echo "$build: the image for $platform has the config of $want"
            return 1
        }
        user=$(jq -r '.config.User // "no user (root)"' <<<"$config")
        [[ $user == 65534:65534 ]] || {
            echo "$build: the image runs its program as $user, not as the unprivileged 65534:65534"
            return 1
        }
        # Nothing else: no environment, command, labels or history.
        jq -e '.config == {"User": "65534:65534", "Entrypoint": ["/usr/bin/credit-banner"]} and
            .history == null' <<<"$config" >/dev/null || {
            echo "$build: $config"
            return 1
        }
    done
}

# Lists a tarball's entries as "type+mode owner size date time name", in name order, with
# the folder the names start with, if one is given, written as usr/.
tar_entries() {
    TZ=UTC tar --list --verbose --full-time --gzip --file="$1" |
        awk -v folder="${2-}" 'folder != "" && index($6, folder) == 1 { $6 = "usr/" substr($6, length(folder) + 1) }
            { print $1, $2, $3, $4, $5, $6 }' | LC_ALL=C sort -k6
}

# Copies the image of the given platform, its manifest as the index names it, into the
# folder dir:FOLDER makes: manifest.json, and each blob by its digest's hex.
copy_image() {
    skopeo_for "$1" copy --quiet --preserve-digests oci-archive:image.tar "dir:$2"
}

@test "each image holds its build's release files under /usr, its executable that build's" {
    local row build machine platform emulator release folder layers
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        folder=credit-banner-$label-Linux-$machine/
        release=$source_dir/build/$build/${folder%/}.tar.gz
        copy_image "$platform" "$build"
        layers=$(jq -er '.layers[].digest | sub("^sha256:"; "")' "$build/manifest.json")
        [[ $layers =~ ^[0-9a-f]{64}$ ]] || {
            echo "$build: the image has not one layer but: $layers"
            return 1
        }
        diff <(tar_entries "$release" "$folder") <(tar_entries "$build/$layers") || {
            echo "$build: the layer's entries (>) are not the release archive's (<)"
            return 1
        }
        mkdir "$build.release" "$build.layer"
        tar --extract --gzip --file="$release" --directory="$build.release"
        tar --extract --gzip --file="$build/$layers" --directory="$build.layer"
        diff --recursive "$build.release/$folder" "$build.layer/usr"
        cmp "$source_dir/build/$build/src/credit-banner" "$build.layer/usr/bin/credit-banner"
    done
}

@test "each image names its title, version, commit, release time, licence and source" {
    local row build machine platform emulator release revision created licence expected annotations
    revision=$(
        for variable in $(compgen -e GIT_); do unset "$variable"; done
        git -C "$source_dir" rev-parse --verify HEAD
    )
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        release=$source_dir/build/$build/credit-banner-$label-Linux-$machine.tar.gz
        # The release time, as the archive's executable carries it.
        created=$(TZ=UTC tar --list --verbose --full-time --gzip --file="$release" |
            awk '$6 ~ /\/bin\/credit-banner$/ { print $4 "T" $5 "Z" }')
        # The licence of the same executable, as rpm reads it from the build's .rpm.
        licence=$(rpm --query --package --queryformat '%{LICENSE}' "$source_dir/build/$build/credit-banner-$label-1."*.rpm)
        expected=$(jq -n --arg version "$label" --arg revision "$revision" --arg created "$created" \
            --arg licence "$licence" '{
            "org.opencontainers.image.title": "credit-banner",
            "org.opencontainers.image.version": $version,
            "org.opencontainers.image.revision": $revision,
            "org.opencontainers.image.created": $created,
            "org.opencontainers.image.licenses": $licence,
            "org.opencontainers.image.source": "pkg:generic/credit-banner@\($version | @uri)"}')
        copy_image "$platform" "$build"
        annotations=$(jq '.annotations' "$build/manifest.json")
        jq -en --argjson expected "$expected" --argjson actual "$annotations" \
            '$expected == $actual' >/dev/null || {
            echo "$build: the annotations are"
            echo "$annotations"
            echo "not"
            echo "$expected"
            return 1
        }
        [[ $(skopeo_for "$platform" inspect --config oci-archive:image.tar | jq -r .created) == "$created" ]]
    done
}

@test "the checksum file beside the archive names it, and sha256sum -c accepts it" {
    local name=${image##*/}
    [[ $(<"$image.sha256") =~ ^[0-9a-f]{64}\ \ "$name"$ ]] || {
        echo "$image.sha256 holds:"
        cat "$image.sha256"
        return 1
    }
    (cd "$(dirname "$image")" && sha256sum --check --strict "$name.sha256")
}

# Copies the image archive, with its checksum file, into a folder of its own, as a user
# downloads it; where a jq filter is given, the image index is remade by it first (and
# index.json and the checksum file with it), each blob still named by its digest.
image_download() {
    local into=$1 filter=${2-} layout=$scratch/layout-$RANDOM index blob
    mkdir -p "$into"
    if [[ -z $filter ]]; then
        cp "$image" "$image.sha256" "$into/"
        return
    fi
    mkdir "$layout"
    tar -xf "$image" -C "$layout"
    index=$(jq -r '.manifests[0].digest | sub("^sha256:"; "")' "$layout/index.json")
    jq -c "$filter" "$layout/blobs/sha256/$index" >"$layout/remade"
    blob=$(sha256sum <"$layout/remade" | cut -d' ' -f1)
    mv "$layout/remade" "$layout/blobs/sha256/$blob"
    jq -c --arg digest "sha256:$blob" --argjson size "$(stat -c %s "$layout/blobs/sha256/$blob")" \
        '.manifests[0].digest = $digest | .manifests[0].size = $size' "$layout/index.json" >"$layout/index.new"
    mv "$layout/index.new" "$layout/index.json"
    tar -cf "$into/${image##*/}" -C "$layout" oci-layout index.json blobs
    (cd "$into" && sha256sum -- "${image##*/}" >"${image##*/}.sha256")
}

@test "scripts/verify-release passes the image archive, and fails it with an image for one platform of another's" {
    local verify=$source_dir/scripts/verify-release
    image_download "$scratch/good"
    run "$verify" --build image "$scratch/good"
    [[ $status -eq 0 && $output == *"ok   ${image##*/}: the container image"* ]] || {
        echo "status $status: $output"
        return 1
    }
    # A faithful remake of the index passes: the change alone makes the fault.
    image_download "$scratch/remade" .
    run "$verify" --build image "$scratch/remade"
    [[ $status -eq 0 ]] || {
        echo "the faithful remake: status $status: $output"
        return 1
    }
    # The index's linux/amd64 entry names the linux/arm64 image, as a build folder
    # configured as another build would give it.
    # shellcheck disable=SC2016  # jq's variables
    image_download "$scratch/swapped" \
        '(.manifests | map(select(.platform.architecture == "arm64"))[0]) as $other | .manifests |= map(if .platform.architecture == "amd64" then .digest = $other.digest | .size = $other.size else . end)'
    run "$verify" --build image "$scratch/swapped"
    [[ $status -eq 1 && $output == *"the /usr/bin/credit-banner of its linux/amd64 image is for ELF64, little, AArch64"* ]] || {
        echo "the swapped image: status $status: $output"
        return 1
    }
}

@test "oci-image-tool validates the layout, and refuses it with one layer changed" {
    mkdir layout
    tar --extract --file=image.tar --directory=layout
    run -0 oci-image-tool validate --type image layout
    echo "$output"
    [[ $output == *"Validation succeeded"* ]]

    # The fixture: one byte of the first image's layer changed.
    local blob
    blob=$(jq -er '.manifests[0].digest' layout/index.json)
    blob=$(jq -er '.manifests[0].digest' "layout/blobs/${blob/://}")
    blob=$(jq -er '.layers[0].digest' "layout/blobs/${blob/://}")
    printf 'X' | dd of="layout/blobs/${blob/://}" bs=1 seek=100 conv=notrunc status=none
    run ! oci-image-tool validate --type image layout
    echo "$output"
}

# The folder of podman's storage, state, locks, networks and temporary files, and runc's
# state, for the given store, in a folder of the test's own with a short name, as podman
# takes no long one: the machine's own container store is never used. runc is given its
# state folder by a wrapper of that name, which podman also hands to the process that
# cleans up after the container.
use_podman_store() {
    [[ -n ${podman_stores-} ]] || podman_stores=$(mktemp -d)
    local store=$podman_stores/$1
    mkdir -p "$store/bin"
    printf "[storage]\ndriver = 'vfs'\ngraphroot = '%s'\nrunroot = '%s'\n" "$store/root" "$store/run" \
        >"$store/storage.conf"
    printf "[engine]\nlock_type = 'file'\nimage_copy_tmp_dir = '%s'\n" "$store/tmp" >"$store/containers.conf"
    printf '#!/bin/sh\nexec runc --root %q "$@"\n' "$store/runc" >"$store/bin/runc"
    chmod +x "$store/bin/runc"
    podman_command=(env "CONTAINERS_STORAGE_CONF=$store/storage.conf" "CONTAINERS_CONF=$store/containers.conf"
        podman --root "$store/root" --runroot "$store/run" --tmpdir "$store/tmp"
        --network-config-dir "$store/networks" --storage-driver vfs --events-backend none
        --cgroup-manager cgroupfs --runtime "$store/bin/runc")
    # No network, so no bridge and no firewall rules; the cgroup is one of the test's own,
    # removed afterwards; runc cannot raise the machine's limits, only keep below them.
    run_options=(run --rm --network=none --cgroups=no-conmon "--cgroup-parent=/$cgroup"
        --ulimit nofile=1024:1024 --ulimit nproc=1024:1024)
}

# What podman could leave behind on the machine: network interfaces and settings, its own
# store and state, mounts, cgroups, and the registrations of binfmt_misc.
machine_state() {
    ls /sys/class/net
    local folder
    for folder in /etc/containers/networks /etc/cni/net.d /var/lib/cni /run/netns \
        /var/lib/containers /var/cache/containers /run/containers /run/libpod /run/runc \
        /run/mount /proc/sys/fs/binfmt_misc; do
        [[ ! -e $folder ]] || find "$folder" -maxdepth 3
    done
    awk '{ print $2 }' /proc/self/mounts
    find /sys/fs/cgroup -maxdepth 2 -type d \( -name libpod_parent -o -name "$cgroup" \)
}

remove_test_cgroups() {
    find /sys/fs/cgroup -maxdepth 2 -type d -name "$cgroup" -exec rmdir {} +
}

teardown() {
    remove_test_cgroups
    [[ -z ${podman_stores-} ]] || rm -rf -- "$podman_stores"
}

# Runs the program's image with the given podman options, and checks that it printed
# exactly the banner, nothing else, and exited 0, and that no container is left.
assert_image_prints_banner() {
    local what=$1 status=0
    shift
    "$@" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    if ((status != 0)) || ! cmp "$source_dir/tests/fixtures/banner.txt" "$scratch/stdout" ||
        [[ -s $scratch/stderr ]]; then
        echo "$what: exit status $status; standard output:"
        od -c "$scratch/stdout" | head -n 20
        echo "standard error:"
        cat "$scratch/stderr"
        return 1
    fi
}

assert_nothing_left() {
    local containers
    containers=$(sealed "${podman_command[@]}" ps --all --quiet)
    [[ -z $containers ]] || {
        echo "podman left the containers $containers"
        return 1
    }
    remove_test_cgroups
    diff <(echo "$1") <(machine_state) || {
        echo "the machine was changed (> lines are new)"
        return 1
    }
}

# Succeeds when the given image of the current store is the archive's image for the given
# platform: the ID podman gives an image is the digest of its config.
assert_image_of() {
    local id expected
    id=$(sealed "${podman_command[@]}" image inspect --format '{{.Id}}' "$1")
    copy_image "$2" "image-of-$id"
    expected=$(jq -er '.config.digest | sub("^sha256:"; "")' "image-of-$id/manifest.json")
    [[ $id == "$expected" ]] || {
        echo "$1 is the image $id, not the one for $2, $expected"
        return 1
    }
}

# Prints the platform of the static build for this machine, which the table names as
# uname -m does; nothing when there is none.
host_platform() {
    local row build machine platform emulator
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        [[ $machine != "$(uname -m)" ]] || echo "$platform"
    done
}

@test "podman loads the archive, and the host's image prints the banner and exits 0" {
    local host before name=localhost/credit-banner:$tag
    host=$(host_platform)
    [[ -n $host ]] || skip "no static build of builds.table is for this machine, $(uname -m)"
    use_podman_store host
    before=$(machine_state)

    sealed "${podman_command[@]}" load --quiet --input image.tar
    assert_image_of "$name" "$host"
    assert_image_prints_banner "$name" sealed "${podman_command[@]}" "${run_options[@]}" "$name"
    assert_nothing_left "$before"
}

@test "the executable copies into another image with COPY --from, and runs there" {
    local host before
    host=$(host_platform)
    [[ -n $host ]] || skip "no static build of builds.table is for this machine, $(uname -m)"
    use_podman_store copy
    before=$(machine_state)
    mkdir context
    cat >context/Containerfile <<EOF
FROM localhost/credit-banner:$tag AS credit-banner
FROM scratch
COPY --from=credit-banner /usr/bin/credit-banner /usr/local/bin/credit-banner
ENTRYPOINT ["/usr/local/bin/credit-banner"]
EOF

    sealed "${podman_command[@]}" load --quiet --input image.tar
    sealed "${podman_command[@]}" build --quiet --network=none --pull=never --tag localhost/copied context
    assert_image_prints_banner "an image with the executable copied in" \
        sealed "${podman_command[@]}" "${run_options[@]}" localhost/copied
    assert_nothing_left "$before"
}

# Maps the machine's ids 0 to 65535 to themselves in the user namespace that the given
# process makes, once it is in it: root's, and those of the unprivileged user the images
# run as. unshare maps more ids than one only through newuidmap, which grants root none.
map_ids() {
    local ours
    ours=$(readlink /proc/self/ns/user)
    while [[ $(readlink "/proc/$1/ns/user") == "$ours" ]]; do
        sleep 0.01
    done
    echo '0 0 65536' >"/proc/$1/gid_map" && echo '0 0 65536' >"/proc/$1/uid_map"
}

# Runs the command in a user and mount namespace of its own, with a binfmt_misc of its
# own in which the given binfmt.d files' interpreters are registered, so that the
# machine's registrations are neither used nor changed; /var/lib is read-only there, as
# for sealed.
#   in_private_binfmt FILE... -- COMMAND...
in_private_binfmt() {
    local registrations=() pid
    while [[ $1 != -- ]]; do
        registrations+=("$1")
        shift
    done
    shift
    # shellcheck disable=SC2016  # expanded by the shell in the namespace
    TMPDIR=$scratch LIBMOUNT_UTAB=$scratch/utab unshare --user --mount --fork -- bash -c '
        until [[ -n $(</proc/self/uid_map) ]]; do
            sleep 0.01
        done
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit
        mount --bind -o ro /var/lib /var/lib || exit
        count=$1
        shift
        if ((count > 0)); then
            /usr/lib/systemd/systemd-binfmt "${@:1:count}" || exit
        fi
        shift "$count"
        exec "$@"' in_private_binfmt "${#registrations[@]}" "${registrations[@]}" "$@" &
    pid=$!
    map_ids "$pid" || {
        echo "the ids of the namespace could not be mapped" >&2
        kill "$pid"
        wait "$pid"
        return 1
    }
    wait "$pid"
}

@test "the other machines' images run, under their emulators, in a user namespace of their own" {
    unshare --user --map-root-user true || {
        echo "User namespaces are needed: enable them (sysctl -w user.max_user_namespaces=15000)"
        return 1
    }
    LIBMOUNT_UTAB=$scratch/utab unshare --user --map-root-user --mount -- \
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || {
        echo "A binfmt_misc of its own is needed in a user namespace, which Linux 6.7 and later give"
        return 1
    }
    local row build machine platform emulator before id registrations ran=0
    before=$(machine_state)
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        [[ $machine != "$(uname -m)" ]] || continue
        use_podman_store "$build"
        id=$(sealed "${podman_command[@]}" pull --quiet --platform "$platform" oci-archive:image.tar)
        assert_image_of "$id" "$platform"
        # qemu-user-static registers no interpreter for a machine that this one runs itself
        # (i386 on amd64).
        registrations=()
        if [[ $emulator == qemu-* && -f /usr/lib/binfmt.d/$emulator.conf ]]; then
            registrations=("/usr/lib/binfmt.d/$emulator.conf")
        fi
        assert_image_prints_banner "$platform, with ${registrations[*]:-no interpreter of qemu-user-static} registered" \
            in_private_binfmt "${registrations[@]}" -- "${podman_command[@]}" "${run_options[@]}" "$id"
        assert_nothing_left "$before"
        ran=$((ran + 1))
    done
    ((ran > 0)) || skip "every static build of builds.table is for this machine"
}

# Prints the shell commands of the README's section on the container image, one a line,
# with this version for <version>.
readme_image_commands() {
    awk '/^### Container image/ { inside = 1; next } inside && /^##/ { exit }
        inside && /^```sh$/ { block = 1; next } block && /^```$/ { block = 0; next }
        block { print }' "$source_dir/README.md" | sed "s/<version>/$version/g"
}

# The README's image commands, as it gives them, which the test below runs.
readme_image_commands_known='podman load -i credit-banner-<version>-oci.tar       # loads localhost/credit-banner:<version>
podman run --rm --network=none localhost/credit-banner:<version>
skopeo copy --override-arch arm64 oci-archive:credit-banner-<version>-oci.tar containers-storage:localhost/credit-banner:<version>-arm64
podman run --rm --network=none --platform linux/arm64 localhost/credit-banner:<version>-arm64
skopeo copy --override-arch arm --override-variant v5 oci-archive:credit-banner-<version>-oci.tar containers-storage:localhost/credit-banner:<version>-armv5
podman run --rm --network=none --platform linux/arm localhost/credit-banner:<version>-armv5
skopeo copy oci-archive:credit-banner-<version>-oci.tar docker-archive:credit-banner.tar:credit-banner:<version>
docker load -i credit-banner.tar'

# The README's Dockerfile, as it gives it.
readme_dockerfile_known='FROM localhost/credit-banner:<version> AS credit-banner
FROM debian:12-slim
COPY --from=credit-banner /usr/bin/credit-banner /usr/local/bin/credit-banner'

# Prints the README's Dockerfile, with this version for <version>.
readme_dockerfile() {
    awk '/^```Dockerfile$/ { block = 1; next } block && /^```$/ { exit } block { print }' \
        "$source_dir/README.md" | sed "s/<version>/$version/g"
}

@test "the README's image commands, run in order, run this machine's image and the other machines' it names, and leave its name to this machine's" {
    local host before line commands ran=0 emulator
    host=$(host_platform)
    [[ -n $host ]] || skip "no static build of builds.table is for this machine, $(uname -m)"
    unshare --user --map-root-user true || skip "the other machine's image runs in a user namespace, which this machine does not give"
    use_podman_store readme
    before=$(machine_state)
    # The README's commands, run as written, against the test's podman store: podman and
    # skopeo use that store (docker, whose commands podman takes, too), and each container
    # runs where the other machines' interpreters of qemu-user-static are registered, in a
    # binfmt_misc of its own.
    podman() {
        if [[ $1 == run ]]; then
            # run_options make no network too, and podman refuses --network=none twice.
            local argument arguments=()
            for argument in "${@:2}"; do
                [[ $argument == --network=none ]] || arguments+=("$argument")
            done
            in_private_binfmt "${interpreters[@]}" -- "${podman_command[@]}" "${run_options[@]}" \
                --mount type=devpts,destination=/dev/pts "${arguments[@]}"
        else
            sealed "${podman_command[@]}" "$@"
        fi
    }
    skopeo() {
        CONTAINERS_STORAGE_CONF=$podman_stores/readme/storage.conf sealed skopeo \
            --insecure-policy --tmpdir "$scratch" "$@"
    }
    docker() {
        podman "$@"
    }
    local interpreters=()
    for emulator in $(table_select builds emulator); do
        [[ $emulator != qemu-* || ! -f /usr/lib/binfmt.d/$emulator.conf ]] ||
            interpreters+=("/usr/lib/binfmt.d/$emulator.conf")
    done
    mkdir release
    ln -s "$image" "release/credit-banner-$version-oci.tar"
    cd release

    commands=$(readme_image_commands)
    [[ $commands == "${readme_image_commands_known//<version>/$version}" ]] || {
        echo "the README's image commands are not the ones this test knows: $commands"
        return 1
    }
    while IFS= read -r line; do
        [[ -n $line ]] || continue
        if [[ $line == "podman run "* ]]; then
            # The program needs no network, and podman would make one on the machine.
            [[ $line == *" --network=none "* ]] || {
                echo "$line: makes a network"
                return 1
            }
            # The other machine's image may warn that it is not this machine's.
            eval "$line" >"$scratch/stdout" 2>"$scratch/stderr" || {
                echo "$line: failed:"
                cat "$scratch/stderr"
                return 1
            }
            cmp "$source_dir/tests/fixtures/banner.txt" "$scratch/stdout" || {
                echo "$line printed:"
                od -c "$scratch/stdout" | head -n 20
                return 1
            }
            ran=$((ran + 1))
        else
            eval "$line" >/dev/null || {
                echo "$line: failed"
                return 1
            }
        fi
    done <<<"$commands"
    ((ran == $(grep -c '^podman run ' <<<"$commands")))
    cd "$scratch"
    assert_image_of "localhost/credit-banner:$version" "$host"
    assert_nothing_left "$before"
}

@test "the README's Dockerfile copies this machine's executable from the loaded image" {
    local host build machine platform emulator row executable="" container
    host=$(host_platform)
    [[ -n $host ]] || skip "no static build of builds.table is for this machine, $(uname -m)"
    for row in "${static_builds[@]}"; do
        IFS='|' read -r build machine platform emulator <<<"$row"
        [[ $platform != "$host" ]] || executable=$source_dir/build/$build/src/credit-banner
    done
    use_podman_store dockerfile
    mkdir context
    [[ $(readme_dockerfile) == "${readme_dockerfile_known//<version>/$version}" ]] || {
        echo "the README's Dockerfile is not the one this test knows:"
        readme_dockerfile
        return 1
    }
    # Its other base image would come from a registry, which the test does not reach.
    readme_dockerfile | sed '/^FROM localhost\/credit-banner:/!s/^FROM .*/FROM scratch/' >context/Containerfile
    sealed "${podman_command[@]}" load --quiet --input image.tar
    # As the README's other commands leave the store: another machine's image copied in too.
    CONTAINERS_STORAGE_CONF=$podman_stores/dockerfile/storage.conf sealed skopeo --insecure-policy \
        --tmpdir "$scratch" copy --quiet --override-arch arm64 oci-archive:image.tar \
        "containers-storage:localhost/credit-banner:$version-arm64"
    sealed "${podman_command[@]}" build --quiet --network=none --pull=never --tag localhost/copied context
    container=$(sealed "${podman_command[@]}" create localhost/copied /usr/local/bin/credit-banner)
    sealed "${podman_command[@]}" cp "$container:/usr/local/bin/credit-banner" copied
    sealed "${podman_command[@]}" rm "$container" >/dev/null
    cmp "$executable" copied
}
