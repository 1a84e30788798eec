#!/usr/bin/env python3
"""The installer's wizard under Wine used with the keyboard alone: X key presses (xdotool key) on the page, the
folder box and the agreement window, judged from screenshots and from the installer's process as the wizard
test judges them (tests/harness/wizard_driver.py). Only the first act of each case gives the page the X focus;
from then on nothing but keys reaches the installer.

All cases share one prefix on a private X display; each case starts its own installer against a fresh D: drive."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from fake_services import FakeServices  # noqa: E402
from lifetime import unittest_main, without_display  # noqa: E402
from wine_env import WineEnv  # noqa: E402
from wizard_driver import (AGREEMENT_CAPTION, EDIT_HOST_CAPTION, MAIN_PROGRAM, QUESTION_CAPTION, Region,  # noqa: E402
                           Wizard, artwork, wait_until, wine_processes)

ARGS = None
INSTALLER = "C:\\inst\\TvlInstall.exe"
TYPED_FOLDER = "D:\\keys\\tarvola"


def inner(region):
    """The region less its one-pixel edge, where the focus mark's dots lie."""
    return Region(1, 1, region.width - 2, region.height - 2)


class KeyboardWizard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="tvl-keys-")
        cls.shots = ARGS.screenshots or os.path.join(cls.work, "screenshots")
        shutil.rmtree(cls.shots, ignore_errors=True)
        os.makedirs(cls.shots)
        cls.env = WineEnv(keep_z=False)
        cls.fake = FakeServices.from_build(ARGS.build)
        with without_display():
            try:
                cls.env.start()
                os.makedirs(os.path.join(cls.env.c_drive(), "inst"))
                shutil.copyfile(ARGS.exe, cls.env.host_path(INSTALLER))
                cls.fake.start()
            except BaseException:
                cls.tearDownClass()
                raise

    @classmethod
    def tearDownClass(cls):
        cls.fake.stop()
        cls.env.stop()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.drive = self.env.use_fresh_d(self.work)
        self.fake.clear()
        self.wizard = None

    def tearDown(self):
        if self.wizard:
            self.wizard.kill()
        self.env.kill_wine()

    def start(self):
        """The installer on its welcome view, with the X keyboard focus on its page and the pointer off it."""
        self.wizard = Wizard.start(self.env, INSTALLER, evidence=self.shots)
        self.wizard.wait_welcome()
        self.wizard.screen.focus(self.wizard.window)
        return self.wizard

    def no_question(self):
        if self.wizard.windows_named(QUESTION_CAPTION):
            raise AssertionError("the installer asked to leave while the job was running")

    def wait_marked(self, region, normal, hover, what):
        """Waits for the focus mark on an element: not its normal look, its hover look inside the dotted edge."""
        def marked(picture):
            return not picture.matches(normal) and picture.crop(inner(region)).matches(hover.crop(inner(region)))
        return self.wizard.wait_for_look(region, marked, what)

    # -- cases ----------------------------------------------------------------------------------------------------
    def test_keys_alone_install_into_a_typed_folder_and_start_the_product(self):
        wizard = self.start()
        art = artwork()
        page = wizard.page
        wizard.key("Tab", "Tab", "Tab", "Tab", "Return")
        wizard.wait_for_window(EDIT_HOST_CAPTION)
        wizard.wait_for_picture(page.install_button_b, art.install_normal, "the options' install button")
        # The folder box has the keyboard as the options open.
        wizard.key("End", "shift+Home")
        wizard.type(TYPED_FOLDER)
        wizard.key("shift+Tab")
        self.wait_marked(page.install_button_b, art.install_normal, art.install_hover,
                         "the focus mark on the options' install button")
        wizard.key("Return")
        wizard.wait_installing()
        wizard.wait_finished()
        wizard.key("Return")
        self.assertEqual(wizard.wait_ended(what="the installer ending once the product started"), 0)
        wait_until(lambda: wine_processes(self.env, MAIN_PROGRAM), 30, "the main program running")
        self.assertEqual(os.listdir(self.drive), ["keys"], "nothing in the default folder")
        self.assertIn("TvlSoftMain.exe", os.listdir(os.path.join(self.drive, "keys", "tarvola")))

    def test_focus_mark_shows_from_the_first_key_and_leaves_with_the_focus(self):
        wizard = self.start()
        art = artwork()
        page = wizard.page
        # wait_welcome saw both in their plain looks, before any key.
        wizard.key("Tab")
        self.wait_marked(page.install_button, art.install_normal, art.install_hover,
                         "the focus mark on the install button")
        wizard.shot().save(os.path.join(self.shots, "focus-mark.png"))
        wizard.key("Tab")
        wizard.wait_for_look(page.agreement_box, lambda picture: not picture.matches(art.box_ticked),
                             "the focus mark on the agreement box")
        wizard.wait_for_picture(page.install_button, art.install_normal, "the install button's own look again")
        wizard.key("Tab", "Tab")
        wizard.wait_for_picture(page.agreement_box, art.box_ticked, "the agreement box's own look again")

    def test_space_unticks_the_agreement_and_enter_then_installs_nothing(self):
        wizard = self.start()
        art = artwork()
        wizard.key("Tab", "Tab", "space")
        wizard.wait_for_picture(wizard.page.install_button, art.install_disabled, "the install button disabled")
        # Enter on the box goes to the default button, which is off; keys are handled in turn, so once Space has
        # ticked the box again Enter has had its effect.
        wizard.key("Return", "space")
        wizard.wait_for_picture(wizard.page.install_button, art.install_normal, "the install button enabled again")
        self.assertIsNone(wizard.progress(), "a progress bar")
        self.assertEqual(os.listdir(self.drive), [], "nothing installed")

    def test_agreement_window_closes_on_escape_and_enter(self):
        wizard = self.start()
        wizard.key("Tab", "Tab", "Tab")
        for key in ("Escape", "Return"):
            with self.subTest(key=key):
                wizard.key("Return")
                agreement = wizard.wait_for_window(AGREEMENT_CAPTION)
                wizard.screen.focus(agreement)
                wizard.key(key)
                wizard.wait_window_gone(agreement, f"the agreement window closing on {key}")
                self.assertTrue(wizard.alive())
                wizard.screen.focus(wizard.window)

    def test_escape_and_alt_f4_act_as_the_close_button_in_each_state(self):
        # (state, key, what follows): the question (answered Cancel, the wizard stays), nothing, or the end
        # without the product.
        rows = (("welcome", "Escape", "question"),
                ("welcome", "alt+F4", "question"),
                ("options, in the folder box", "alt+F4", "question"),
                ("options, in the folder box", "Escape", "question"),
                ("installing", "Escape", "nothing"),
                ("finished", "alt+F4", "ends"))
        for state, key, follows in rows:
            with self.subTest(state=state, key=key):
                self.setUp()
                try:
                    self.close_in_state(state, key, follows)
                finally:
                    # The next row's installer must be the only one on the screen.
                    self.tearDown()

    def close_in_state(self, state, key, follows):
        wizard = self.start()
        if state.startswith("options"):
            wizard.key("Tab", "Tab", "Tab", "Tab", "Return")
            wizard.wait_for_window(EDIT_HOST_CAPTION)
            wizard.wait_for_picture(wizard.page.install_button_b, artwork().install_normal,
                                    "the options' install button")
        if state in ("installing", "finished"):
            wizard.key("Return")
            share = wizard.wait_installing()
        if state == "installing":
            wizard.key(key)
            wizard.wait_progress_beyond(share, watch=self.no_question)
            wizard.wait_finished(watch=self.no_question)
            return
        if state == "finished":
            wizard.wait_finished()
        wizard.key(key)
        if follows == "question":
            question = wizard.wait_for_window(QUESTION_CAPTION)
            wizard.answer(question, "Escape")
            wizard.wait_window_gone(question, "the exit question going on Cancel")
            self.assertTrue(wizard.alive())
        else:
            self.assertEqual(wizard.wait_ended(), 0)
            self.assertEqual(wine_processes(self.env, MAIN_PROGRAM), [], "the product started")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--payload", required=True)
    parser.add_argument("--build", required=True, help="the build folder, for its report settings")
    parser.add_argument("--screenshots", help="where to keep the screenshots (default: a temporary folder)")
    unittest_main(parser)


if __name__ == "__main__":
    main()
