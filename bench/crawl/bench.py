#!/usr/bin/env python3
"""Crawl benchmark: quorbit-crawl against wget, LinkChecker and HTTrack.

bench.py --quorbit-crawl PATH [--pages N] [--big-pages N] [--work DIR] [--tools a,b,...]

Generates a deterministic site (gensite.py), serves it on 127.0.0.1 by nginx and
by a second nginx that holds every answer back for 20 ms (echo module), crawls it with every tool in the
same run and prints a Markdown table: pages found, pages per second and peak
resident memory of each crawler. Nothing leaves the machine: every address is
on 127.0.0.1 (the "external" links of the site point to 127.0.0.9:9, where
nothing listens).
"""
import argparse
import csv
import io
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_port(port, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), 0.5).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("server on port %d did not come up" % port)


ECHO_MODULE = "/usr/lib/nginx/modules/ngx_http_echo_module.so"


def start_nginx(work, root, port, delay_ms=0):
    """nginx serving root on 127.0.0.1:port; with delay_ms every answer waits that long
    first (echo module), counted from the arrival of the request."""
    prefix = os.path.join(work, "nginx-%d" % port)
    os.makedirs(os.path.join(prefix, "logs"), exist_ok=True)
    conf = os.path.join(prefix, "nginx.conf")
    if delay_ms:
        locations = """
        location / { echo_sleep %(delay)s; echo_exec @static; }
        # The index file is reached by an internal redirect: no second wait.
        location ~ /index[.]html$ { add_header LinkChecker benchmark; }
        location @static { add_header LinkChecker benchmark; }
""" % {"delay": "%.3f" % (delay_ms / 1000.0)}
        load = "load_module %s;\n" % ECHO_MODULE
    else:
        locations = ""
        load = ""
    with open(conf, "w") as f:
        f.write(load + """
worker_processes 2;
daemon off;
pid %(prefix)s/nginx.pid;
error_log %(prefix)s/logs/error.log warn;
events { worker_connections 1024; }
http {
    types { text/html html; application/pdf pdf; image/gif gif; text/plain txt; }
    default_type application/octet-stream;
    access_log off;
    sendfile on;
    keepalive_requests 100000;
    client_body_temp_path %(prefix)s/body; proxy_temp_path %(prefix)s/proxy;
    fastcgi_temp_path %(prefix)s/fastcgi; uwsgi_temp_path %(prefix)s/uwsgi; scgi_temp_path %(prefix)s/scgi;
    server {
        listen 127.0.0.1:%(port)d;
        root %(root)s;
        index index.html;
        # LinkChecker keeps to 10 requests per second unless the server opts in.
        add_header LinkChecker benchmark;
%(locations)s    }
}
""" % {"prefix": prefix, "port": port, "root": root, "locations": locations})
    proc = subprocess.Popen(["nginx", "-p", prefix, "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_port(port)
    return proc


def timed(cmd, cwd=None, stdout=None):
    """Runs cmd under GNU time; returns (seconds, peak RSS in KiB)."""
    tfile = tempfile.mktemp(prefix="bench-time-")
    subprocess.run(["/usr/bin/time", "-o", tfile, "-f", "%e %M"] + cmd, cwd=cwd, stdout=stdout or subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    with open(tfile) as f:
        fields = f.read().split()
    if len(fields) < 2:
        raise RuntimeError("no timing for %s" % cmd[0])
    secs, rss = fields[-2:]
    os.unlink(tfile)
    return float(secs), int(rss)


def is_page_name(name):
    low = name.lower()
    return not (low.endswith(".pdf") or low.endswith(".gif"))


def run_quorbit(exe, url, work):
    out = os.path.join(work, "quorbit.txt")
    secs, rss = timed([exe, url, "--concurrent", "6", "--depth", "20", "--out", out])
    with open(out) as f:
        pages = sum(1 for line in f if line.startswith("PAGE "))
    return pages, secs, rss


def run_wget(url, work):
    d = os.path.join(work, "wget")
    shutil.rmtree(d, ignore_errors=True)
    secs, rss = timed(["wget", "-r", "-l", "20", "-e", "robots=off", "-q", "-P", d, url])
    pages = 0
    for dirpath, _, files in os.walk(d):
        pages += sum(1 for n in files if is_page_name(n))
    return pages, secs, rss


def run_httrack(url, work):
    d = os.path.join(work, "httrack")
    shutil.rmtree(d, ignore_errors=True)
    # -%! lifts HTTrack's built-in throttle (5 connections per second, about one page per
    # second here); without it the peer would measure its throttle, not its crawler.
    secs, rss = timed(["httrack", url, "-O", d, "-c6", "-%c0", "-A0", "-%!", "-r20", "-s0", "-q", "-I0", "-K0"])
    pages = 0
    for dirpath, _, files in os.walk(d):
        if "hts-cache" in dirpath or dirpath == d:
            continue
        pages += sum(1 for n in files if n.endswith(".html"))
    return pages, secs, rss


def run_linkchecker(url, work):
    out = os.path.join(work, "linkchecker.csv")
    rc = os.path.join(work, "linkcheckerrc")
    with open(rc, "w") as f:
        # The servers of this benchmark send the "LinkChecker" header that allows more
        # than 10 requests per second.
        f.write("[checking]\nmaxrequestspersecond=100000\nthreads=6\n")
    secs, rss = timed(["linkchecker", "-f", rc, "-t", "6", "-r", "20", "--no-status", "--no-robots", "-o", "csv",
                       "--verbose", url], stdout=open(out, "w"))
    seen = set()
    with open(out, newline="") as f:
        lines = [line for line in f if not line.startswith("#")]
    for row in csv.DictReader(io.StringIO("".join(lines)), delimiter=";"):
        u = row.get("url") or ""
        if u.startswith(url.rstrip("/")) and is_page_name(u.split("?")[0]) and row.get("valid") == "True":
            seen.add(u)
    return len(seen), secs, rss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quorbit-crawl", required=True)
    ap.add_argument("--pages", type=int, default=10000)
    ap.add_argument("--big-pages", type=int, default=50000, help="pages of the quorbit-only large site (0: skip)")
    ap.add_argument("--work", default=None)
    ap.add_argument("--tools", default="quorbit,wget,httrack,linkchecker")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="quorbit-bench-")
    # nginx's workers run as an unprivileged user and must read the site.
    os.chmod(work, 0o755)
    tools = args.tools.split(",")

    p_nginx, p_delay = free_port(), free_port()
    site_nginx, site_delay = os.path.join(work, "site-nginx"), os.path.join(work, "site-delay")
    gen = os.path.join(HERE, "gensite.py")
    subprocess.run([sys.executable, gen, site_nginx, "http://127.0.0.1:%d" % p_nginx, "--pages", str(args.pages)],
                   check=True)
    subprocess.run([sys.executable, gen, site_delay, "http://127.0.0.1:%d" % p_delay, "--pages", str(args.pages)],
                   check=True)
    servers = [start_nginx(work, site_nginx, p_nginx), start_nginx(work, site_delay, p_delay, delay_ms=20)]
    rows = []
    try:
        for setting, port in (("nginx", p_nginx), ("20 ms per answer", p_delay)):
            url = "http://127.0.0.1:%d/" % port
            for tool in tools:
                if tool == "quorbit":
                    r = run_quorbit(args.quorbit_crawl, url, work)
                elif tool == "wget":
                    r = run_wget(url, work)
                elif tool == "httrack":
                    r = run_httrack(url, work)
                elif tool == "linkchecker":
                    r = run_linkchecker(url, work)
                else:
                    continue
                pages, secs, rss = r
                rows.append((setting, tool, pages, secs, pages / secs if secs else 0.0, rss / 1024.0))
                print("%-18s %-12s pages=%6d  %7.2f s  %8.1f pages/s  %7.1f MiB" % rows[-1], flush=True)
        if args.big_pages:
            servers[0].terminate()
            servers[0].wait()
            big = os.path.join(work, "site-big")
            subprocess.run([sys.executable, gen, big, "http://127.0.0.1:%d" % p_nginx, "--pages", str(args.big_pages)],
                           check=True)
            servers[0] = start_nginx(work, big, p_nginx)
            pages, secs, rss = run_quorbit(args.quorbit_crawl, "http://127.0.0.1:%d/" % p_nginx, work)
            rows.append(("nginx, %d pages" % args.big_pages, "quorbit", pages, secs, pages / secs, rss / 1024.0))
            print("%-18s %-12s pages=%6d  %7.2f s  %8.1f pages/s  %7.1f MiB" % rows[-1], flush=True)
    finally:
        for s in servers:
            s.terminate()
            s.wait()
    print()
    print("| Server | Crawler | Pages found | Seconds | Pages/s | Peak RSS (MiB) |")
    print("|---|---|---:|---:|---:|---:|")
    for setting, tool, pages, secs, rate, rss in rows:
        print("| %s | %s | %d | %.2f | %.1f | %.1f |" % (setting, tool, pages, secs, rate, rss))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
