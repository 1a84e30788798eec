"""What the harness's long-lived helpers and the end-to-end tests share about starting and stopping things."""

import contextlib
import os
import sys
import unittest


class StartStop:
    """`with Helper() as h:` runs start() and, however the block ends, stop(). A start that fails part-way
    stops what it had started before the error goes on, so stop() must cope with a half-done start."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


@contextlib.contextmanager
def without_display():
    """DISPLAY unset inside, so every Wine world started there makes a private Xvfb; restored afterwards."""
    display = os.environ.pop("DISPLAY", None)
    try:
        yield
    finally:
        if display is not None:
            os.environ["DISPLAY"] = display


def unittest_main(parser):
    """Parses the test's own options into the running script's ARGS and runs its cases with the rest."""
    args, rest = parser.parse_known_args()
    sys.modules["__main__"].ARGS = args
    if getattr(args, "build", None):
        # Before any thread starts: a mount namespace taken later would hold for the calling thread only.
        from report_hosts import route_build_report_hosts
        route_build_report_hosts(args.build)
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)
