# shellcheck shell=bash
# What making and testing the container image needs of the machine besides its tools:
# root, and namespaces of its own. Sourced by the scripts that make or test the image.

# Prints why this machine cannot make the image; nothing when it can. buildah keeps its
# storage in a mount namespace of its own, private, which takes root and a root folder
# that is a mount point.
image_build_blocker() {
    if [[ $(id -u) != 0 ]]; then
        echo "it is made as root, as buildah keeps its storage in a mount namespace of its own"
    elif ! unshare --mount --propagation private true 2>/dev/null; then
        echo "this machine gives no private mount namespace (unshare --mount --propagation private" \
            "fails): its / is not a mount point, as in a chroot, or a container forbids it." \
            "Make the image on a machine or virtual machine of its own"
    fi
}

# Prints why this machine cannot make and test the image; nothing when it can. The tests
# also run the other machines' images in a user namespace of their own.
image_test_blocker() {
    local reason
    reason=$(image_build_blocker)
    if [[ -z $reason ]] && ! unshare --user --map-root-user true 2>/dev/null; then
        reason="its tests run containers in a user namespace of their own, and this machine gives none"
        reason+=" (as in a chroot, or where the sysctl user.max_user_namespaces is 0)"
    fi
    echo "$reason"
}
