#!/usr/bin/env python3
"""Writes a deterministic test site for the crawl benchmark.

gensite.py OUTDIR BASEURL [--pages N]

BASEURL is the address the site will be served under (absolute links use it).
The site has N content pages in folders of 100, reachable from the start page
within three clicks, and links of every kind a crawler meets: relative,
root-relative, absolute, external (a loopback address nobody listens on), mail,
fragments, queries, files, base href, meta refresh, single quotes, broken links
and folder links without the final slash (which the server redirects).
"""
import argparse
import os

PER_FOLDER = 100


def page(title, body, head_extra=""):
    return (
        "<!DOCTYPE html>\n<html><head><title>%s</title>\n"
        '<meta name="description" content="Seite %s der Testseite">\n'
        '<meta name="keywords" content="test, crawler, quorbit">\n%s'
        "</head>\n<body>\n<h1>%s</h1>\n%s\n<p>%s</p>\n</body></html>\n"
        % (title, title, head_extra, title, body, "Lorem ipsum dolor sit amet. " * 20)
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("base")
    ap.add_argument("--pages", type=int, default=10000)
    args = ap.parse_args()
    base = args.base.rstrip("/")
    n = args.pages
    folders = (n + PER_FOLDER - 1) // PER_FOLDER
    os.makedirs(os.path.join(args.outdir, "files"), exist_ok=True)

    def write(rel, text, mode="w"):
        path = os.path.join(args.outdir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, mode) as f:
            f.write(text)

    # Start page: every folder, once with and once without the final slash.
    links = []
    for f in range(folders):
        links.append('<a href="/s%d/">Ordner %d</a>' % (f, f))
        if f % 10 == 0:
            links.append('<a href="/s%d">Ordner %d ohne Schrägstrich</a>' % (f, f))
    links.append('<a href="mailto:info@example.org?subject=Hallo">Mail</a>')
    links.append('<a href="http://127.0.0.9:9/extern.html">Extern</a>')
    write("index.html", page("Start", "\n".join(links)))

    for f in range(folders):
        first = f * PER_FOLDER
        last = min(n, first + PER_FOLDER)
        items = ['<a href="p%d.html">Seite %d</a>' % (i, i) for i in range(first, last)]
        write("s%d/index.html" % f, page("Ordner %d" % f, "\n".join(items)))
        for i in range(first, last):
            j = (i * 7919 + 13) % n  # a page elsewhere on the site
            k = (i * 104729 + 7) % n
            fj = j // PER_FOLDER
            body = [
                '<a href="p%d.html">weiter</a>' % (i + 1 if i + 1 < last else first),
                '<a href="/s%d/p%d.html">wurzelrelativ</a>' % (fj, j),
                '<a href="%s/s%d/p%d.html">absolut</a>' % (base, k // PER_FOLDER, k),
                "<a href='../s%d/p%d.html'>einfache Anführungszeichen</a>" % (fj, j),
                '<a href="p%d.html#abschnitt">Fragment</a>' % (first + (i * 3) % (last - first)),
                '<a href="http://127.0.0.9:9/extern%d.html">extern</a>' % (i % 50),
                '<a href="mailto:info%d@example.org">Mail</a>' % (i % 20),
                '<a href="/files/doc%d.pdf">PDF</a>' % (i % 100),
                '<img src="/files/bild%d.gif" alt="">' % (i % 100),
                '<a href="/kaputt/%d.html">kaputt</a>' % (i % 200),
            ]
            if i % 10 == 0:
                body.append('<a href="p%d.html?sortierung=1">Abfrage</a>' % i)
            if i % 25 == 0:
                body.append('<a href="/s%d">Ordner ohne Schrägstrich</a>' % fj)
            head = ""
            if i % 50 == 1:
                head = '<base href="%s/s%d/">\n' % (base, fj)
                body.append('<a href="p%d.html">über die Basisadresse</a>' % j)
            if i % 100 == 2:
                head += '<meta http-equiv="refresh" content="30; URL=/s%d/p%d.html">\n' % (fj, j)
            write("s%d/p%d.html" % (f, i), page("Seite %d" % i, "\n".join(body), head))

    pdf = b"%PDF-1.4\n% Quorbit benchmark file\n%%EOF\n"
    gif = b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;"
    for d in range(100):
        write("files/doc%d.pdf" % d, pdf, "wb")
        write("files/bild%d.gif" % d, gif, "wb")


if __name__ == "__main__":
    main()
