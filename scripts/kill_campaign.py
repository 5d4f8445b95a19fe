#!/usr/bin/python3
"""Kill campaign: the real program, headless, killed with SIGKILL at random
moments of every way it saves, then started again and checked.

Each run is a script of one kind of save, repeated: the editor's automatic
save (an avatar file and a picture dropped on the window), slot saves through
the menu, avatar files saved through the file chooser, exports to the
gallery, and the house banner configuration with its pictures downloaded at
the start from a server of the campaign's own on 127.0.0.1 (every run fetches
it; the banner runs do nothing else). A run is killed at a random moment of
its length (learnt from runs of the same kind that were not killed) or runs
to its end; after each run the program is started again on the same folders,
which settles what a kill interrupted, and the campaign checks:

- every avatar (automatic save, slots, the chosen file) is an avatar document
  whose background picture, when it names one, is there, decodes, and is the
  picture saved with that document (each document's colours and each picture
  tell which of the campaign's avatars they come from);
- no staged or damaged file is left, and the start reported nothing damaged;
- every save preview, gallery picture and banner picture decodes whole; the
  stored banner configuration is one the server sent;
- at the end, temporaries older than five minutes are removed by a start.

Usage (from the repository, after a build):
  scripts/kill_campaign.py [--kills 10000] [--lanes 4] [--binary build/avatar-maker]
                           [--out /tmp/kill-campaign] [--seed 1] [--kinds editor,slots,...]
It prints the figures per kind of save and exits non-zero when any check failed
(the folders of each failure are kept under OUT/failures).
"""

import argparse
import http.server
import io
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

from PIL import Image

KINDS = ["editor", "slots", "chooser", "export", "banner"]
AVATARS = 40
CUSTOM = -2147483648


def picture_colour(k):
    return (k * 5 % 256, 255 - k, 7)


class BannerServer:
    """Serves a configuration of a new version at every request, and its pictures."""

    def __init__(self):
        self.lock = threading.Lock()
        self.version = 0
        self.served = set()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if self.path.startswith("/config"):
                    with server.lock:
                        server.version += 1
                        version = server.version
                        server.served.add(version)
                    base = "http://127.0.0.1:%d" % server.port
                    body = json.dumps({"version": version, "banners": [
                        {"id": i, "rate": 0.5, "androidBundle": "org.example.b%d" % i,
                         "androidUrl": "https://example.org/b%d" % i,
                         "banner": "%s/b%d.png?v=%d" % (base, i, version)} for i in (1, 2)]}).encode()
                    kind = "application/json"
                else:
                    rng = random.Random(self.path)
                    image = Image.frombytes("RGB", (320, 50), rng.randbytes(320 * 50 * 3))
                    out = io.BytesIO()
                    image.save(out, "PNG")
                    body = out.getvalue()
                    kind = "image/png"
                try:
                    self.send_response(200)
                    self.send_header("Content-Type", kind)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the program was killed while it downloaded

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()


class Campaign:
    def __init__(self, args):
        self.args = args
        self.kinds = args.kinds.split(",")
        if any(k not in KINDS for k in self.kinds):
            raise SystemExit("--kinds: a list of " + ", ".join(KINDS))
        self.binary = Path(args.binary).resolve()
        self.out = Path(args.out)
        shutil.rmtree(self.out, ignore_errors=True)
        (self.out / "avatars").mkdir(parents=True)
        self.server = BannerServer()
        self.lock = threading.Lock()
        self.kills = {k: 0 for k in KINDS}
        self.finished = {k: 0 for k in KINDS}
        self.temporaries_cleaned = 0
        self.checks = 0
        self.failures = []
        self.durations = {k: [] for k in KINDS}
        self.fingerprints = []
        for k in range(AVATARS):
            avatar = self.out / "avatars" / ("%d.avatar" % k)
            subprocess.run([str(self.binary), "random", "--seed", "campaign-%d" % k, "-o", str(avatar)],
                           check=True, capture_output=True)
            colours = json.loads(avatar.read_text())["colors"]
            self.fingerprints.append({c["tag"]: tuple(c["color"]) for c in colours})
            Image.new("RGB", (64, 64), picture_colour(k)).save(self.out / "avatars" / ("%d.png" % k))

    def total_kills(self):
        with self.lock:
            return sum(self.kills.values())

    # ------------------------------------------------------------ one lane

    def lane(self, index):
        rng = random.Random(self.args.seed * 1000 + index)
        root = self.out / ("lane%d" % index)
        data, gallery, chosen = root / "data", root / "gallery", root / "files" / "chosen.avatar"
        for d in (data, gallery, chosen.parent):
            d.mkdir(parents=True, exist_ok=True)
        # A first export asks for a rating once; answered here, it stays away for a week.
        self.run(root, self.script_of("export", rng, chosen, 1, ["await RatingPanel 3", "tap-object cancelButton"]),
                 None)
        run = 0
        while self.total_kills() < self.args.kills:
            kind = self.kinds[run % len(self.kinds)]
            run += 1
            script = self.script_of(kind, rng, chosen, rng.randint(3, 12))
            known = self.durations[kind]
            kill_at = None
            if len(known) >= 3:
                kill_at = rng.uniform(0, 1.1 * sorted(known)[len(known) // 2])
            killed, seconds = self.run(root, script, kill_at)
            with self.lock:
                if killed:
                    self.kills[kind] += 1
                    total = sum(self.kills.values())
                    if total % 500 == 0:
                        print("%d kills so far" % total, flush=True)
                else:
                    self.finished[kind] += 1
                    known.append(seconds)
            self.verify(root, kind, chosen, run)

    def script_of(self, kind, rng, chosen, repeats, after=()):
        lines = ["wait 0.1"]
        for _ in range(repeats):
            k = rng.randrange(AVATARS)
            if kind != "banner":
                lines += ["drop %s" % (self.out / "avatars" / ("%d.avatar" % k)), "wait 0.05",
                          "drop %s" % (self.out / "avatars" / ("%d.png" % k)), "wait 0.05"]
            if kind == "slots":
                slot = "slot%d" % rng.randint(1, 4)
                lines += ["tap-object menuButton", "await saveButton", "tap-object saveButton",
                          "await " + slot, "tap-object " + slot, "await-gone saveLoadWindow", "wait 0.1"]
            elif kind == "chooser":
                lines += ["tap-object menuButton", "await saveAvatarButton", "tap-object saveAvatarButton",
                          "pick %s" % chosen, "wait 0.05"]
            elif kind == "export":
                lines += ["tap-object exportButton", "await DialogButton", "tap-object DialogButton",
                          "await-gone exporter 5"]
            elif kind == "banner":
                lines += ["wait 2"]
        return "\n".join(lines + list(after) + ["quit", ""])

    def command(self, root, script_file):
        return [str(self.binary), "--headless", "--region", "US", "--language", "English", "--screen", "540x960",
                "--data-dir", str(root / "data"), "--gallery-dir", str(root / "gallery"),
                "--banner-config", "http://127.0.0.1:%d/config" % self.server.port,
                "--ping-address", "127.0.0.1", "--script", str(script_file)]

    def run(self, root, script, kill_at):
        """Runs one session; kills it at kill_at seconds. (killed, seconds it took)"""
        script_file = root / "session.txt"
        script_file.write_text(script)
        started = time.monotonic()
        with open(root / "session.log", "wb") as log:
            process = subprocess.Popen(self.command(root, script_file), stdout=log, stderr=subprocess.STDOUT,
                                       env=dict(os.environ, LC_ALL="C.UTF-8"))
            killed = False
            try:
                process.wait(timeout=kill_at if kill_at is not None else 120)
            except subprocess.TimeoutExpired:
                if kill_at is None:
                    process.kill()
                    process.wait()
                    raise RuntimeError("a session did not end within two minutes: " + str(root))
                os.kill(process.pid, signal.SIGKILL)
                process.wait()
                killed = True
        return killed, time.monotonic() - started

    # ------------------------------------------------------------ checks

    def start_again(self, root, extra=""):
        """A start that settles what a kill left, then quits; its log."""
        script_file = root / "verify.txt"
        script_file.write_text("wait 0.1\n" + extra + "wait 0.1\nquit\n")
        done = subprocess.run(self.command(root, script_file), capture_output=True, timeout=120,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        return done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")

    def avatar_of(self, document):
        """Which campaign avatar a document's colours are, or None."""
        colours = {c["tag"]: tuple(c["color"]) for c in document["colors"] if isinstance(c, dict)}
        for k, fingerprint in enumerate(self.fingerprints):
            if all(colours.get(tag) == colour for tag, colour in fingerprint.items()):
                return k
        return None

    @staticmethod
    def decodes(path, size=None):
        try:
            with Image.open(path) as image:
                image.load()
                return size is None or image.size == size
        except Exception:
            return False

    def pair_problems(self, document_file, picture_file):
        try:
            document = json.loads(document_file.read_text())
        except Exception as e:
            return ["%s is not JSON (%s)" % (document_file.name, e)]
        if not isinstance(document, dict) or not isinstance(document.get("parts"), list) or \
                not isinstance(document.get("colors"), list):
            return ["%s is not an avatar document" % document_file.name]
        custom = any(isinstance(e, dict) and e.get("title") == "background" and CUSTOM in e.get("parts", [])
                     for e in document["parts"])
        if not custom:
            return []
        if not picture_file.exists():
            return ["%s names a picture, and %s is missing" % (document_file.name, picture_file.name)]
        try:
            with Image.open(picture_file) as image:
                shown = image.convert("RGB").getpixel((0, 0))
        except Exception as e:
            return ["%s does not decode (%s)" % (picture_file.name, e)]
        pictured = next((k for k in range(AVATARS) if picture_colour(k) == shown), None)
        saved = self.avatar_of(document)
        if saved is None or saved != pictured:
            return ["%s is avatar %s, beside the picture of avatar %s" % (document_file.name, saved, pictured)]
        return []

    def verify(self, root, kind, chosen, run):
        data, gallery = root / "data", root / "gallery"
        problems = []
        log = self.start_again(root)
        for words in ("damaged", "is not loaded", "could not be settled"):
            if words in log:
                problems.append("the start says: " + next(l for l in log.splitlines() if words in l))
        names = sorted(p.name for p in data.iterdir())
        for name in names:
            if name.endswith(".new") or name.endswith(".damaged"):
                problems.append("left in the data folder: " + name)
        for name in names:
            if name.endswith(".avatar"):
                problems += self.pair_problems(data / name, data / (name[:-len(".avatar")] + "_bg.bg"))
            if name.endswith(".avatarPreview") and not self.decodes(data / name):
                problems.append(name + " does not decode")
        # Banner pictures are in the cache folder (DATA/cache); earlier versions kept them in the data folder.
        for picture in list(data.glob("*.banner")) + list((data / "cache").glob("*.banner")):
            if not self.decodes(picture, (320, 50)):
                problems.append(picture.name + " does not decode")
        config = data / "bannersConfig.json"
        if config.exists():
            try:
                version = json.loads(config.read_text())["version"]
                if version not in self.server.served:
                    problems.append("bannersConfig.json has version %s, never served" % version)
            except Exception as e:
                problems.append("bannersConfig.json is damaged (%s)" % e)
        for picture in gallery.glob("*.png"):
            if not self.decodes(picture, (1024, 1024)):
                problems.append("the gallery picture %s does not decode" % picture.name)
        if kind == "chooser":
            # Only chooser runs write the chosen file; opening it settles a save a kill interrupted.
            log = self.start_again(root, "drop %s\n" % chosen)
            if "is not opened" in log:
                problems.append("the chosen file is refused: " +
                                next(l for l in log.splitlines() if "is not opened" in l))
            left = [p.name for p in chosen.parent.iterdir() if p.name.endswith(".new")]
            if left:
                problems.append("left beside the chosen file: " + ", ".join(left))
            if chosen.exists():
                problems += self.pair_problems(chosen, chosen.parent / "chosen_bg.bg")
        with self.lock:
            self.checks += 1
            if problems:
                keep = self.out / "failures" / ("%s-run%d" % (root.name, run))
                shutil.copytree(root, keep)
                self.failures.append((kind, keep, problems))
                print("FAILED after a %s run (%s): %s" % (kind, keep, "; ".join(problems)), flush=True)

    def final_check(self):
        """Temporaries older than five minutes go at the next start: data folder, cache, gallery."""
        problems = []
        old = time.time() - 600
        for lane in sorted(self.out.glob("lane*")):
            folders = [f for f in (lane / "data", lane / "data" / "cache", lane / "gallery") if f.is_dir()]
            temporaries = [p for folder in folders for p in folder.iterdir() if ".tmp-" in p.name]
            for p in temporaries:
                os.utime(p, (old, old), follow_symlinks=False)
            self.start_again(lane)
            left = [p.name for p in temporaries if p.exists()]
            if left:
                problems.append("%s: temporaries left after a start: %s" % (lane.name, ", ".join(left)))
            self.temporaries_cleaned += len(temporaries) - len(left)
        return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kills", type=int, default=10000)
    parser.add_argument("--lanes", type=int, default=4)
    parser.add_argument("--binary", default="build/avatar-maker")
    parser.add_argument("--out", default="/tmp/kill-campaign")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kinds", default=",".join(KINDS), help="the kinds of save to run, in turn")
    args = parser.parse_args()
    started = time.monotonic()
    campaign = Campaign(args)
    lanes = [threading.Thread(target=campaign.lane, args=(i,)) for i in range(args.lanes)]
    for t in lanes:
        t.start()
    for t in lanes:
        t.join()
    final = campaign.final_check()
    gallery = sum(len(list((lane / "gallery").glob("*.png"))) for lane in campaign.out.glob("lane*"))
    print("kind       kills  runs to the end")
    for kind in KINDS:
        print("%-9s %6d  %6d" % (kind, campaign.kills[kind], campaign.finished[kind]))
    print("%-9s %6d  %6d" % ("all", sum(campaign.kills.values()), sum(campaign.finished.values())))
    print("restarts checked: %d; gallery pictures: %d; banner configurations served: %d; "
          "old temporaries removed at the last start: %d" %
          (campaign.checks, gallery, campaign.server.version, campaign.temporaries_cleaned))
    print("damaged states found: %d%s" % (len(campaign.failures) + len(final), "".join("\n  " + p for p in final)))
    print("time: %.0f s" % (time.monotonic() - started))
    return 1 if campaign.failures or final else 0


if __name__ == "__main__":
    sys.exit(main())
