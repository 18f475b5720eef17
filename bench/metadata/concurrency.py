"""Times N get_metadata calls sent at once to one `ondalume --stdio` process, from the
moment the lines are written to the last answer. The process is started and answering
before the clock starts, so start-up is not counted."""
import json
import subprocess
import sys
import time


def answers_time(program, url, count):
    proc = subprocess.Popen([program, "--stdio"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write('{"id":0,"cmd":"warm_up"}\n')
    proc.stdin.flush()
    proc.stdout.readline()
    lines = "".join(
        json.dumps({"id": i + 1, "cmd": "get_metadata", "args": {"streamUrl": url}}) + "\n" for i in range(count))
    start = time.monotonic()
    proc.stdin.write(lines)
    proc.stdin.flush()
    ok = 0
    for _ in range(count):
        answer = json.loads(proc.stdout.readline())
        ok += "ok" in answer and answer["ok"]["available"]
    elapsed = time.monotonic() - start
    proc.stdin.close()
    proc.wait()
    if ok != count:
        sys.exit(f"only {ok} of {count} calls found the title")
    return elapsed


if __name__ == "__main__":
    program, url, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    single = min(answers_time(program, url, 1) for _ in range(runs))
    hundred = min(answers_time(program, url, 100) for _ in range(runs))
    print(json.dumps({"single": single, "hundred": hundred}))
