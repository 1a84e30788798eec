#!/usr/bin/env python3
"""The installer's wizard under Wine used with the keyboard alone: X key presses (xdotool key) on the page, the
folder box and the agreement window, judged from screenshots and from the installer's process as the wizard
test judges them (tests/harness/wizard_driver.py). Only the first act of each case gives the page the X focus;
from then on nothing but keys reaches the installer. And used as a screen reader uses it: a small Windows
program in the prefix reads the page's accessible children through oleacc from its own process and presses
them by their default action.

All cases share one prefix on a private X display; each case starts its own installer against a fresh D: drive."""

import argparse
import getpass
import os
import re
import shutil
import sys
from typing import NamedTuple

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from lifetime import unittest_main  # noqa: E402
from world import WineWorld  # noqa: E402
from wizard_driver import (AGREEMENT_CAPTION, EDIT_HOST_CAPTION, MAIN_PROGRAM, QUESTION_CAPTION, Region,  # noqa: E402
                           Wizard, artwork, wait_until, wine_processes)

ARGS = None
INSTALLER = "C:\\inst\\TvlInstall.exe"
READER = "C:\\inst\\accessible_probe.exe"
PAGE_CLASS = "TvlInstallMain"
PRODUCT = "塔沃拉软件助手"
AGREEMENT_CLASS = "TvlAgreementWindow"
TYPED_FOLDER = "D:\\keys\\tarvola"


# Accessible roles and states as oleacc numbers them.
STATIC_TEXT, PUSH_BUTTON, CHECK_BUTTON, LINK, EDITABLE_TEXT, PROGRESS_BAR, WINDOW = 0x29, 0x2B, 0x2C, 0x1E, 0x2A, 0x30, 0x9
UNAVAILABLE, FOCUSED, CHECKED, READ_ONLY, DEFAULT, LINKED, FOCUSABLE = (0x1, 0x4, 0x10, 0x40, 0x100, 0x400000,
                                                                       0x100000)


class Child(NamedTuple):
    """A child of a window's client object as a reader finds it; the place is relative to the window."""
    role: int
    name: str
    state: int
    place: Region
    value: str
    action: str


def inner(region):
    """The region less its one-pixel edge, where the focus mark's dots lie."""
    return Region(1, 1, region.width - 2, region.height - 2)


class KeyboardWizard(WineWorld):
    WORK_PREFIX = "tvl-keys-"
    PRIVATE_DISPLAY = True

    @classmethod
    def programs(cls):
        return {"TvlInstall.exe": ARGS.exe, "accessible_probe.exe": ARGS.accessible_probe}

    @classmethod
    def reporting_build(cls):
        return ARGS.build

    @classmethod
    def prepare_world(cls):
        cls.shots = ARGS.screenshots or os.path.join(cls.work, "screenshots")
        shutil.rmtree(cls.shots, ignore_errors=True)
        os.makedirs(cls.shots)

    def setUp(self):
        self.fresh_d()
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

    def read(self, window_class=PAGE_CLASS):
        """The children of the window's client object, as another process reads them."""
        result = self.env.run(["wine", READER, "list", window_class], timeout=60)
        out = result.stdout.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, f"reading {window_class}: {out}")
        children = []
        for line in out.splitlines():
            role, name, state, place, value, action = line.split("\t")
            # "!HRESULT": what the child's own object does not answer.
            children.append(Child(role if role.startswith("!") else int(role), name,
                                  state if state.startswith("!") else int(state, 16),
                                  Region(*map(int, place.split(","))), value, action))
        return children

    def press(self, name, window_class=PAGE_CLASS):
        result = self.env.run(["wine", READER, "press", window_class, name], timeout=60)
        self.assertEqual(result.returncode, 0, f"pressing {name}: {result.stdout.decode('utf-8', 'replace')}")

    def assert_read(self, children, expected):
        """expected: (role, name or name pattern, state, place or None, value pattern) rows, in order."""
        self.assertEqual([(c.role, c.name) for c in children if not any(
            c.role == role and re.fullmatch(name, c.name) for role, name, *_ in expected)], [], "unexpected children")
        self.assertEqual(len(children), len(expected), children)
        for child, (role, name, state, place, value) in zip(children, expected):
            with self.subTest(child=child.name):
                self.assertEqual(child.role, role)
                self.assertRegex(child.name, f"^{name}$")
                self.assertEqual(hex(child.state), hex(state))
                if place is not None:
                    self.assertEqual(child.place, place)
                self.assertRegex(child.value, f"^{value}$")
                inside = Region(0, 0, self.wizard.place.width, self.wizard.place.height)
                self.assertTrue(child.place.left >= 0 and child.place.top >= 0 and
                                child.place.left + child.place.width <= inside.width and
                                child.place.top + child.place.height <= inside.height, f"outside: {child.place}")

    # -- cases ----------------------------------------------------------------------------------------------------
    def test_a_screen_reader_reads_each_state_and_its_presses_install(self):
        wizard = self.start()
        art = artwork()
        page = wizard.page
        title = (STATIC_TEXT, "塔沃拉软件助手 2.8 安装程序", READ_ONLY, None, "")
        caption_buttons = [(PUSH_BUTTON, "关闭", 0, page.close_button, ""), (PUSH_BUTTON, "最小化", 0, None, "")]
        self.assert_read(self.read(), [
            title,
            (PUSH_BUTTON, "立即安装", FOCUSABLE | DEFAULT, page.install_button, ""),
            (CHECK_BUTTON, "已阅读并接受", FOCUSABLE | CHECKED, page.agreement_box, ""),
            (LINK, "用户协议", FOCUSABLE | LINKED, page.agreement_link, ""),
            (PUSH_BUTTON, "安装选项", FOCUSABLE, page.options_button, ""),
            *caption_buttons])
        self.assertEqual([c.action for c in self.read()][1:5], ["按下", "清除", "跳转", "按下"])

        # The agreement, unticked by the reader, takes the buttons with it.
        self.press("已阅读并接受")
        wizard.wait_for_picture(page.install_button, art.install_disabled, "the install button disabled")
        states = {c.name: c.state for c in self.read()}
        self.assertEqual(states["已阅读并接受"], FOCUSABLE)
        self.assertEqual(states["立即安装"], UNAVAILABLE)
        self.assertEqual(states["安装选项"], UNAVAILABLE)
        self.press("已阅读并接受")
        wizard.wait_for_picture(page.install_button, art.install_normal, "the install button enabled again")

        # The agreement window: its title, its close button and the text box's own window.
        self.press("用户协议")
        agreement = wizard.wait_for_window(AGREEMENT_CAPTION)
        read = self.read(AGREEMENT_CLASS)
        self.assertEqual([(c.role, c.name) for c in read][:2],
                         [(PUSH_BUTTON, "关闭"), (STATIC_TEXT, "塔沃拉软件助手 - 用户协议")])
        # The panel holding the text box, as its own window object; Wine's window object answers none of it
        # (E_NOTIMPL), Windows' answers with the window role.
        self.assertEqual(len(read), 3, read)
        self.assertIn(read[2].role, (WINDOW, "!80004001"), "the panel holding the text box")
        self.press("关闭", AGREEMENT_CLASS)
        wizard.wait_window_gone(agreement, "the agreement window closed by the reader")

        self.press("安装选项")
        wizard.wait_for_window(EDIT_HOST_CAPTION)
        wizard.wait_for_picture(page.install_button_b, art.install_normal, "the options' install button")
        self.assert_read(self.read(), [
            title, *caption_buttons,
            (PUSH_BUTTON, "立即安装", FOCUSABLE | DEFAULT, page.install_button_b, ""),
            (PUSH_BUTTON, "浏览", FOCUSABLE, None, ""),
            (EDITABLE_TEXT, "安装目录", FOCUSABLE | FOCUSED, None, r".*\\tarvola"),
            (STATIC_TEXT, "所需空间：.*MB", READ_ONLY, None, ""),
            (STATIC_TEXT, "可用空间：.*", READ_ONLY, None, ""),
            (CHECK_BUTTON, "桌面快捷图标", FOCUSABLE | CHECKED, page.desktop_box, ""),
            (CHECK_BUTTON, "快速启动图标", FOCUSABLE | CHECKED, page.quick_launch_box, "")])

        self.press("桌面快捷图标")
        wait_until(lambda: {c.name: c.state for c in self.read()}["桌面快捷图标"] == FOCUSABLE, 30,
                   "the desktop box read as unticked")
        self.press("立即安装")
        wizard.wait_installing()
        wizard.wait_finished()
        self.assert_read(self.read(), [
            title, *caption_buttons,
            (PUSH_BUTTON, "立即体验", FOCUSABLE | DEFAULT, page.finish_button, "")])
        self.press("立即体验")
        self.assertEqual(wizard.wait_ended(what="the installer ending once the product started"), 0)
        wait_until(lambda: wine_processes(self.env, MAIN_PROGRAM), 30, "the main program running")
        # The desktop shortcut the reader unticked is missing; the start menu's, made either way, is there.
        user = os.path.join(self.env.c_drive(), "users", getpass.getuser())
        programs = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", PRODUCT)
        self.assertTrue(os.path.exists(os.path.join(programs, PRODUCT + ".lnk")), "the start menu's shortcut")
        self.assertFalse(os.path.exists(os.path.join(user, "Desktop", PRODUCT + ".lnk")), "the desktop shortcut")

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
    parser.add_argument("--accessible-probe", required=True, help="the program that reads the page as a reader")
    parser.add_argument("--screenshots", help="where to keep the screenshots (default: a temporary folder)")
    unittest_main(parser)


if __name__ == "__main__":
    main()
