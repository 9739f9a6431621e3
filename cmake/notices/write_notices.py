"""Writes THIRD-PARTY-NOTICES.txt: a head that names each component linked in, its version
and licence, then the whole copyright file of each, as their licences ask."""


def notices_text(label, packages, read_text):
    head = (f"credit-banner {label} contains code of others, linked into its executable, "
            "under these licences:\n")
    body = ""
    for linked in packages:
        head += (f"\n  {linked.component} {linked.upstream_version}, licence {linked.licence}, "
                 f"from the Debian package {linked.package} {linked.version}")
        body += (f"\n\n==== {linked.component} {linked.upstream_version}: "
                 f"{linked.copyright_file} of {linked.package} ====\n\n"
                 f"{read_text(linked.copyright_file)}")
    return head + body
