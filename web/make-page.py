#!/usr/bin/env python3
"""Writes the web game's page around the built program: index.html, the web app manifest,
its icons (make-icons.py, from the game's palette in data/tuning.json) and the service worker,
whose version is a digest of every file it caches, so each build replaces the last.

    make-page.py --source SOURCE_DIR --out WEB_DIR --version X.Y.Z
"""
import argparse
import hashlib
import importlib.util
import json
import os
import shutil
import sys

_spec = importlib.util.spec_from_file_location("make_icons", os.path.join(os.path.dirname(__file__), "make-icons.py"))
make_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make_icons)

PROGRAM_FILES = ("armory-run.js", "armory-run.wasm", "armory-run.data")


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        h.update(os.path.basename(p).encode() + b"\0")
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    web = os.path.join(args.source, "web")
    os.makedirs(args.out, exist_ok=True)

    names, colours = make_icons.write_icons(args.source, args.out)
    icons = [{"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png", "purpose": "any maskable"}
             for size, name in sorted(names.items())]

    hex_bg = "#%02x%02x%02x" % colours["background"]
    manifest = {
        "name": "Armory Run",
        "short_name": "Armory Run",
        "description": "Merge weapon cases, build your gun and run the track.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "background_color": hex_bg,
        "theme_color": hex_bg,
        "version": args.version,
        "icons": icons,
    }
    with open(os.path.join(args.out, "manifest.webmanifest"), "w") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    shutil.copyfile(os.path.join(web, "index.html"), os.path.join(args.out, "index.html"))

    files = ["index.html", "manifest.webmanifest"] + [i["src"] for i in icons] + list(PROGRAM_FILES)
    missing = [f for f in files if not os.path.exists(os.path.join(args.out, f))]
    if missing:
        sys.exit("make-page: missing from %s: %s" % (args.out, ", ".join(missing)))
    version = digest([os.path.join(args.out, f) for f in files])
    with open(os.path.join(web, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(args.out, "sw.js"), "w") as f:
        f.write(worker)
    print("make-page: %s (build %s)" % (args.out, version))


if __name__ == "__main__":
    main()
