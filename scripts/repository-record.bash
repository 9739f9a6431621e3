# shellcheck shell=bash
# The record that scripts/publish-repositories keeps in each repository folder it writes,
# credit-banner-repository.json: the releases published there (version, commit, time), the
# fingerprint of the key that signs them, the address the folder is published at, and the
# SHA-256 of every other file. By it a run knows a folder as one that an earlier run wrote
# and nothing changed since.

repository_record=credit-banner-repository.json

# Succeeds when the given folder holds exactly the files its record lists, each as listed,
# and nothing but files and folders; otherwise says what differs, and fails.
check_repository_record() {
    local folder=$1 record=$1/$repository_record listed found
    local not_ours="$folder holds files publish-repositories did not write, or has changed since it wrote them"
    if [[ ! -f $record ]]; then
        echo "$not_ours: it has no $repository_record" >&2
        return 1
    fi
    if ! listed=$(jq -er '.files | keys[]' "$record" 2>/dev/null | LC_ALL=C sort); then
        echo "$not_ours: $repository_record is not its record" >&2
        return 1
    fi
    found=$(cd "$folder" && find . -mindepth 1 ! -type d ! -name "$repository_record" -printf '%P\n' | LC_ALL=C sort)
    if [[ $found != "$listed" ]]; then
        echo "$not_ours: $(diff <(echo "$listed") <(echo "$found") | sed -n 's/^[<>] //p' | head -n 3 | tr '\n' ' ')" >&2
        return 1
    fi
    if [[ -n $(find "$folder" ! -type d ! -type f) ]]; then
        echo "$not_ours: it holds more than files and folders" >&2
        return 1
    fi
    if ! jq -r '.files | to_entries[] | "\(.value)  \(.key)"' "$record" |
        (cd "$folder" && sha256sum --check --strict --quiet) >&2; then
        echo "$not_ours: the files above differ from its record" >&2
        return 1
    fi
}

# Prints the given field of the given folder's record (releases as one line of JSON).
repository_record_field() {
    jq -c -r ".$2" "$1/$repository_record"
}

# Writes the record of the given folder: the releases in the given JSON file, the key's
# fingerprint and the address given, and the checksum of every file there, dated the given
# time.
write_repository_record() {
    local folder=$1 releases=$2 fingerprint=$3 url=$4 time=$5
    (cd "$folder" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum --) |
        jq -Rn --slurpfile releases "$releases" --arg key "$fingerprint" --arg url "$url" '
            {releases: $releases[0], $key, $url,
             files: [inputs | capture("^(?<sum>[0-9a-f]{64})  (?<path>.*)$") | {(.path): .sum}] | add}' \
        >"$releases.record" || return
    mv -- "$releases.record" "$folder/$repository_record"
    chmod 0644 "$folder/$repository_record"
    touch -d "@$time" -- "$folder/$repository_record"
}
