#!/usr/bin/env python3
"""Writes the winget manifests (version, installer, defaultLocale) of a release.

    packaging/winget/make_manifests.py --url https://.../TessarineSetup.exe \
        --installer build/windows/Tessarine.exe [--out DIR]

The version is the build's own, from the project() line of CMakeLists.txt; the exit codes of the
unattended install and the product's name, publisher and board extension come from
src/base/product.h; the installer's SHA-256 is taken from the file given. The manifests go into
DIR, by default this folder. Only the standard library is needed.
"""

import argparse
import hashlib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent
IDENTIFIER = "Tessarine.Tessarine"
MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
SCHEMA = "https://aka.ms/winget-manifest.{}." + MANIFEST_VERSION + ".schema.json"

# How a package manager should read each exit status of --silent other than 0.
RETURN_RESPONSES = {
    "usage_error": "invalidParameter",
    "install_failed": "contactSupport",
    "not_registered": "blockedByPolicy",
    "not_integrated": "custom",
    "nothing_to_repair": "custom",
    # A per-user install in the system's account would serve no user: run it as the user.
    "system_account": "systemNotSupported",
    # An older release's repair leaves a newer install as it is.
    "newer_installed": "downgrade",
    # Another install or repair for the same user held the install lock for too long.
    "install_running": "installInProgress",
}


def project_version(root):
    text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*\S+\s+VERSION\s+(\d+\.\d+\.\d+)", text, re.MULTILINE)
    if not found:
        sys.exit("no project(... VERSION x.y.z) line in CMakeLists.txt")
    return found.group(1)


def product_facts(root):
    """The plain text facts of product.h: {"kName": "Tessarine", ...}."""
    text = (root / "src" / "base" / "product.h").read_text(encoding="utf-8")
    return dict(re.findall(r'inline constexpr Fact (k\w+) = "([^"\\]*)";', text))


def silent_exit_codes(root):
    """The SilentExit enumerators of product.h, in their order: [(name, number)]."""
    text = (root / "src" / "base" / "product.h").read_text(encoding="utf-8")
    body = re.search(r"enum class SilentExit : int \{(.*?)\};", text, re.DOTALL)
    if not body:
        sys.exit("no enum class SilentExit in src/base/product.h")
    return [(name, int(number)) for name, number in re.findall(r"(\w+) = (\d+),", body.group(1))]


def web_address(root):
    text = (root / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r'set\(TESSARINE_WEB_ADDRESS "([^"]+)"', text)
    if not found:
        sys.exit("no TESSARINE_WEB_ADDRESS default in CMakeLists.txt")
    return found.group(1)


def header(kind):
    return (f"# Written by packaging/winget/make_manifests.py.\n"
            f"# yaml-language-server: $schema={SCHEMA.format(kind)}\n\n")


def manifests(version, url, sha256, codes, web, facts):
    name, publisher, extension = facts["kName"], facts["kPublisher"], facts["kBoardExtension"]
    version_manifest = header("version") + (
        f"PackageIdentifier: {IDENTIFIER}\n"
        f"PackageVersion: {version}\n"
        f"DefaultLocale: {LOCALE}\n"
        f"ManifestType: version\n"
        f"ManifestVersion: {MANIFEST_VERSION}\n")

    expected = "".join(
        f"- InstallerReturnCode: {number}\n  ReturnResponse: {RETURN_RESPONSES[name]}\n"
        for name, number in codes if number != 0)
    installer_manifest = header("installer") + (
        f"PackageIdentifier: {IDENTIFIER}\n"
        f"PackageVersion: {version}\n"
        f"InstallerLocale: {LOCALE}\n"
        f"InstallerType: exe\n"
        f"Scope: user\n"
        f"InstallModes:\n"
        f"- silent\n"
        f"- silentWithProgress\n"
        f"InstallerSwitches:\n"
        f"  Silent: --silent\n"
        f"  SilentWithProgress: --silent\n"
        f"  InstallLocation: --install-dir \"<INSTALLPATH>\"\n"
        f"  Log: --log \"<LOGPATH>\"\n"
        f"  Repair: --repair\n"
        f"ExpectedReturnCodes:\n"
        f"{expected}"
        f"UpgradeBehavior: install\n"
        f"RepairBehavior: installer\n"
        f"FileExtensions:\n"
        f"- {extension}\n"
        f"ProductCode: {name}\n"
        f"ElevationRequirement: elevationProhibited\n"
        f"Installers:\n"
        f"- Architecture: x64\n"
        f"  InstallerUrl: {url}\n"
        f"  InstallerSha256: {sha256}\n"
        f"ManifestType: installer\n"
        f"ManifestVersion: {MANIFEST_VERSION}\n")

    locale_manifest = header("defaultLocale") + (
        f"PackageIdentifier: {IDENTIFIER}\n"
        f"PackageVersion: {version}\n"
        f"PackageLocale: {LOCALE}\n"
        f"Publisher: {publisher}\n"
        f"PublisherUrl: {web}\n"
        f"PublisherSupportUrl: {web}/docs/\n"
        f"PackageName: {name}\n"
        f"PackageUrl: {web}\n"
        f"License: Proprietary\n"
        f"ShortDescription: Boards kept as .{extension} files in a folder on your disk.\n"
        f"Moniker: {name.lower()}\n"
        f"ManifestType: defaultLocale\n"
        f"ManifestVersion: {MANIFEST_VERSION}\n")

    return {
        f"{IDENTIFIER}.yaml": version_manifest,
        f"{IDENTIFIER}.installer.yaml": installer_manifest,
        f"{IDENTIFIER}.locale.{LOCALE}.yaml": locale_manifest,
    }


def write(out, url, sha256):
    out.mkdir(parents=True, exist_ok=True)
    files = manifests(project_version(ROOT), url, sha256.upper(), silent_exit_codes(ROOT),
                      web_address(ROOT), product_facts(ROOT))
    for name, text in files.items():
        (out / name).write_bytes(text.encode("utf-8"))
    return sorted(files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True, help="the release's download address")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--installer", type=pathlib.Path, help="the built Tessarine.exe")
    source.add_argument("--sha256", help="the installer's SHA-256, when the file is not at hand")
    parser.add_argument("--out", type=pathlib.Path, default=HERE)
    args = parser.parse_args()
    if not args.url.startswith("https://"):
        sys.exit("the download address must be an https:// address")
    sha256 = args.sha256 or hashlib.sha256(args.installer.read_bytes()).hexdigest()
    if not re.fullmatch(r"[0-9A-Fa-f]{64}", sha256):
        sys.exit("the SHA-256 must be 64 hexadecimal digits")
    for name in write(args.out, args.url, sha256):
        print(args.out / name)


if __name__ == "__main__":
    main()
