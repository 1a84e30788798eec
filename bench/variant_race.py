#!/usr/bin/env python3
"""Silent installs of builds of our installer against the NSIS one, in alternating turns in one Wine prefix.

    python3 bench/variant_race.py [--twin] RUNS WARM_UPS LABEL=PATH.exe [LABEL=PATH.exe ...]

Each PATH is a TvlInstall.exe built from the windows-i686 tree, the release's (e.g. a copy of an earlier build and
the current one), raced against NSIS Target x86-unicode; with --twin, from the windows-x64 tree, against NSIS
Target amd64-unicode. The NSIS installer is made from that tree's payload as compare_with_nsis.py makes it, and
the race is run by that tree's install_race.exe, which has the installers' machine type. Prints per label the
medians of the time until installed, until exit and the peak working set, their ratios to NSIS (runs without
phase marks), and per build of ours the median time and working set at each phase mark (from RUNS more runs of
each build of ours, with the marks on). A change in the order of the work is judged by its
ratios in one race, all variants sharing the machine's load alike.
"""

import collections
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_with_nsis as bench  # noqa: E402
from fake_services import FakeServices  # noqa: E402
from wine_env import WineEnv  # noqa: E402


def main():
    args = sys.argv[1:]
    twin = args[:1] == ["--twin"]
    if twin:
        args = args[1:]
    if len(args) < 3 or any("=" not in arg for arg in args[2:]):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    runs, warm_ups = int(args[0]), int(args[1])
    ours = [arg.split("=", 1) for arg in args[2:]]
    build = bench.TWIN if twin else bench.RELEASE
    payload_zip = build.payload_zip
    settings = build.settings
    bench.route_report_hosts(settings)
    work = tempfile.mkdtemp(prefix="tvl-variants-")
    try:
        nsis_exe, _ = bench.make_nsis_installer(work, payload_zip, settings.values["TVL_HOME_URL"], build.nsis_target)
        with WineEnv(keep_z=False) as env, FakeServices.from_settings(settings) as services:
            folder = os.path.join(env.c_drive(), "bench")
            os.makedirs(folder)
            lines = []
            for label, path in ours + [["nsis", nsis_exe]]:
                target = os.path.join(folder, label, "TvlInstall.exe")
                os.makedirs(os.path.dirname(target))
                shutil.copy(path, target)
                lines.append(bench.installer_line(label, env.windows_path(target), label != "nsis"))
            shutil.copy(os.path.join(build.tree, "bench", "install_race.exe"), folder)
            # What all must leave behind: compare_with_nsis's checklist without installers.
            lines += bench.checklist(payload_zip, None, None).splitlines()
            with open(os.path.join(folder, "checklist.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            # The timed runs without phase marks, then as many of each build of ours with them, for the marks.
            race = env.run(["wine", "C:\\bench\\install_race.exe", "C:\\bench\\checklist.txt", str(runs),
                            str(warm_ups), str(runs)], timeout=60 * 60)
            if race.returncode != 0:
                raise RuntimeError("install_race failed:\n" + race.stderr.decode("utf-8", "replace")[-3000:])
            reports = sum(1 for r in services.requests if r.service == "statistics")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    results = collections.defaultdict(list)
    marks = collections.defaultdict(lambda: collections.defaultdict(list))
    for line in race.stdout.decode("utf-8").splitlines():
        fields = line.split("\t")
        if fields[0] == "run":
            results[fields[1]].append([float(value) for value in fields[3:]])
        elif fields[0] == "mark":
            marks[fields[1]][fields[3]].append((float(fields[4]), int(fields[5]) if len(fields) > 5 else 0))

    def median(label, index):
        return statistics.median(run[index] for run in results[label])

    print(f"{runs} runs each after {warm_ups} warm-ups, alternating; {reports} statistics reports reached the fake")
    print(f"{'':10}{'installed':>11}{'exit':>9}{'peak KiB':>10}  ratios to NSIS: installed, exit, peak")
    for label in [label for label, _ in ours] + ["nsis"]:
        values = [median(label, index) for index in (0, 1, 2)]
        ratios = [value / median("nsis", index) for index, value in enumerate(values)]
        print(f"{label:10}{values[0]:>11.1f}{values[1]:>9.1f}{values[2]:>10.0f}  "
              + "  ".join(f"{ratio:.2f}" for ratio in ratios))
    for label, _ in ours:
        print(f"\n{label}: median ms and working set KiB at each mark, and in how many runs it came (a mark that "
              "comes twice in a run is counted twice)")
        for name, values in sorted(marks[label].items(), key=lambda item: statistics.median(v[0] for v in item[1])):
            print(f"  {name:44}{statistics.median(v[0] for v in values):>9.1f}"
                  f"{statistics.median(v[1] for v in values):>9.0f}{len(values):>5}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
