#!/usr/bin/env python3
"""Checks a new run of our GIF points against the other tools' points of the last full round.

    bench/export/curve-check.py [--results bench/export/results-gif.md] SUMMARY.md [...]

A full round of bench_gif takes hours, most of it gifski and ffmpeg, whose points do not
change when our encoder does. After a change to the encoder, a run with
KC_BENCH_GIF_OURS_ONLY=1 gives our new points (summary.md); this script takes the ffmpeg and
gifski rows of each set from the results file and, for every one of them, names the smallest
of our new points with at least its SSIM at no more than its size, or MISSED, as the bench
itself does. Sets or modes (ours / ours-diff) the new run left out keep the results file's
rows. It also prints the default (quality 75, full frames) against ffmpeg's Floyd-Steinberg.
"""
import argparse
import re
import sys


def rows_of_results(path):
    """{set: {point: (cpu, mb, ssim)}} from the results file's per-set tables."""
    sets, current = {}, None
    for line in open(path, encoding="utf-8"):
        m = re.match(r"^### (\S.*)$", line)
        if m:
            current = m.group(1).strip()
            sets[current] = {}
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if current and len(cells) == 4 and re.match(r"^[\d.]+$", cells[2] or "x"):
            point = re.sub(r"\s*\(.*\)$", "", cells[0])
            sets[current][point] = (float(cells[1]), float(cells[2]), float(cells[3]))
    return {k: v for k, v in sets.items() if v}


def rows_of_summary(path):
    """{set: {point: (cpu, mb, ssim)}} from a bench summary.md."""
    sets = {}
    for line in open(path, encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 6 and re.match(r"^[\d.]+$", cells[4] or "x"):
            sets.setdefault(cells[0], {})[cells[1]] = (float(cells[3]), float(cells[4]), float(cells[5]))
    return sets


def mode(point):
    return point.split(" ")[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--results", default="bench/export/results-gif.md")
    ap.add_argument("summaries", nargs="+")
    a = ap.parse_args()
    old = rows_of_results(a.results)
    new = {}
    for s in a.summaries:
        for name, pts in rows_of_summary(s).items():
            new.setdefault(name, {}).update(pts)
    met = missed = 0
    for name, pts in old.items():
        fresh = new.get(name, {})
        fresh_modes = {mode(p) for p in fresh if p.startswith("ours")}
        ours = {p: v for p, v in pts.items() if p.startswith("ours") and mode(p) not in fresh_modes}
        ours.update({p: v for p, v in fresh.items() if p.startswith("ours")})
        others = {p: v for p, v in pts.items() if not p.startswith("ours")}
        print(f"### {name} (new: {', '.join(sorted(fresh_modes)) or 'nothing'})")
        for p, (_, mb, ssim) in others.items():
            best = min(((v[1], q) for q, v in ours.items() if v[2] >= ssim and v[1] <= mb), default=None)
            if best:
                met += 1
                print(f"- {p}: met by {best[1]} (x{best[0] / mb:.2f} size, SSIM +{ours[best[1]][2] - ssim:.4f})")
            else:
                missed += 1
                print(f"- {p}: MISSED")
        d, fs = ours.get("ours q75"), others.get("ffmpeg floyd_steinberg")
        if d and fs:
            print(f"- default q75: SSIM {d[2]:.4f} / {fs[2]:.4f} {'met' if d[2] >= fs[2] else 'MISSED'}, "
                  f"size x{d[1] / fs[1]:.2f} {'met' if d[1] <= 0.6 * fs[1] else 'MISSED'}, "
                  f"CPU {d[0]:.2f} / {fs[0]:.2f} s (x{d[0] / fs[0]:.2f}; the results file's ffmpeg CPU, "
                  f"measured under another load)")
    print(f"\n{met} of {met + missed} points met")
    return 0 if missed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
