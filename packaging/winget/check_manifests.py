#!/usr/bin/env python3
"""Checks the winget manifests in this folder: each one validates against the vendored schema of
its ManifestType and ManifestVersion, all three name the build's version, and they are exactly what
make_manifests.py writes for their download address and SHA-256.

    check_manifests.py SCHEMAS_DIR VERSION [MANIFESTS_DIR]

MANIFESTS_DIR is this folder unless given.
Needs python3-yaml and python3-jsonschema.
"""

import json
import pathlib
import sys
import tempfile

import jsonschema
import yaml

import make_manifests

HERE = pathlib.Path(__file__).resolve().parent
KINDS = {"version": "", "installer": ".installer", "defaultLocale": ".locale.{locale}"}


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    schemas, version = pathlib.Path(sys.argv[1]), sys.argv[2]
    folder = pathlib.Path(sys.argv[3]) if len(sys.argv) == 4 else HERE
    problems = []
    loaded = {}
    for path in sorted(folder.glob("*.yaml")):
        manifest = yaml.safe_load(path.read_text(encoding="utf-8"))
        kind, manifest_version = manifest.get("ManifestType"), manifest.get("ManifestVersion")
        schema_file = schemas / f"v{manifest_version}" / f"manifest.{kind}.{manifest_version}.json"
        if not schema_file.is_file():
            problems.append(f"{path.name}: no schema {schema_file}")
            continue
        schema = json.loads(schema_file.read_text(encoding="utf-8"))
        validator = jsonschema.Draft7Validator(schema)
        for error in sorted(validator.iter_errors(manifest), key=lambda e: list(e.path)):
            where = "/".join(str(part) for part in error.path) or "(top)"
            problems.append(f"{path.name}: {where}: {error.message}")
        if manifest.get("PackageVersion") != version:
            problems.append(f"{path.name}: PackageVersion {manifest.get('PackageVersion')!r}, "
                            f"the build's version is {version!r}")
        loaded[kind] = (path, manifest)

    if sorted(loaded) != sorted(KINDS):
        problems.append(f"expected one manifest of each type {sorted(KINDS)}, found {sorted(loaded)}")
    else:
        identifier = loaded["version"][1]["PackageIdentifier"]
        locale = loaded["version"][1]["DefaultLocale"]
        for kind, (path, manifest) in loaded.items():
            expected = identifier + KINDS[kind].format(locale=locale) + ".yaml"
            if path.name != expected:
                problems.append(f"{path.name}: a {kind} manifest is named {expected}")
            if manifest["PackageIdentifier"] != identifier:
                problems.append(f"{path.name}: PackageIdentifier {manifest['PackageIdentifier']}")
        if loaded["defaultLocale"][1].get("PackageLocale") != locale:
            problems.append("the defaultLocale manifest is not for the DefaultLocale")
        installer = loaded["installer"][1]["Installers"][0]
        with tempfile.TemporaryDirectory() as out:
            make_manifests.write(pathlib.Path(out), str(installer["InstallerUrl"]),
                                 str(installer["InstallerSha256"]))
            for path, _ in loaded.values():
                if (pathlib.Path(out) / path.name).read_bytes() != path.read_bytes():
                    problems.append(f"{path.name}: not what make_manifests.py writes; run it anew")

    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"{len(loaded)} manifests valid for version {version}")


if __name__ == "__main__":
    main()
