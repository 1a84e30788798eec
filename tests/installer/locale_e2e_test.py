#!/usr/bin/env python3
"""The installer on systems of two locales, side by side, each in its own prefix on its own X display:

- a Chinese system (Wine in zh_CN.UTF-8: ANSI code page 936) with the Chinese face names mapped, as the harness
  always has them;
- a Western system (en_US.UTF-8: ANSI code page 1252) without any Chinese face, like an XP without East Asian
  support.

Both install silently from a file name with Chinese distribution tags: LoginConfig.ini must hold the same bytes
on both, code page 936 whatever the system's own, and both reports must carry the same fields. The two screens
differ in size, which is how the reports of the two rows are told apart at the one pair of fake services.

The Western row then chooses the page's default face: one GDI+ can make, the system's own, rather than a Chinese
one it lacks (every text without a face of its own would vanish). It shows the wizard: the page's texts are
there, and folders typed into the folder box with characters outside code page 936 either install under their
own name or are refused with the folder message, never turned into "?"."""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from fake_services import BuildSettings, FakeServices, decipher_hex  # noqa: E402
from lifetime import unittest_main, without_display  # noqa: E402
from wine_env import WineEnv  # noqa: E402
from wizard_driver import (EDIT_HOST_CAPTION, QUESTION_CAPTION, Region, Screen, Wizard, artwork,  # noqa: E402
                           wait_until)
from world import INSTALLER_WRITES, assert_payload_in  # noqa: E402

ARGS = None
RUN_BOUND_SECONDS = 240
# AID 中文 and BID 渠道 (lowered, as ASCII only), PID 34.
TAGGED_NAME = "TvlInstall_中文_bid_渠道_p_34.exe"
LOGIN_CONFIG = "[SignIn]\r\nBID=渠道\r\nAID=中文\r\nPID=34\r\n".encode("gbk")
# Fields that differ between two runs whatever the locale: the screen (set apart on purpose) and the promotion's
# made-up address.
RUN_FIELDS = {"Screensize", "clientResolution", "ipAddress"}
REFUSED_FOLDER = "D:\\\U0001F600\\tarvola"
INSTALLED_FOLDER = "D:\\caf\u00e9\\tarvola"
# Dark pixels a glyph adds to the folder box at the least.
GLYPH_INK = 10
# The least share of a text's place that is ink: the labels' strokes cover well over this; an empty place is 0.
TEXT_INK = 0.03


class Row:
    def __init__(self, name, locale, fonts, screen):
        self.name, self.locale, self.fonts, self.screen = name, locale, fonts, screen
        self.width, self.height = (int(v) for v in screen.split("x")[:2])
        self.env = None
        self.drive = None
        self.error = None
        self.exit_code = None
        self.login_config = None
        self.folder = None

    def start(self, work):
        self.env = WineEnv(keep_z=False, locale=self.locale, fonts=self.fonts, screen=self.screen)
        self.env.start()
        os.makedirs(os.path.join(self.env.c_drive(), "inst"))
        self.drive = self.env.use_fresh_d(work)
        # Without the locale on the machine Wine would quietly run in code page 1252, and the rows would not differ.
        acp = self.env.run(["wine", "reg", "query", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage",
                            "/v", "ACP"], timeout=60, check=True).stdout.decode(errors="replace").split()
        if acp[-1:] != [self.name]:
            raise AssertionError(f"the prefix of row {self.name} runs with ANSI code page {acp[-1:]}")

    def install_silently(self):
        shutil.copyfile(ARGS.exe, os.path.join(self.env.c_drive(), "inst", TAGGED_NAME))
        self.exit_code = self.env.run_to_end(["wine", "C:\\inst\\" + TAGGED_NAME, "/s"], RUN_BOUND_SECONDS)
        self.folder = os.path.join(self.drive, "tarvola")
        path = os.path.join(self.folder, "LoginConfig.ini")
        if os.path.exists(path):
            with open(path, "rb") as f:
                self.login_config = f.read()


def run_side_by_side(rows, action):
    """Runs action(row) for every row at once; re-raises the first failure once all are done."""
    def guarded(row):
        try:
            action(row)
        except BaseException as e:  # noqa: BLE001 - carried to the main thread
            row.error = e
    threads = [threading.Thread(target=guarded, args=(row,)) for row in rows]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for row in rows:
        if row.error:
            raise row.error


def dark_pixels(picture):
    return sum(1 for y in range(picture.height) for x in range(picture.width)
               if sum(picture.pixel(x, y)) < 3 * 128)


def type_into_folder_box(wizard, folder):
    """Puts folder into the folder box as type_folder does, but types a character outside ASCII one key at a time,
    each until the box shows more ink than before: Wine now and then drops the first press of a key mapped to such a
    character. The blinking caret is there in the looks before and, at some look, after."""
    box = wizard.screen.geometry(wizard.windows_named(EDIT_HOST_CAPTION)[0])
    wizard.screen.click(*box.centre())
    wizard.key("End", "shift+Home")
    for c in folder:
        if ord(c) < 0x80:
            wizard.type(c)
            continue
        before = max(dark_pixels(wizard.screen.capture(box)) for _ in range(3))
        for _attempt in range(3):
            wizard.type(c)
            try:
                wait_until(lambda: dark_pixels(wizard.screen.capture(box)) >= before + GLYPH_INK, 3, f"{c!r} shown")
                break
            except AssertionError:
                continue
        else:
            raise AssertionError(f"{c!r} never reached the folder box")


def ink_share(picture):
    """The share of a picture's pixels that are not its most common colour: text drawn on a plain ground."""
    counts = {}
    for y in range(picture.height):
        for x in range(picture.width):
            pixel = picture.pixel(x, y)
            counts[pixel] = counts.get(pixel, 0) + 1
    return 1 - max(counts.values()) / (picture.width * picture.height)


class AnyLocale(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tvl-locale-")
        cls.archive = zipfile.ZipFile(ARGS.payload)
        cls.settings = BuildSettings.from_cache(ARGS.build)
        # Sizes no other test's display has: the services listen on the build's fixed ports, where installers of
        # other tests running on this machine report too.
        cls.chinese = Row("936", "zh_CN.UTF-8", True, "1288x1016x24")
        cls.western = Row("1252", "en_US.UTF-8", False, "1032x776x24")
        cls.rows = [cls.chinese, cls.western]
        # Each row on a display of its own, whatever the caller has: the screen sizes tell the reports apart.
        cls.fake = FakeServices.from_build(ARGS.build)
        with without_display():
            try:
                cls.fake.start()
                run_side_by_side(cls.rows, lambda row: row.start(cls.work))
                start = time.monotonic()
                run_side_by_side(cls.rows, Row.install_silently)
                print(f"both silent installs ended after {time.monotonic() - start:.1f} s", file=sys.stderr)
            except BaseException:
                cls.tearDownClass()
                raise

    @classmethod
    def tearDownClass(cls):
        cls.fake.stop()
        for row in cls.rows:
            if row.env:
                row.env.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def assert_payload_installed(self, folder):
        assert_payload_in(self, self.archive, folder, INSTALLER_WRITES)

    # -- the silent installs of both rows --------------------------------------------------------------------------
    def test_login_config_holds_the_same_code_page_936_bytes_on_both(self):
        for row in self.rows:
            with self.subTest(code_page=row.name):
                self.assertEqual(row.exit_code, 0)
                self.assert_payload_installed(row.folder)
                self.assertEqual(row.login_config, LOGIN_CONFIG)
        self.assertEqual(self.chinese.login_config, self.western.login_config)

    def reports_of(self, row):
        """The statistics document's fields and the promotion query's, of the row's run."""
        size = f"{row.width}:{row.height}".encode()
        stat = self.fake.wait_for(lambda r: r.service == "statistics" and r.decode_error is None
                                  and dict(r.document_fields).get("Screensize") == size, timeout=30)
        promo = self.fake.wait_for(lambda r: r.service == "promotion" and r.decode_error is None
                                   and dict(r.query_fields).get("clientResolution") == f"{row.width}*{row.height}",
                                   timeout=30)
        self.assertIsNotNone(stat, f"no statistics report of row {row.name}")
        self.assertIsNotNone(promo, f"no promotion report of row {row.name}")
        return dict(stat.document_fields), dict(promo.query_fields)

    def test_reports_carry_the_same_fields_on_both(self):
        (chinese_stat, chinese_promo), (western_stat, western_promo) = (self.reports_of(r) for r in self.rows)
        self.assertEqual(chinese_stat["Prname"], "中文".encode("gbk"))
        # The query is read as Latin-1 by the fake: its bytes are the AID's code-page-936 bytes.
        self.assertEqual(chinese_promo["memID"].encode("latin-1"), "中文".encode("gbk"))
        for name in chinese_stat.keys() | western_stat.keys():
            if name not in RUN_FIELDS:
                self.assertEqual(chinese_stat.get(name), western_stat.get(name), f"statistics field {name}")
        self.assertEqual([n for n, _ in chinese_promo.items()], [n for n, _ in western_promo.items()])
        for name in chinese_promo:
            if name not in RUN_FIELDS:
                self.assertEqual(chinese_promo[name], western_promo[name], f"promotion field {name}")
        for row in self.rows:
            with self.subTest(code_page=row.name):
                with open(os.path.join(row.folder, "Promotion.ini"), "rb") as f:
                    marker = decipher_hex(f.read(), self.settings.hex_key)
                self.assertEqual(marker, b"<PID>" + "中文".encode("gbk") + b"</>")

    # -- the Western row's page -----------------------------------------------------------------------------------
    def test_ui_default_face_can_be_made_without_chinese_faces(self):
        env = self.western.env
        program = os.path.join(env.c_drive(), "inst", "installer_platform_test.exe")
        shutil.copyfile(ARGS.platform_test, program)
        result = env.run(["wine", "C:\\inst\\installer_platform_test.exe", "--gtest_filter=UiFontChoice.*"],
                         timeout=120)
        out = result.stdout.decode(errors="replace")
        self.assertEqual(result.returncode, 0, out[-3000:])
        self.assertIn("[  PASSED  ] 1 test", out, "the font choice test did not run")

    def test_page_texts_and_folders_outside_the_code_page_without_chinese_faces(self):
        row = self.western
        env = row.env
        before = set(os.listdir(row.drive))
        shutil.copyfile(ARGS.exe, os.path.join(env.c_drive(), "inst", "TvlInstall.exe"))
        Screen(env).bind_characters(REFUSED_FOLDER + INSTALLED_FOLDER)
        wizard = Wizard.start(env, "C:\\inst\\TvlInstall.exe", evidence=ARGS.screenshots)
        try:
            wizard.wait_welcome()
            page = wizard.page
            # The agreement's caption beside its box, and its link: texts only, on the page's plain ground.
            caption = Region(page.agreement_box.left + page.agreement_box.width + 4, page.agreement_link.top,
                             page.agreement_link.left - page.agreement_box.left - page.agreement_box.width - 6,
                             page.agreement_link.height)
            for name, place in (("agreement caption", caption), ("agreement link", page.agreement_link)):
                with self.subTest(text=name):
                    ink = ink_share(wizard.look(place))
                    self.assertGreater(ink, TEXT_INK, f"no text drawn where the {name} is")

            wizard.open_options()
            # An emoji has no code-page-936 form: refused with the folder message, the box keeping what was typed,
            # nothing created.
            type_into_folder_box(wizard, REFUSED_FOLDER)
            wizard.click(page.install_button_b)
            refusal = wizard.wait_for_window(QUESTION_CAPTION)
            wizard.answer(refusal, "Return")
            wizard.wait_window_gone(refusal, "the refusal going")
            wizard.wait_for_picture(page.install_button_b, artwork().install_normal, "the options again")
            self.assertIsNone(wizard.progress(), "a progress bar")
            self.assertEqual(set(os.listdir(row.drive)), before, "nothing created for a refused folder")

            # "é" is one of the code page's pinyin letters: the install goes into a folder of that very name.
            type_into_folder_box(wizard, INSTALLED_FOLDER)
            wizard.click(page.install_button_b)
            wizard.wait_installing()
            wizard.wait_finished()
            self.assertEqual(set(os.listdir(row.drive)), before | {"caf\u00e9"})
            self.assert_payload_installed(os.path.join(row.drive, "caf\u00e9", "tarvola"))
        finally:
            wizard.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    parser.add_argument("--platform-test", required=True, help="installer_platform_test.exe, for its font choice test")
    parser.add_argument("--screenshots", help="where a screenshot goes when a wait on the page runs out")
    unittest_main(parser)


if __name__ == "__main__":
    main()
