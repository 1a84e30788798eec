"""The world an end-to-end test class runs in: one Wine prefix for all its cases, with drive z: removed so that
nothing a program does reaches the host's folders; a work folder on the host that holds the drives the cases
map; C:\\inst, holding the programs under test; and, where a class asks for them, a private display and the
fake report services of the build.

A class says what differs in class attributes and in prepare_world(); every case then has fresh_d() for a new
empty d: and run_to_end() for a program that must end by itself."""

import contextlib
import os
import shutil
import tempfile
import unittest

from fake_services import FakeServices
from folders import folder_tree
from lifetime import without_display
from wine_env import WineEnv

# What the installer itself writes beside the payload: its record, LoginConfig.ini (with distribution tags), the
# report's two files and the install-folder shortcut (where a Quick Launch folder exists).
INSTALLER_WRITES = frozenset({"TvlInstall.lst", "LoginConfig.ini", "TvlIs.ini", "Promotion.ini", "塔沃拉软件助手.lnk"})

# How long an install, its report attempt against services that may be down, and the process end may take.
RUN_BOUND_SECONDS = 240


def assert_payload_in(case, archive, folder, beside=INSTALLER_WRITES):
    """Fails the case unless folder holds every entry of archive (a zipfile.ZipFile) with its bytes, and nothing
    else but names from beside."""
    expected = {info.filename for info in archive.infolist()}
    tree = folder_tree(folder)
    case.assertEqual(expected - tree, set(), "payload entries missing")
    case.assertLessEqual(tree - expected, beside, "files beside the payload")
    for info in archive.infolist():
        if not info.is_dir():
            with open(os.path.join(folder, *info.filename.split("/")), "rb") as f:
                case.assertEqual(f.read(), archive.read(info), f"{info.filename} differs from the payload")


class WineWorld(unittest.TestCase):
    WORK_PREFIX = "tvl-world-"
    # WineEnv's options beyond keep_z=False.
    ENV_OPTIONS = {}
    # A private display whatever the caller has: no window manager moves or decorates a window, no other
    # program's window covers it, and the pointer and focus are only this class's.
    PRIVATE_DISPLAY = False
    @classmethod
    def programs(cls):
        """The programs copied into C:\\inst before the first case: {name there: host path}."""
        return {}

    @classmethod
    def reporting_build(cls):
        """The build folder whose fake report services run for the whole class (cls.fake), or None."""
        return None

    @classmethod
    def prepare_world(cls):
        """What a class adds to its world after the prefix is up and C:\\inst is filled."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix=cls.WORK_PREFIX)
        cls.env = WineEnv(keep_z=False, **cls.ENV_OPTIONS)
        build = cls.reporting_build()
        cls.fake = FakeServices.from_build(build) if build else None
        try:
            with without_display() if cls.PRIVATE_DISPLAY else contextlib.nullcontext():
                cls.env.start()
            cls.inst = os.path.join(cls.env.c_drive(), "inst")
            os.makedirs(cls.inst)
            for name, source in cls.programs().items():
                shutil.copyfile(source, os.path.join(cls.inst, name))
            if cls.fake:
                cls.fake.start()
            cls.prepare_world()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.fake:
            cls.fake.stop()
        cls.env.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def fresh_d(self):
        """Only c: and a new empty d: remain, so the default install folder is D:\\tarvola (self.install_dir),
        and no program of the prefix is left running. Returns d:'s host folder (also self.drive)."""
        self.drive = self.env.use_fresh_d(self.work)
        self.env.kill_wine()
        self.install_dir = os.path.join(self.drive, "tarvola")
        return self.drive

    def run_to_end(self, *args, bound=RUN_BOUND_SECONDS, env=None, cwd=None):
        """Runs a Windows program (args as for `wine`) and returns its exit code; the case fails when it does not
        end by itself within bound seconds. Only the program's own end counts: a program it started may outlive
        it and keep its output handles open."""
        code = self.env.run_to_end(list(args), bound, env=env or {}, cwd=cwd)
        self.assertIsNotNone(code, f"{args[0]} did not end by itself within {bound} s")
        return code

    def installer_path(self, name):
        """The Windows path of a program in C:\\inst."""
        return "C:\\inst\\" + name
