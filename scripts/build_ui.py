#!/usr/bin/env python3
"""Builds the one interface page the server hands out.

The page is written under ui/src: index.html names its style sheets with
<link rel="stylesheet" href="..."> and its one entry module with
<script type="module" src="..."></script>.  The program serves nothing but this page, the icon
font and the shell assets, and the office may have no internet, so every named file is inlined
into a single index.html, and the build refuses a page that would fetch anything from another host.

The scripts are ES modules.  The browser cannot import an inlined module, so the build links them
itself: it follows the imports from the entry module, refuses a circle, and writes each module as
a function scope of its own inside one <script type="module">, in the order the imports ask for;
what a module exports is handed to its importers as a frozen object.  That keeps the page free of
globals while every module stays a real ES module that Node's test runner imports as it is.
A module may use only the forms this linker knows, each at the start of a line:

    import {a, b as c} from "./x.js";      import * as x from "./x.js";      import "./x.js";
    import "./screens/*.js";               (every module of that folder, in name order)
    export function f / export async function f / export class C / export const x = ...
    export {a, b as c};

An exported binding never changes after the module has run (no `export let`), since importers
keep the value they were handed.  A module may also write INLINE_TEXT("name") for the text of a
file under ui/src as a string literal with its line breaks removed (the A4 print rules the
program's own exports use too), or INLINE_MARKUP("name") for the text exactly as written (a
screen's markup).

Usage: build_ui.py <ui/src folder> <output index.html>
"""
import json
import pathlib
import re
import sys

LINK = re.compile(r'<link\s+rel="stylesheet"\s+href="([^"]+)"\s*/?>')
ENTRY = re.compile(r'<script\s+type="module"\s+src="([^"]+)"\s*>\s*</script>')
INLINE_TEXT = re.compile(r'INLINE_TEXT\("([^"]+)"\)')
INLINE_MARKUP = re.compile(r'INLINE_MARKUP\("([^"]+)"\)')
# Only the SVG and XHTML namespace names may spell out an address; they are names, not fetches.
REMOTE = re.compile(r'(?:https?:)?//[A-Za-z0-9.-]+\.[A-Za-z]{2,}')
ALLOWED_REMOTE = {"http://www.w3.org"}

IMPORT_NAMED = re.compile(r'^import\s*\{([^}]*)\}\s*from\s*"([^"]+)";[ \t]*$', re.M)
IMPORT_ALL = re.compile(r'^import\s*\*\s*as\s+([A-Za-z_$][\w$]*)\s+from\s*"([^"]+)";[ \t]*$', re.M)
IMPORT_BARE = re.compile(r'^import\s*"([^"]+)";[ \t]*$', re.M)
EXPORT_DECL = re.compile(r'^export\s+((?:async\s+)?function\*?|class|const)\s+([A-Za-z_$][\w$]*)', re.M)
EXPORT_LIST = re.compile(r'^export\s*\{([^}]*)\};[ \t]*$', re.M)
ANY_IMPORT_EXPORT = re.compile(r'^(import|export)\b.*$', re.M)
NAME = re.compile(r'^[A-Za-z_$][\w$]*$')


def fail(message: str) -> None:
    raise SystemExit("build_ui: " + message)


class Source:
    """The files under ui/src; nothing outside it may be named."""

    def __init__(self, root: pathlib.Path):
        self.root = root.resolve()

    def path(self, name: str, base: pathlib.Path = None) -> pathlib.Path:
        path = ((base or self.root) / name).resolve()
        if self.root not in path.parents:
            fail(f"{name} lies outside {self.root}")
        return path

    def read(self, path: pathlib.Path) -> str:
        if not path.is_file():
            fail(f"{self.name(path)} does not exist")
        return path.read_text(encoding="utf-8")

    def name(self, path: pathlib.Path) -> str:
        return path.relative_to(self.root).as_posix()

    def inline_texts(self, code: str) -> str:
        def text(match: re.Match) -> str:
            return json.dumps(self.read(self.path(match.group(1))).replace("\n", ""))

        def markup(match: re.Match) -> str:
            return json.dumps(self.read(self.path(match.group(1))))

        return INLINE_MARKUP.sub(markup, INLINE_TEXT.sub(text, code))


def bindings(text: str, separator: str, where: str) -> list:
    """[(imported or local name, name given)] of `a, b as c`."""
    pairs = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        words = part.split()
        if len(words) == 1 and NAME.match(words[0]):
            pairs.append((words[0], words[0]))
        elif len(words) == 3 and words[1] == "as" and NAME.match(words[0]) and NAME.match(words[2]):
            pairs.append((words[0], words[2]))
        else:
            fail(f"{where}: cannot read `{part}` in an {separator}")
    return pairs


class Module:
    def __init__(self, source: Source, path: pathlib.Path):
        self.path = path
        self.name = source.name(path)
        self.var = "module_" + re.sub(r"[^A-Za-z0-9]", "_", self.name[:-3] if self.name.endswith(".js") else self.name)
        self.code = source.read(path)
        self.imports = []  # (statement text, kind, names or alias, [Module paths])
        self.exports = []  # (local name, exported name)
        self.check_forms()
        self.read_imports(source)
        self.read_exports()

    def check_forms(self) -> None:
        known = [IMPORT_NAMED, IMPORT_ALL, IMPORT_BARE, EXPORT_DECL, EXPORT_LIST]
        spans = [m.span() for pattern in known for m in pattern.finditer(self.code)]
        for match in ANY_IMPORT_EXPORT.finditer(self.code):
            if not any(start == match.start() for start, _ in spans):
                fail(f"{self.name}: this linker does not know `{match.group(0).strip()}`")
        if re.search(r'\bimport\(|\bimport\.meta\b', self.code):
            fail(f"{self.name}: dynamic import and import.meta cannot be inlined")

    def resolve(self, source: Source, specifier: str) -> list:
        if not specifier.startswith(("./", "../")):
            fail(f"{self.name}: only relative imports can be inlined, not {specifier}")
        if "*" in specifier:
            folder = source.path(specifier.rsplit("/", 1)[0], self.path.parent)
            pattern = specifier.rsplit("/", 1)[1]
            found = sorted(p for p in folder.glob(pattern) if p.is_file() and p != self.path)
            if not found:
                fail(f"{self.name}: nothing matches {specifier}")
            return found
        return [source.path(specifier, self.path.parent)]

    def read_imports(self, source: Source) -> None:
        found = []
        for match in IMPORT_NAMED.finditer(self.code):
            names = bindings(match.group(1), "import", self.name)
            found.append((match.start(), match.group(0), "named", names, match.group(2)))
        for match in IMPORT_ALL.finditer(self.code):
            found.append((match.start(), match.group(0), "all", match.group(1), match.group(2)))
        for match in IMPORT_BARE.finditer(self.code):
            found.append((match.start(), match.group(0), "bare", None, match.group(1)))
        # In the order written, so modules run in the order their importers name them.
        for _, statement, kind, names, specifier in sorted(found, key=lambda f: f[0]):
            self.imports.append((statement, kind, names, self.resolve(source, specifier)))
        for statement, kind, _, paths in self.imports:
            if kind != "bare" and len(paths) != 1:
                fail(f"{self.name}: `{statement}` names several modules; only a bare import may")

    def read_exports(self) -> None:
        for match in EXPORT_DECL.finditer(self.code):
            self.exports.append((match.group(2), match.group(2)))
        for match in EXPORT_LIST.finditer(self.code):
            self.exports.extend(bindings(match.group(1), "export", self.name))
        given = [name for _, name in self.exports]
        doubled = sorted({name for name in given if given.count(name) > 1})
        if doubled:
            fail(f"{self.name} exports {', '.join(doubled)} twice")

    def linked(self, modules: dict, source: Source) -> str:
        code = self.code
        for statement, kind, names, paths in self.imports:
            target = modules[paths[0]] if paths else None
            if kind == "named":
                offered = {name for _, name in target.exports}
                missing = [name for name, _ in names if name not in offered]
                if missing:
                    fail(f"{self.name} imports {', '.join(missing)}, which {target.name} does not export")
                pattern = ", ".join(name if name == local else f"{name}: {local}" for name, local in names)
                replacement = f"const {{{pattern}}} = {target.var};"
            elif kind == "all":
                replacement = f"const {names} = {target.var};"
            else:
                replacement = ""
            code = code.replace(statement, replacement, 1)
        code = EXPORT_LIST.sub("", code)
        code = EXPORT_DECL.sub(lambda m: f"{m.group(1)} {m.group(2)}", code)
        members = ", ".join(local if local == name else f"{name}: {local}" for local, name in self.exports)
        code = source.inline_texts(code).replace("</script", "<\\/script")
        return (f"// ---- {self.name}\nconst {self.var} = (() => {{\n{code.rstrip()}\n"
                f"return Object.freeze({{{members}}});\n}})();\n")


def link(source: Source, entry: str) -> str:
    """The entry module and everything it imports, each after what it imports."""
    modules = {}
    order = []

    def visit(path: pathlib.Path, trail: list) -> None:
        if path in trail:
            circle = trail[trail.index(path):] + [path]
            fail("modules import each other in a circle: " + " -> ".join(source.name(p) for p in circle))
        if path in modules:
            return
        module = Module(source, path)
        for _, _, _, paths in module.imports:
            for imported in paths:
                visit(imported, trail + [path])
        modules[path] = module
        order.append(module)

    visit(source.path(entry), [])
    return "".join(module.linked(modules, source) for module in order)


def inline(source: Source, page: str) -> str:
    def style(match: re.Match) -> str:
        return "<style>\n" + source.read(source.path(match.group(1))).replace("</style", "<\\/style") + "</style>"

    def script(match: re.Match) -> str:
        return '<script type="module">\n' + link(source, match.group(1)) + "</script>"

    page = LINK.sub(style, page)
    if len(ENTRY.findall(page)) != 1:
        fail("index.html must name exactly one entry module")
    if re.search(r'<script\s+src=', page):
        fail("a plain script would share the page's globals; write it as a module")
    return ENTRY.sub(script, page)


def check_offline(text: str) -> None:
    for match in REMOTE.finditer(text):
        found = match.group(0)
        if not any(found.startswith(ok) for ok in ALLOWED_REMOTE):
            fail(f"the page must work offline but refers to {found}")


def main() -> None:
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source = Source(pathlib.Path(sys.argv[1]))
    out = pathlib.Path(sys.argv[2])
    text = inline(source, source.read(source.path("index.html")))
    check_offline(text)
    out.parent.mkdir(parents=True, exist_ok=True)
    tmp = out.with_suffix(".tmp")
    tmp.write_text(text, encoding="utf-8")
    tmp.replace(out)


if __name__ == "__main__":
    main()
