#!/usr/bin/env python3
"""End to end, the Windows program under Wine beside the Linux program: each starts headless on
127.0.0.1 in a temporary program folder, serves the page, records a receipt and reads it back over
HTTP, and writes a backup archive that the other build restores and reads the receipt from."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

PASSWORD = "Harambee2025"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Program:
    def __init__(self, name, command, folder, port):
        self.name, self.port = name, port
        log = open(os.path.join(folder, "console.log"), "wb")
        self.process = subprocess.Popen(command + ["--headless", "--port", str(port)], cwd=folder,
                                        stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def get(self, path):
        with urllib.request.urlopen(self.url(path), timeout=60) as reply:
            return reply.status, reply.read().decode("utf-8")

    def post(self, path, body):
        request = urllib.request.Request(self.url(path), data=json.dumps(body).encode(), method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=120) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def wait_until_serving(self, seconds=180):
        # Wine's first start of a prefix is slow; the program's own start is not.
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("%s ended before serving (code %s)" % (self.name, self.process.returncode))
            try:
                return self.get("/")
            except OSError:
                time.sleep(0.5)
        raise RuntimeError("%s did not serve within %d s" % (self.name, seconds))

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def program_folder(root, name, exe, ui):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    shutil.copy2(exe, folder)
    shutil.copytree(ui, os.path.join(folder, "ui"))
    return folder


results = []


def check(what, condition, detail=""):
    results.append(bool(condition))
    print(("ok     " if condition else "FAILED ") + what + ("" if condition else ": " + str(detail)), flush=True)


def record_and_read_back(program, giver):
    status, page = program.wait_until_serving()
    check(program.name + " serves the page", status == 200 and "<html" in page.lower(), page[:200])
    made = program.post("/api/receipt", {"visitorName": giver, "paymentMode": "Cash Envelope", "tithe": 500})
    check(program.name + " records a receipt", made.get("ok") is True, made)
    number = made.get("receiptNo", "")
    view = program.post("/api/receipt-view", {"receiptNo": number})
    check(program.name + " reads the receipt back", view.get("ok") is True and giver in json.dumps(view), view)
    return number


def archive_of(program):
    run = program.post("/api/zendri/backup/run-now", {"passphrase": PASSWORD, "downloadBase64": True})
    check(program.name + " writes a backup", run.get("status") == "ok" and run.get("dataBase64"), run)
    base64.b64decode(run.get("dataBase64", ""))
    return run.get("dataBase64", "")


def restores(program, archive, number, giver, source):
    restored = program.post("/api/zendri/backup/restore", {"passphrase": PASSWORD, "dataBase64": archive})
    check(program.name + " restores the " + source + " archive", restored.get("ok") is True, restored)
    view = program.post("/api/receipt-view", {"receiptNo": number})
    check(program.name + " reads the " + source + " receipt", view.get("ok") is True and giver in json.dumps(view), view)


def main():
    win_program, linux_exe, linux_ui = sys.argv[1:4]
    root = tempfile.mkdtemp(prefix="orvela-exchange-")
    programs = []
    try:
        win_folder = program_folder(root, "windows", os.path.join(win_program, "orvela-vinto.exe"),
                                    os.path.join(win_program, "ui"))
        lin_folder = program_folder(root, "linux", linux_exe, linux_ui)
        win = Program("Windows build", ["wine", os.path.join(win_folder, "orvela-vinto.exe")], win_folder, free_port())
        lin = Program("Linux build", [os.path.join(lin_folder, os.path.basename(linux_exe))], lin_folder, free_port())
        programs = [win, lin]
        win_number = record_and_read_back(win, "Wine Giver")
        lin_number = record_and_read_back(lin, "Linux Giver")
        win_archive, lin_archive = archive_of(win), archive_of(lin)
        restores(lin, win_archive, win_number, "Wine Giver", "Windows")
        restores(win, lin_archive, lin_number, "Linux Giver", "Linux")
    except Exception as error:  # an exchange that cannot go on is one failure, reported
        check("the exchange runs to its end", False, error)
    finally:
        for program in programs:
            program.stop()
        for program in programs:
            log = os.path.join(root, "windows" if program.name.startswith("Windows") else "linux", "console.log")
            if not all(results) and os.path.exists(log):
                print("--- %s console ---\n%s" % (program.name, open(log, errors="replace").read()[-3000:]))
        shutil.rmtree(root, ignore_errors=True)
    passed = sum(results)
    print("%d passed, %d failed" % (passed, len(results) - passed))
    return 0 if results and all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
