// A second, fresh copy of the program for the tests that need one of their own (staff access
// switched on, a restore into an empty folder): its own temporary program folder and port, the
// same outside addresses as the shared one (the fakes on 127.0.0.1), stopped when the test ends.
import {spawn} from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function answers(url) {
  try {
    return (await fetch(url + "/api/state")).ok;
  } catch (e) {
    return false;
  }
}

export async function startProgram() {
  const program = process.env.ORVELA_PROGRAM_DIR;
  if (!program) throw new Error("ORVELA_PROGRAM_DIR is not set: run the tests through tests/browser/run.sh");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "orvela-fresh-"));
  fs.copyFileSync(path.join(program, "orvela-vinto"), path.join(dir, "orvela-vinto"));
  fs.chmodSync(path.join(dir, "orvela-vinto"), 0o755);
  fs.cpSync(path.join(program, "ui"), path.join(dir, "ui"), {recursive: true});
  const port = await freePort();
  const child = spawn(path.join(dir, "orvela-vinto"), ["--headless", "--port", String(port)], {cwd: dir, stdio: "ignore"});
  const url = "http://127.0.0.1:" + port;
  for (let i = 0; i < 100 && !(await answers(url)); i++) await new Promise((r) => setTimeout(r, 100));
  if (!(await answers(url))) throw new Error("the fresh program did not answer on " + url);
  return {
    url, dir,
    async stop() {
      child.kill();
      await new Promise((r) => child.exitCode !== null ? r() : child.once("exit", r));
      fs.rmSync(dir, {recursive: true, force: true});
    },
  };
}
