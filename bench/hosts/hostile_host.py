# An exec: host that tries to hold the game, for measuring frame times under it:
#   python3 hostile_host.py MODE
# other_ids: answers every request with replies to other ids, without end
# flood:     writes a million valid messages before reading any request
# garbage:   writes "y" lines without end
# slow:      answers every request after 1.9 s
# normal:    answers every request at once
import json, sys, time

mode = sys.argv[1]
out = sys.stdout.buffer


def line(obj):
    out.write(json.dumps(obj).encode() + b"\n")
    out.flush()


try:
    if mode == "garbage":
        while True:
            out.write(b"y\n" * 4096)
    if mode == "flood":
        m = json.dumps({"type": "message", "object": "Nobody", "method": "Take"}).encode() + b"\n"
        for _ in range(2000):
            out.write(m * 500)
        out.flush()
    for raw in sys.stdin.buffer:
        req = json.loads(raw)
        if "id" not in req:
            continue
        if mode == "other_ids":
            while True:
                line({"type": "reply", "id": req["id"] + 1000, "ok": True})
        if mode == "slow":
            time.sleep(1.9)
        rep = {"type": "reply", "id": req["id"], "ok": True}
        if req["type"] == "read":
            rep["value"] = "VIVO" if req["kind"] == "static-text" else True
        line(rep)
except (BrokenPipeError, ConnectionResetError):
    pass
