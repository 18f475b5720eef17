"""Records one stream with the Windows program under Wine and the Linux program side by side
over --stdio, samples each program's resident memory at the first and the last minute, then
stops both, cuts a section of each recording and lists each recordings folder."""
import json
import os
import subprocess
import sys
import time

linux, windows, url, work, minutes = sys.argv[1:6]
minutes = float(minutes)
wine = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "windows", "wine.sh")


def newest_pid(pattern):
    """The newest process whose command line holds `pattern`, if any."""
    found = subprocess.run(["pgrep", "-n", "-f", pattern], capture_output=True, text=True).stdout
    return int(found.split()[0]) if found.strip() else None


def rss_mb(pid):
    """Resident memory of process `pid`."""
    if pid is None:
        return float("nan")
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def wine_path(path):
    """A Linux path as the Windows program under Wine names it (drive Z: is the root)."""
    return "Z:" + path.replace("/", "\\")


def linux_path(path):
    return path[2:].replace("\\", "/") if path.startswith("Z:") else path


class Program:
    def __init__(self, name, command, folder, outside=lambda path: path):
        self.name, self.next_id = name, 0
        os.makedirs(folder)
        self.folder = outside(folder)  # as the program names it
        self.process = subprocess.Popen(command + ["--stdio"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)

    def call(self, cmd, **args):
        self.next_id += 1
        line = json.dumps({"id": self.next_id, "cmd": cmd, "args": args}) + "\n"
        self.process.stdin.write(line.encode())
        self.process.stdin.flush()
        while True:
            raw = self.process.stdout.readline()
            if not raw:
                raise RuntimeError(f"{self.name}: no answer to {cmd}")
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "err" in answer:
                    raise RuntimeError(f"{self.name}: {cmd}: {answer['err']}")
                return answer["ok"], raw

    def close(self):
        self.process.stdin.close()
        return self.process.wait(timeout=60)


programs = [
    ("wine", Program("wine", [wine, windows], os.path.join(work, "Gravações Ação wine"),
                     wine_path),
     lambda program: newest_pid("ondalume.exe --stdio")),
    # Started directly: the process is the program itself, not a wrapper around it.
    ("linux", Program("linux", [linux], os.path.join(work, "Gravações Ação linux")),
     lambda program: program.process.pid),
]
files = {}
for name, program, _ in programs:
    files[name], _ = program.call("start_recording", radioName="Rádio Ação FM", streamUrl=url,
                                  outputDir=program.folder)
started = time.monotonic()
memory = {name: [] for name, _, _ in programs}
ffmpeg_memory = []
for at in ([1.0, minutes] if minutes > 1 else [minutes / 2, minutes]):
    time.sleep(max(0, started + at * 60 - 5 - time.monotonic()))
    for name, program, pid_of in programs:
        memory[name].append(rss_mb(pid_of(program)))
    ffmpeg_memory.append(rss_mb(newest_pid("ffmpeg.exe")))
time.sleep(max(0, started + minutes * 60 - time.monotonic()))

print(f"{'':<32}{'first min MB':>14}{'last min MB':>13}")
for name, _, _ in programs:
    print(f"{name + ' program':<32}{memory[name][0]:>14.1f}{memory[name][1]:>13.1f}")
print(f"{'ffmpeg.exe under wine':<32}{ffmpeg_memory[0]:>14.1f}{ffmpeg_memory[1]:>13.1f}")

for name, program, _ in programs:
    program.call("stop_recording")
    seconds = float(subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
         linux_path(files[name])], capture_output=True, text=True, check=True).stdout)
    decoded = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", linux_path(files[name]), "-f", "null", "-"],
        capture_output=True, text=True)
    print(f"{name}: {files[name]}: {seconds:.1f} s of audio, "
          f"{os.path.getsize(linux_path(files[name])) / 1e6:.1f} MB, decoder errors: "
          f"{len(decoded.stderr.splitlines())}")
    begin = time.monotonic()
    cut, _ = program.call("trim_recording", inputPath=files[name], startSeconds=10.0,
                          endSeconds=70.0, songTitle="Canção de Teste")
    took = time.monotonic() - begin
    print(f"{name}: cut of 60 s in {took:.2f} s -> {cut}")
    listed, raw = program.call("list_recordings", outputDir=program.folder)
    crlf = raw.endswith(b"\r\n")
    print(f"{name}: list_recordings of '{program.folder}': "
          f"{[entry['name'] for entry in listed]} (line ends in CRLF: {crlf})")
    program.close()
