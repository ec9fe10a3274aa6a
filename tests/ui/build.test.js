// The page's build (scripts/build_ui.py) links ES modules into one inline script: imports and
// exports (renamed ones too) reach the right module, modules run after what they import, a
// folder import takes every module in it, and what cannot be linked stops the build.
import {test} from "node:test";
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import vm from "node:vm";
import {fileURLToPath} from "node:url";

const buildScript = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../scripts/build_ui.py");

// Builds a page from {file: text} and returns the build's exit status, its message and the script.
function build(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "orvela-ui-build-"));
  try {
    for (const [name, text] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(dir, name)), {recursive: true});
      fs.writeFileSync(path.join(dir, name), text);
    }
    const out = path.join(dir, "out", "index.html");
    const run = spawnSync("python3", [buildScript, dir, out], {encoding: "utf8"});
    const page = run.status === 0 ? fs.readFileSync(out, "utf8") : "";
    const script = (/<script type="module">\n([\s\S]*)<\/script>/.exec(page) || [])[1];
    return {status: run.status, message: run.stderr.trim(), script};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const PAGE = '<!doctype html><html><body><script type="module" src="js/main.js"></script></body></html>';

test("modules are linked in import order, with renamed imports and exports and a folder import", () => {
  const {status, message, script} = build({
    "index.html": PAGE,
    "js/main.js": 'import "./screens/*.js";\nimport {names as shown, total} from "./lib/list.js";\nimport * as list from "./lib/list.js";\n' +
      'log.push("main " + shown().join(",") + " " + total + " " + (list.total === total));\n',
    "js/lib/list.js": 'const kept = [];\nfunction add(name) { kept.push(name); }\nexport {add as register};\n' +
      'export function names() { return kept.slice(); }\nexport const total = 2;\nlog.push("list");\n',
    "js/screens/b.js": 'import {register} from "../lib/list.js";\nregister("b");\nlog.push("b " + INLINE_MARKUP("js/screens/b.html"));\n',
    "js/screens/a.js": 'import {register} from "../lib/list.js";\nregister("a");\nlog.push("a");\n',
    "js/screens/b.html": "<p>\n  B\n</p>",
  });
  assert.equal(status, 0, message);
  const log = [];
  vm.runInNewContext(script, {log});
  assert.deepEqual(log, ["list", "a", "b <p>\n  B\n</p>", "main a,b 2 true"]);
  assert.doesNotMatch(script, /^\s*(import|export)\b/m);
});

test("what cannot be linked stops the build with the reason", () => {
  const cases = [
    {name: "a circle", files: {"js/main.js": 'import {b} from "./b.js";\nexport const a = 1;\n',
      "js/b.js": 'import {a} from "./main.js";\nexport const b = 2;\n'}, reason: /circle: js\/main\.js -> js\/b\.js -> js\/main\.js/},
    {name: "a changing export", files: {"js/main.js": "export let count = 0;\n"}, reason: /does not know `export let count = 0;`/},
    {name: "a missing export", files: {"js/main.js": 'import {nothing} from "./b.js";\n', "js/b.js": "export const b = 1;\n"},
      reason: /imports nothing, which js\/b\.js does not export/},
    {name: "a bare package", files: {"js/main.js": 'import {x} from "lodash";\n'}, reason: /only relative imports/},
    {name: "a dynamic import", files: {"js/main.js": 'const m = import("./b.js");\n'}, reason: /dynamic import/},
    {name: "a file outside the page", files: {"js/main.js": 'import {x} from "../../x.js";\n'}, reason: /lies outside/},
    {name: "an address of another host", files: {"js/main.js": 'const logo = "https://cdn.example.com/logo.png";\n'}, reason: /must work offline/},
  ];
  for (const c of cases) {
    const {status, message} = build({"index.html": PAGE, ...c.files});
    assert.notEqual(status, 0, c.name);
    assert.match(message, c.reason, c.name);
  }
});
