#!/usr/bin/env python3
"""The installer's wizard under Wine, used as a person uses it: real pointer clicks and key presses on the page,
and what the page shows judged from screenshots against the artwork it draws (see tests/harness/wizard_driver.py).
What lands on disk is compared with the payload read by Python's own ZIP reader, the started product is looked
for among the prefix's processes, and the fake services take the installer's reports.

All cases share one prefix on a private X display; each case starts its own installer process against a fresh
D: drive and ends whatever the case left running. The screenshots of the states the cases pass through are kept
in the --screenshots folder, and so is a screenshot of the screen whenever a wait runs out."""

import argparse
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from folders import folder_tree  # noqa: E402
from lifetime import unittest_main  # noqa: E402
from world import WineWorld, assert_payload_in  # noqa: E402
from wizard_driver import (EDIT_HOST_CAPTION, MAIN_PROGRAM, QUESTION_CAPTION, BLACK, Wizard, artwork,  # noqa: E402
                           icon_file_images, icon_matches, walk_to_finish, wait_until, wine_processes)

ARGS = None
INSTALLER = "C:\\inst\\TvlInstall.exe"
# The installer's own files beside the payload: its record of the install, its report markers and the
# install-folder shortcut.
INSTALLER_WRITES = {"TvlInstall.lst", "TvlIs.ini", "Promotion.ini", "塔沃拉软件助手.lnk"}
# Wheel notches that take the agreement well away from its first lines.
AGREEMENT_SCROLL = 10


def reddish_share(picture):
    """The share of pixels clearly red: the free-space text on a drive too small, its edges smoothed into the white."""
    data = picture.data
    red = sum(1 for at in range(0, len(data), 3) if data[at] > 150 and data[at + 1] < 100 and data[at + 2] < 100)
    return red / (picture.width * picture.height)


class InstallerWizard(WineWorld):
    WORK_PREFIX = "tvl-wizard-"
    PRIVATE_DISPLAY = True

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe}

    @classmethod
    def reporting_build(cls):
        return ARGS.build

    @classmethod
    def prepare_world(cls):
        cls.shots = ARGS.screenshots or os.path.join(cls.work, "screenshots")
        shutil.rmtree(cls.shots, ignore_errors=True)
        os.makedirs(cls.shots)
        cls.archive = zipfile.ZipFile(ARGS.payload)

    def setUp(self):
        # Only c: and a fresh d:, so the default install folder is D:\tarvola and nothing reaches the host.
        self.fresh_d()
        self.fake.clear()
        self.wizard = None

    def tearDown(self):
        if self.wizard:
            self.wizard.kill()
        # Ends a product a case started, and anything a failed case left behind.
        self.env.kill_wine()

    def start(self, *args):
        self.wizard = Wizard.start(self.env, INSTALLER, *args, evidence=self.shots)
        self.wizard.wait_welcome()
        return self.wizard

    def keep(self, name):
        self.wizard.shot().save(os.path.join(self.shots, name + ".png"))

    def assert_payload_installed(self, folder):
        assert_payload_in(self, self.archive, folder, INSTALLER_WRITES)

    def no_question(self):
        if self.wizard.windows_named(QUESTION_CAPTION):
            raise AssertionError("the close button asked to leave while the job was running")

    # -- cases ----------------------------------------------------------------------------------------------------
    def test_welcome_page_and_the_exit_question(self):
        wizard = self.start()
        self.keep("welcome")
        for key, leaves in (("Escape", False), ("Return", True)):
            with self.subTest(answer=key):
                wizard.click(wizard.page.close_button)
                question = wizard.wait_for_window(QUESTION_CAPTION)
                wizard.answer(question, key)
                if leaves:
                    self.assertEqual(wizard.wait_ended(), 0)
                else:
                    wizard.wait_window_gone(question, "the exit question going on Cancel")
                    wizard.wait_welcome()
                    self.assertTrue(wizard.alive())

    def test_unticked_agreement_disables_install_and_options(self):
        wizard = self.start()
        art = artwork()
        page = wizard.page
        wizard.click(page.agreement_box)
        wizard.wait_for_picture(page.agreement_box, art.box_empty, "the agreement box emptied")
        wizard.wait_for_picture(page.install_button, art.install_disabled, "the install button disabled")
        self.keep("agreement-unticked")
        wizard.click(page.install_button)
        wizard.click(page.options_button)
        # Clicks are handled in turn: once the box shows ticked again, the two clicks before it have had their
        # effect, and the welcome view must still be there, with nothing started.
        wizard.click(page.agreement_box)
        wizard.wait_welcome()
        self.assertIsNone(wizard.progress(), "a progress bar")
        self.assertTrue(wizard.alive())
        self.assertEqual(os.listdir(self.drive), [], "nothing installed")

    def test_a_double_click_on_the_options_button_leaves_both_boxes_ticked(self):
        # The button lies over the quick-launch caption that the options bring: the second press must not tick
        # the box off.
        wizard = self.start()
        art = artwork()
        page = wizard.page
        wizard.double_click(page.options_button)
        wizard.wait_for_window(EDIT_HOST_CAPTION)
        # Clicks are handled in turn: once the desktop box shows empty, the double click has had all its effect.
        wizard.click(page.desktop_box)
        wizard.wait_for_picture(page.desktop_box, art.box_empty, "the desktop box emptied by its own click")
        wizard.wait_for_picture(page.quick_launch_box, art.box_ticked, "the quick-launch box still ticked")
        self.keep("options-after-double-click")

    def test_a_drive_too_small_for_the_payload_is_refused_before_anything_is_written(self):
        # A drive E: of 512 KB: the sample payload takes about a megabyte.
        mount = os.path.join(self.work, "small")
        os.makedirs(mount, exist_ok=True)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", mount],
                                capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest(f"a small tmpfs cannot be mounted here: {result.stderr.strip()}")
        try:
            self.env.set_drive("e", mount)
            wizard = self.start("/D=E:\\tarvola")
            art = artwork()
            page = wizard.page
            # The welcome view's button asks the drive when pressed.
            wizard.click(page.install_button)
            refusal = wizard.wait_for_window(QUESTION_CAPTION)
            wizard.answer(refusal, "Return")
            wizard.wait_window_gone(refusal, "the refusal going")
            # The options show why; with less than 0.05 GB free the install button is off as well.
            wizard.click(page.options_button)
            wizard.wait_for_window(EDIT_HOST_CAPTION)
            is_red = lambda picture: reddish_share(picture) > 0.01  # noqa: E731
            wizard.wait_for_look(page.free_space_text, is_red, "the free space in red")
            wizard.wait_for_picture(page.install_button_b, art.install_disabled, "the install button disabled")
            self.keep("options-drive-too-small")
            self.assertIsNone(wizard.progress(), "a progress bar")
            self.assertEqual(os.listdir(mount), [], "nothing written to the small drive")
        finally:
            if self.wizard:
                self.wizard.kill()
            self.env.kill_wine()
            self.env.remove_drive("e")
            subprocess.run(["umount", "-l", mount], capture_output=True)

    def test_install_into_a_typed_folder_then_start_the_product(self):
        wizard = self.start()
        walk_to_finish(wizard, folder="D:\\wizard\\tarvola", screenshots=self.shots)
        wizard.click(wizard.page.finish_button)
        self.assertEqual(wizard.wait_ended(what="the installer ending once the product started"), 0)
        wait_until(lambda: wine_processes(self.env, MAIN_PROGRAM), 30, "the main program running")
        self.assertEqual(os.listdir(self.drive), ["wizard"], "nothing in the default folder")
        self.assert_payload_installed(os.path.join(self.drive, "wizard", "tarvola"))
        report = self.fake.wait_for(lambda r: r.service == "statistics", timeout=5)
        self.assertIsNotNone(report, "no statistics report")
        self.assertIsNone(report.decode_error)
        self.assertEqual(dict(report.document_fields)["Type"], b"Install")

    def test_a_drive_root_is_refused(self):
        wizard = self.start()
        wizard.open_options()
        wizard.type_folder("D:\\")
        wizard.click(wizard.page.install_button_b)
        refusal = wizard.wait_for_window(QUESTION_CAPTION)
        wizard.answer(refusal, "Return")
        wizard.wait_window_gone(refusal, "the refusal going")
        wizard.wait_for_picture(wizard.page.install_button_b, artwork().install_normal, "the options again")
        self.assertIsNone(wizard.progress(), "a progress bar")
        self.assertEqual(os.listdir(self.drive), [], "nothing installed")

    def test_close_is_ignored_while_installing(self):
        wizard = self.start()
        wizard.click(wizard.page.install_button)
        share = wizard.wait_installing()
        wizard.click(wizard.page.close_button)
        # The bar moving on shows the click has been dealt with while the job ran.
        wizard.wait_progress_beyond(share, watch=self.no_question)
        wizard.wait_finished(watch=self.no_question)
        self.assert_payload_installed(os.path.join(self.drive, "tarvola"))
        # Installed, the close button ends the installer without asking (once the report is done).
        wizard.click(wizard.page.close_button)
        self.assertEqual(wizard.wait_ended(), 0)
        self.assertEqual(wine_processes(self.env, MAIN_PROGRAM), [], "the product started")

    def test_a_folder_given_with_d_is_where_the_install_button_installs(self):
        wizard = self.start("/D=D:\\Apps\\Wizard")
        wizard.click(wizard.page.install_button)
        wizard.wait_finished(watch=self.no_question)
        self.assert_payload_installed(os.path.join(self.drive, "Apps", "Wizard"))
        self.assertEqual(os.listdir(self.drive), ["Apps"], "nothing in the default folder")

    def test_failed_install_shows_the_failure_and_closes(self):
        in_the_way = os.path.join(self.drive, "tarvola")
        with open(in_the_way, "wb") as f:
            f.write(b"a file where the install folder goes")
        wizard = self.start()
        wizard.click(wizard.page.install_button)
        wizard.wait_failed()
        self.keep("failed")
        wizard.click(wizard.page.quit_button)
        self.assertEqual(wizard.wait_ended(), 0)
        self.assertEqual(folder_tree(self.drive), {"tarvola"})
        with open(in_the_way, "rb") as f:
            self.assertEqual(f.read(), b"a file where the install folder goes")

    def test_agreement_opens_at_its_top_each_time_and_closes_by_its_caption_button(self):
        wizard = self.start()
        art = artwork()
        has_text = lambda picture: picture.share_of(BLACK) > 0.01  # noqa: E731

        first = wizard.open_agreement()
        # Both windows carry the program's icon, big and small, as the artwork generator made it.
        made = icon_file_images(ARGS.icon)
        for name, window in (("page", wizard.window), ("agreement", first.window)):
            shown = wizard.screen.window_icons(window)
            for size in (16, 32):
                with self.subTest(window=name, size=size):
                    self.assertIn((size, size), shown)
                    self.assertTrue(icon_matches(shown[(size, size)], made[size]), "not the generated icon")
        # Centred across the page (half a pixel either way), ten pixels below its top.
        page = wizard.place
        self.assertLessEqual(abs(2 * first.place.left + first.place.width - (2 * page.left + page.width)), 1,
                             (first.place, page))
        self.assertEqual(first.place.top, page.top + 10, (first.place, page))
        top = wizard.wait_steady(first.layout.first_lines, has_text, "the agreement's first lines", origin=first.place)
        self.keep("agreement")
        wizard.screen.wheel(*wizard.to_screen(first.layout.text_box, first.place).centre(), AGREEMENT_SCROLL)
        wizard.wait_for_look(first.layout.first_lines, lambda picture: not picture.matches(top),
                             "the agreement scrolled by the wheel", origin=first.place)
        wizard.close_agreement(first)
        # The page takes clicks again.
        wizard.click(wizard.page.agreement_box)
        wizard.wait_for_picture(wizard.page.agreement_box, art.box_empty, "the agreement box emptied")

        second = wizard.open_agreement()
        wizard.wait_for_look(second.layout.first_lines, lambda picture: picture.matches(top),
                             "the agreement's first lines again", origin=second.place)
        wizard.close_agreement(second)
        wizard.click(wizard.page.agreement_box)
        wizard.wait_for_picture(wizard.page.agreement_box, art.box_ticked, "the agreement box ticked again")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--icon", required=True, help="the program icon the artwork generator made")
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    parser.add_argument("--screenshots", help="where to keep the screenshots (default: a temporary folder)")
    unittest_main(parser)


if __name__ == "__main__":
    main()
