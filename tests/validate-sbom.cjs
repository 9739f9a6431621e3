#!/usr/bin/env node
// Validates a CycloneDX 1.6 JSON SBOM with the strict validator of CycloneDX's own
// library, offline, then prints what the release-archive test checks in it, one fact a
// line: "timestamp <time>", "product <name> <version>", "component <bom-ref> <name>
// <version> <purl> <licence>", "dependency <ref> <refs it depends on>" and
// "tool <description>|<name>|<version>|<purl>".
"use strict";

const fs = require("node:fs");

let cyclonedx;
try {
    cyclonedx = require("@cyclonedx/cyclonedx-library");
} catch (error) {
    console.error(`The CycloneDX validator is not installed (${error.code}): run \`npm ci --omit=optional\` ` +
        "in the source folder, with the nodejs and npm packages installed.");
    process.exit(2);
}

async function main(file) {
    const text = fs.readFileSync(file, "utf8");
    const validator = new cyclonedx.Validation.JsonStrictValidator(cyclonedx.Spec.Version.v1dot6);
    const errors = await validator.validate(text);
    if (errors !== null) {
        console.error(`${file} is not a valid CycloneDX 1.6 SBOM:`);
        console.error(JSON.stringify(errors, null, 2));
        process.exit(1);
    }
    const bom = JSON.parse(text);
    console.log(`timestamp ${bom.metadata.timestamp}`);
    console.log(`product ${bom.metadata.component.name} ${bom.metadata.component.version}`);
    for (const c of bom.components ?? []) {
        const licences = (c.licenses ?? []).map((l) => l.expression ?? l.license?.id).join(" AND ");
        console.log(`component ${c["bom-ref"]} ${c.name} ${c.version} ${c.purl} ${licences}`);
    }
    for (const d of bom.dependencies ?? []) {
        console.log(`dependency ${d.ref} ${(d.dependsOn ?? []).join(" ")}`.trimEnd());
    }
    for (const formula of bom.formulation ?? []) {
        for (const t of formula.components ?? []) {
            console.log(`tool ${t.description}|${t.name}|${t.version}|${t.purl}`);
        }
    }
}

main(process.argv[2]).catch((error) => {
    console.error(error);
    process.exit(1);
});
