# shellcheck shell=bash
# The OpenPGP key that signs the apt and dnf repositories (see scripts/publish-repositories),
# taken into a gpg home of its own, which no other key is in, so that nothing of the user's
# own keys or settings signs or decides a byte. Every signature is dated one given time, so
# that the same key, files and time give the same signatures.

# Takes the secret key in the given file into the new, empty gpg home in the second
# argument; then prints "<fingerprint> <creation time>" of its primary key. Fails, saying
# why, where the file holds no OpenPGP key, no secret key, more than one, or one that cannot
# sign, or signs with another algorithm than RSA or EdDSA.
import_repository_key() {
    local key=$1 home=$2 listing secret
    chmod 0700 "$home"
    if ! gpg --homedir "$home" --batch --quiet --import "$key" 2>"$home/import.log"; then
        echo "$key holds no OpenPGP key that gpg can import: $(tail -n 1 "$home/import.log")" >&2
        return 1
    fi
    listing=$(gpg --homedir "$home" --batch --with-colons --list-secret-keys 2>/dev/null) || true
    secret=$(awk -F: '$1 == "sec"' <<<"$listing")
    if [[ -z $secret ]]; then
        echo "$key holds no secret key, only a public one: the repositories are signed with the secret key" >&2
        return 1
    fi
    if (($(wc -l <<<"$secret") > 1)); then
        echo "$key holds more than one secret key: give the one that signs the repositories alone" >&2
        return 1
    fi
    if [[ $(cut -d: -f12 <<<"$secret") != *S* ]]; then
        echo "$key holds a secret key that cannot sign" >&2
        return 1
    fi
    # RSA (1) and EdDSA (22) alone: rpm 4.18 checks no ECDSA signature, and DSA's hold a
    # random number, so that the same files would not give the same signatures.
    if awk -F: '($1 == "sec" || $1 == "ssb") && $12 ~ /s/ && $4 != 1 && $4 != 22 { found = 1 } END { exit !found }' \
        <<<"$listing"; then
        echo "$key signs with neither an RSA nor an Ed25519 key: rpm checks those, and they give the same signature of the same file each time" >&2
        return 1
    fi
    awk -F: '$1 == "sec" { created = $6; getline; if ($1 == "fpr") print $10, created }' <<<"$listing"
}

# The gpg command that signs with the key in the given home, dated the given time, with
# the passphrase in the given file.
repository_gpg() {
    local home=$1 time=$2 passphrase=$3
    shift 3
    gpg --homedir "$home" --batch --yes --quiet --no-tty --faked-system-time "$time!" \
        --pinentry-mode loopback --passphrase-file "$passphrase" --digest-algo SHA512 "$@"
}

# Signs the apt repository's Release file in the given folder: InRelease, the file signed
# in line, and Release.gpg, its detached signature.
sign_release_file() {
    local folder=$1
    shift
    repository_gpg "$@" --clearsign --output "$folder/InRelease" "$folder/Release" &&
        repository_gpg "$@" --armor --detach-sign --output "$folder/Release.gpg" "$folder/Release"
}

# Signs the given RPM packages in place with rpmsign, with the key of the given fingerprint
# in the given home, dated the given time, the passphrase in the given file. rpm's own
# settings are the system's: no ~/.rpmmacros of the user's is read, nor the variables that
# move rpm's settings elsewhere.
sign_rpm_packages() {
    local home=$1 time=$2 passphrase=$3 fingerprint=$4
    shift 4
    env -u RPM_CONFIGDIR -u RPM_POPTEXEC_PATH HOME="$home" rpmsign --define "__gpg $(command -v gpg)" --define "_gpg_path $home" \
        --define "_gpg_name $fingerprint" --define "_gpg_digest_algo sha512" \
        --define "_gpg_sign_cmd_extra_args --batch --no-tty --faked-system-time $time! --pinentry-mode loopback --passphrase-file $passphrase" \
        --addsign "$@" </dev/null
}

# Stops the gpg agent that the given home started, if any, so that nothing of the key's
# outlives the run.
stop_repository_gpg() {
    gpgconf --homedir "$1" --kill gpg-agent 2>/dev/null || true
}
