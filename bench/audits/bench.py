#!/usr/bin/env python3
"""Site audit and sitemap benchmark.

bench.py --exe PATH [--pages N] [--big-pages N] [--runs N] [--work DIR]

Generates the crawl benchmark's site (../crawl/gensite.py), serves it by nginx on
127.0.0.1 and crawls it with quorbit-audit-bench: once with no handler attached
("plain", the crawler as the main window runs it), once with each site audit attached,
and once as the sitemap window's crawl, which then builds the sitemap XML in memory.
Each mode runs --runs times; the table gives the median. With --big-pages the sitemap
mode also runs on a site of that many content pages, for the memory per address.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "crawl"))
from bench import free_port, start_nginx  # noqa: E402

ROW = "| %s | %s | %d | %.2f | %.1f | %.2f | %.1f | %s |"
MODES = ["plain", "metatags", "keywords", "brokenlinks", "outgoing", "missingtags", "sitemap"]


def run(exe, url, mode):
    out = subprocess.run([exe, url, "--mode", mode], check=True, capture_output=True, text=True).stdout
    line = [l for l in out.splitlines() if l.startswith("RESULT ")][-1]
    return dict(kv.split("=", 1) for kv in line.split()[1:])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--pages", type=int, default=10000)
    ap.add_argument("--big-pages", type=int, default=50000)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--work", default=None)
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="quorbit-audit-bench-")
    # nginx's workers run as an unprivileged user and must read the site.
    os.chmod(work, 0o755)
    gen = os.path.join(HERE, "..", "crawl", "gensite.py")
    port = free_port()
    site = os.path.join(work, "site")
    subprocess.run([sys.executable, gen, site, "http://127.0.0.1:%d" % port, "--pages", str(args.pages)], check=True)
    server = start_nginx(work, site, port)
    url = "http://127.0.0.1:%d/" % port
    rows = []
    try:
        # Round by round rather than mode by mode, so a change in the machine's load falls on
        # every mode alike.
        by_mode = {mode: [] for mode in MODES}
        for _ in range(args.runs):
            for mode in MODES:
                by_mode[mode].append(run(args.exe, url, mode))
        for mode in MODES:
            results = by_mode[mode]
            secs = statistics.median(float(r["seconds"]) for r in results)
            cpu = statistics.median(float(r["cpu"]) for r in results)
            pages = int(results[0]["pages"])
            rss = statistics.median(int(r["rss_kib"]) for r in results) / 1024.0
            extra = ""
            if mode == "sitemap":
                extra = "%s rows, XML %.1f MB in %s ms" % (results[0]["rows"], int(results[0]["xml_bytes"]) / 1e6,
                                                         statistics.median(int(r["build_ms"]) for r in results))
            rows.append(("%d content pages" % args.pages, mode, pages, secs, pages / secs, cpu, rss, extra))
            print(ROW % rows[-1], flush=True)
        if args.big_pages:
            server.terminate()
            server.wait()
            big = os.path.join(work, "site-big")
            subprocess.run([sys.executable, gen, big, "http://127.0.0.1:%d" % port, "--pages", str(args.big_pages)],
                           check=True)
            server = start_nginx(work, big, port)
            for mode in ("plain", "sitemap"):
                r = run(args.exe, url, mode)
                secs = float(r["seconds"])
                cpu = float(r["cpu"])
                extra = ""
                if mode == "sitemap":
                    extra = "%s rows, XML %.1f MB in %s files, %s ms; %.1f MiB after the crawl" % (
                        r["rows"], int(r["xml_bytes"]) / 1e6, r["files"], r["build_ms"], int(r["rss_crawl_kib"]) / 1024.0)
                rows.append(("%d content pages" % args.big_pages, mode, int(r["pages"]), secs,
                             int(r["pages"]) / secs, cpu, int(r["rss_kib"]) / 1024.0, extra))
                print(ROW % rows[-1], flush=True)
    finally:
        server.terminate()
        server.wait()
    print()
    print("| Site | Mode | Pages | Seconds | Pages/s | CPU seconds | Peak RSS (MiB) | Sitemap |")
    print("|---|---|---:|---:|---:|---:|---:|---|")
    for row in rows:
        print(ROW % row)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
