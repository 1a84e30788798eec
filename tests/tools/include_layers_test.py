#!/usr/bin/env python3
"""The folders of src/ are layers: a file includes headers of its own folder and of the folders below it, never
of one above. The order, lowest first, is LAYERS; product/ and tools/ stand above all of src/ but may use only
what SHARED_WITH_PROGRAMS names. A failure names each include that runs upward."""

import os
import re
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LAYERS = [
    "base", "pack", "reporting",
    "ui/runtime", "ui/window", "ui/controls", "ui/scene",
    "installer/core", "installer/program", "installer/system", "installer/job", "installer/page", "installer",
]
# What the product's programs and the build's tools may take from src/.
SHARED_WITH_PROGRAMS = {"base", "pack", "installer/core"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(relative):
    """The deepest layer whose folder holds relative (a path below src/), or None."""
    found = None
    for layer in LAYERS:
        if relative == layer or relative.startswith(layer + "/"):
            if found is None or len(layer) > len(found):
                found = layer
    return found


def sources(folder):
    for here, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(here, name)


def includes(path):
    with open(path, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def upward_includes():
    """(file, included header, why) for every include that breaks the layers."""
    broken = []
    for path in sources("src"):
        own = layer_of(os.path.relpath(os.path.dirname(path), os.path.join(ROOT, "src")).replace(os.sep, "/"))
        for header in includes(path):
            target = layer_of(header)
            if own is None or target is None:
                continue  # generated headers (build settings, embedded ids) and the file's own neighbours
            if LAYERS.index(target) > LAYERS.index(own):
                broken.append((os.path.relpath(path, ROOT), header, f"{own} is below {target}"))
    for folder in ("product", "tools"):
        for path in sources(folder):
            for header in includes(path):
                target = layer_of(header)
                if target is not None and target not in SHARED_WITH_PROGRAMS:
                    broken.append((os.path.relpath(path, ROOT), header, f"{folder}/ may not use {target}"))
    return broken


class IncludeLayers(unittest.TestCase):
    def test_no_include_runs_upward(self):
        broken = upward_includes()
        self.assertEqual(broken, [], "\n".join(f"{path}: {header} ({why})" for path, header, why in broken))

    def test_the_check_sees_an_upward_include(self):
        # The check itself: a header of a higher layer included from a lower one is reported.
        self.assertEqual(layer_of("installer/job/install_job.h"), "installer/job")
        self.assertEqual(layer_of("installer/main_win.cpp"), "installer")
        self.assertGreater(LAYERS.index(layer_of("installer/page/installer_page.h")),
                           LAYERS.index(layer_of("installer/system/shell_link.h")))
        self.assertIn("base/codepage.h", includes(os.path.join(ROOT, "src", "installer", "main_win.cpp")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
