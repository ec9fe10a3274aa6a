#!/usr/bin/env python3
"""Builds the one interface page the server hands out.

The page is written as modules under ui/src: index.html names its style sheets with
<link rel="stylesheet" href="..."> and its scripts with <script src="..."></script>.
A script may write INLINE_TEXT("name") for the text of a file under ui/src as a string
literal with its line breaks removed (the A4 print rules the program's own exports use too).
The program serves nothing but this page, the icon font and the shell assets, so every
named file is inlined into a single index.html.  The office may have no internet, so
the build refuses a page that would fetch anything from another host.

Usage: build_ui.py <ui/src folder> <output index.html>
"""
import json
import pathlib
import re
import sys

LINK = re.compile(r'<link\s+rel="stylesheet"\s+href="([^"]+)"\s*/?>')
SCRIPT = re.compile(r'<script\s+src="([^"]+)"\s*>\s*</script>')
INLINE_TEXT = re.compile(r'INLINE_TEXT\("([^"]+)"\)')
# Only the SVG and XHTML namespace names may spell out an address; they are names, not fetches.
REMOTE = re.compile(r'(?:https?:)?//[A-Za-z0-9.-]+\.[A-Za-z]{2,}')
ALLOWED_REMOTE = {"http://www.w3.org"}


def inline(src_dir: pathlib.Path, page: str) -> str:
    def read(name: str) -> str:
        path = (src_dir / name).resolve()
        if src_dir.resolve() not in path.parents:
            raise SystemExit(f"build_ui: {name} lies outside {src_dir}")
        return path.read_text(encoding="utf-8")

    def style(match: re.Match) -> str:
        return "<style>\n" + read(match.group(1)).replace("</style", "<\\/style") + "</style>"

    def text_literal(match: re.Match) -> str:
        return json.dumps(read(match.group(1)).replace("\n", ""))

    def script(match: re.Match) -> str:
        code = INLINE_TEXT.sub(text_literal, read(match.group(1)))
        return "<script>\n" + code.replace("</script", "<\\/script") + "</script>"

    page = LINK.sub(style, page)
    return SCRIPT.sub(script, page)


def check_offline(text: str) -> None:
    for match in REMOTE.finditer(text):
        found = match.group(0)
        if not any(found.startswith(ok) for ok in ALLOWED_REMOTE):
            raise SystemExit(f"build_ui: the page must work offline but refers to {found}")


def main() -> None:
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    src_dir = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    text = inline(src_dir, (src_dir / "index.html").read_text(encoding="utf-8"))
    check_offline(text)
    out.parent.mkdir(parents=True, exist_ok=True)
    tmp = out.with_suffix(".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(out)


if __name__ == "__main__":
    main()
