#!/usr/bin/env python3
"""A real DAW as a test client: Ardour 7, headless.

Installs the built bundle into a private HOME, lets Ardour's VST3 scanner index it, builds a session
with a track playing a 1 kHz sine through the plug-in, sets parameters the way Ardour shows them
(normalised 0..1), exports with ardour7-export and measures the files with sox. Then it reloads the
session in a new process and checks that the parameters and the plug-in's own state came back.

Usage: ardour_session_test.py <path of the built .vst3 bundle>
"""

import base64
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 48000
SUPERCLOCK = 282240000          # Ardour 7's superclock ticks per second
SINE_SECONDS = 4
SINE_START_SECONDS = 1
SESSION_SECONDS = 6
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"

# Ardour's parameter indexes are the plug-in's host order.
POLARITY, OUTPUT, WOW, MODULATION = 2, 13, 32, 30

failures = []


def check(condition, message):
    print(("ok:   " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)


def run(cmd, env, **kwargs):
    result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, timeout=300, **kwargs)
    if result.returncode != 0:
        print(result.stdout)
        raise SystemExit(f"command failed ({result.returncode}): {' '.join(cmd)}")
    return result.stdout


# Ardour 7.3's exporter (Debian's ardour7-export) now and then damages its own heap when the machine
# is busy and aborts while it frees its export channels, or hangs: with this plug-in and equally
# often without any plug-in in the session. Such an end is the host's, not a result: the export is
# run again, a few times at most. An export that finishes is always measured in full.
EXPORT_ATTEMPTS = 3
EXPORT_SECONDS = 60


def export(cmd, env):
    for attempt in range(1, EXPORT_ATTEMPTS + 1):
        try:
            result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, timeout=EXPORT_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"note: the exporter hung (attempt {attempt} of {EXPORT_ATTEMPTS})")
            continue
        if result.returncode == 0:
            return
        if result.returncode > 0:
            print(result.stdout)
            raise SystemExit(f"command failed ({result.returncode}): {' '.join(cmd)}")
        print(f"note: the exporter ended by signal {-result.returncode} (attempt {attempt} of {EXPORT_ATTEMPTS}):")
        print("\n".join(result.stdout.splitlines()[-3:]))
    raise SystemExit(f"the exporter did not finish in {EXPORT_ATTEMPTS} attempts: {' '.join(cmd)}")


def normalised_output(db):
    """The 0..1 value of Output (-18..18 dB, skew 0.8, symmetric about 0 dB)."""
    distance = db / 18.0
    return (1.0 + math.copysign(abs(distance) ** 0.8, distance)) / 2.0


def rms_db(path, start, length):
    out = run(["sox", path, "-n", "trim", str(start), str(length), "stat"], os.environ)
    rms = float(re.search(r"RMS\s+amplitude:\s+([-\d.e]+)", out).group(1))
    return 20.0 * math.log10(rms) if rms > 0 else -400.0


def install_bundle(bundle, home, env):
    target = os.path.join(home, ".vst3", os.path.basename(bundle))
    shutil.copytree(bundle, target, symlinks=True)
    # The headless tools use the scanner's cache only when it is newer than the bundle.
    old = 946684800  # 2000-01-01
    for folder, _, files in os.walk(target):
        for item in [folder] + [os.path.join(folder, f) for f in files]:
            os.utime(item, (old, old), follow_symlinks=False)
    scan_env = dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7")
    out = run([SCANNER, "-f", "-v", target], scan_env)
    if "Found Plugin: K507 VQH Tape" not in out:
        print(out)
        raise SystemExit("Ardour's scanner did not index the plug-in")


def place_sine(session_dir, name, wav):
    """Headless Lua cannot import audio: put the file into the session and describe the sources, a
    whole-file region, its copy on the track's playlist and the session range in the session file."""
    interchange = os.path.join(session_dir, "interchange")
    audiofiles = os.path.join(interchange, os.listdir(interchange)[0], "audiofiles")
    shutil.copy(wav, os.path.join(audiofiles, "sine.wav"))

    path = os.path.join(session_dir, name + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    playlist = next(p for p in root.iter("Playlist") if p.get("name") == "Sine")

    length = SINE_SECONDS * SUPERCLOCK
    position = SINE_START_SECONDS * SUPERCLOCK

    sources = root.find("Sources")
    for channel, source_id in enumerate(("90001", "90002")):
        ET.SubElement(sources, "Source", {"name": "sine.wav", "type": "audio", "flags": "", "id": source_id,
                                          "captured-for": "", "channel": str(channel), "origin": "", "gain": "1"})

    def region(region_id, at, whole_file):
        return {"name": "sine", "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0",
                "automatic": "0", "whole-file": whole_file, "import": "0", "external": "0",
                "sync-marked": "0", "left-of-split": "0", "right-of-split": "0", "hidden": "0",
                "position-locked": "0", "valid-transients": "0", "start": "a0",
                "length": f"a{length}@a{at}", "position": f"a{at}", "sync-position": "a0",
                "ancestral-start": "a0", "ancestral-length": "a0@a0", "stretch": "1", "shift": "1",
                "layering-index": "0", "layer": "0", "channels": "2", "id": region_id, "type": "audio",
                "source-0": "90001", "source-1": "90002", "master-source-0": "90001",
                "master-source-1": "90002", "envelope-active": "0", "default-fade-in": "0",
                "default-fade-out": "0", "fade-in-active": "0", "fade-out-active": "0",
                "scale-amplitude": "1"}

    ET.SubElement(root.find("Regions"), "Region", region("90003", 0, "1"))
    ET.SubElement(playlist, "Region", region("90004", position, "0"))
    ET.SubElement(root.find("Locations"), "Location", {
        "id": "90005", "name": "session", "start": "a0", "end": f"a{SESSION_SECONDS * SUPERCLOCK}",
        "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def plugin_state(session_file):
    """The plug-in's own state block as Ardour stored it (the K507 XML inside the VST3 chunk)."""
    root = ET.parse(session_file).getroot()
    chunk = next(root.iter("chunk")).text
    data = base64.b64decode(chunk)
    start, end = data.find(b"<?xml"), data.find(b"</K507>")
    return data[start:end + len(b"</K507>")] if start >= 0 and end >= 0 else b""


def main():
    bundle = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="k507-ardour-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".vst3"))
        env = dict(os.environ, HOME=home)
        for key in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"):
            env.pop(key, None)

        install_bundle(bundle, home, env)

        wav = os.path.join(work, "sine.wav")
        run(["sox", "-n", "-r", str(RATE), "-b", "32", "-e", "floating-point", "-c", "2", wav,
             "synth", str(SINE_SECONDS), "sine", "1000", "vol", "0.25"], env)

        name = "k507"
        session_dir = os.path.join(work, "session")
        session_env = dict(env, K507_SESSION_DIR=session_dir, K507_SESSION_NAME=name)
        out = run(["ardour7-lua", os.path.join(HERE, "create_session.lua")], session_env)
        check("parameters\t35" in out or "parameters 35" in out, "Ardour sees the plug-in's 35 parameters")
        place_sine(session_dir, name, wav)

        def render(label, parameters):
            spec = ",".join(f"{i}={v:.6f}" for i, v in parameters.items())
            run(["ardour7-lua", os.path.join(HERE, "set_parameters.lua")], dict(session_env, K507_PARAMETERS=spec))
            target = os.path.join(work, label + ".wav")
            export(["ardour7-export", "-b", "float", "-o", target, session_dir, name], env)
            return target

        # The wow and flutter drift is random: off, so that two renders differ only by what is set.
        steady = {MODULATION: 0.0}
        unity = render("unity", {**steady, OUTPUT: normalised_output(0.0), POLARITY: 0.0})
        louder = render("louder", {**steady, OUTPUT: normalised_output(6.0), POLARITY: 0.0})
        flipped = render("flipped", {**steady, OUTPUT: normalised_output(0.0), POLARITY: 1.0})

        window = (SINE_START_SECONDS + 0.5, SINE_SECONDS - 1.0)
        level = rms_db(unity, *window)
        check(abs(level - rms_db(wav, 0.5, SINE_SECONDS - 1.0)) < 1.0,
              f"the sine passes through at about its own level ({level:.2f} dB)")
        gain = rms_db(louder, *window) - level
        check(abs(gain - 6.0) < 0.05, f"Output +6 dB is 6 dB louder (measured {gain:.3f} dB)")

        mixed = os.path.join(work, "mixed.wav")
        run(["sox", "-m", unity, flipped, mixed], env)
        residual = rms_db(mixed, *window) - level
        check(residual < -80.0, f"Polarity Flip inverts (unflipped + flipped is {residual:.1f} dB)")

        # The last render's settings, plus one more, survive a reload in a new process.
        settings = {**steady, OUTPUT: normalised_output(6.0), POLARITY: 1.0, WOW: 0.35}
        render("final", settings)
        saved_state = plugin_state(os.path.join(session_dir, name + ".ardour"))
        check(b"<K507" in saved_state, "Ardour stored the plug-in's own state block")

        out = run(["ardour7-lua", os.path.join(HERE, "read_parameters.lua")], dict(session_env, K507_SNAPSHOT="reloaded"))
        values = {int(i): float(v) for i, v in re.findall(r"^param (\d+) ([-\d.]+)$", out, re.M)}
        check(len(values) == 35, f"the reloaded plug-in shows 35 parameters ({len(values)})")
        for index, value in settings.items():
            check(abs(values.get(index, -1.0) - value) < 2e-3,
                  f"parameter {index} came back as {values.get(index)} (set {value:.4f})")
        reloaded_state = plugin_state(os.path.join(session_dir, "reloaded.ardour"))
        check(reloaded_state == saved_state, "the plug-in's own state came back unchanged")
    finally:
        if os.environ.get("K507_KEEP_ARDOUR_WORK"):
            print("work folder kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
