#!/usr/bin/env node
// Validates a CycloneDX 1.6 JSON SBOM with the strict validator of CycloneDX's own
// library, offline, parses each licence expression with an SPDX expression parser and
// each package URL with a purl library, then prints what the notices test checks in it,
// one fact a line:
//   timestamp <time>
//   product <name> <version>
//   product-licence <SPDX identifiers>
//   product-commit <commit>                 (none when the SBOM names no commit)
//   component <bom-ref> <name> <version> <purl> <licence expression>
//   licence-ids <bom-ref> <the expression's licence identifiers>
//   dependency <ref> <refs it depends on>
//   tool <description>|<name>|<version>|<purl>
//   purl <as written>|<canonical form>|<name>|<version>|<arch>
"use strict";

const fs = require("node:fs");

function load(name) {
    try {
        return require(name);
    } catch (error) {
        console.error(`${name} is not installed (${error.code}): run tests/install-validator, ` +
            "with the nodejs and npm packages installed, and name the node_modules it makes in NODE_PATH.");
        process.exit(2);
    }
}
const cyclonedx = load("@cyclonedx/cyclonedx-library");
const { PackageURL } = load("@socketregistry/packageurl-js");
const parseSpdx = load("spdx-expression-parse");

// The licence identifiers of an SPDX expression's parse tree, exceptions left out.
function licenceIds(node) {
    if (node.license !== undefined) {
        return [node.license];
    }
    return [...licenceIds(node.left), ...licenceIds(node.right)];
}

function describePurl(purl) {
    const parsed = PackageURL.fromString(purl);
    return `purl ${purl}|${parsed.toString()}|${parsed.name}|${parsed.version}|${parsed.qualifiers?.arch}`;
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
    const product = bom.metadata.component;
    console.log(`timestamp ${bom.metadata.timestamp}`);
    console.log(`product ${product.name} ${product.version}`);
    console.log(`product-licence ${(product.licenses ?? []).map((l) => l.license?.id ?? l.expression).join(" ")}`);
    const commits = product.pedigree?.commits ?? [];
    console.log(`product-commit ${commits.map((c) => c.uid).join(" ") || "none"}`);
    const purls = [];
    for (const c of bom.components ?? []) {
        const expression = (c.licenses ?? []).map((l) => l.expression).join(" AND ");
        console.log(`component ${c["bom-ref"]} ${c.name} ${c.version} ${c.purl} ${expression}`);
        console.log(`licence-ids ${c["bom-ref"]} ${licenceIds(parseSpdx(expression)).join(" ")}`);
        purls.push(c.purl);
    }
    for (const d of bom.dependencies ?? []) {
        console.log(`dependency ${d.ref} ${(d.dependsOn ?? []).join(" ")}`.trimEnd());
    }
    for (const formula of bom.formulation ?? []) {
        for (const t of formula.components ?? []) {
            console.log(`tool ${t.description}|${t.name}|${t.version}|${t.purl}`);
            purls.push(t.purl);
        }
    }
    for (const purl of purls) {
        console.log(describePurl(purl));
    }
}

main(process.argv[2]).catch((error) => {
    console.error(`${process.argv[2]}: ${error.message ?? error}`);
    process.exit(1);
});
