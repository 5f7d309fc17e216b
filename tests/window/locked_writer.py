"""Another program rewriting one topic of a map file without pause, as an agent does, but holding
the map's lock nearly all the time: on a loaded machine the agents' servers starve (a starved one
holding the lock stops every writer) and their pauses let a save through, while this writer keeps
every save refused, however busy the machine.

The lock is the one the editor's store and its MCP tools take: flock on the file the path names.
The writer holds it, and before letting it go puts a new file in place (read, the topic's text
changed, renamed over the old): a save waiting for the lock finds a file it has not read, and is
refused. Only for a breath after each write is the new file left unlocked, so that a save (or an
agent) waiting gets its turn; a save that gets in then was waiting since before the write.

    python3 locked_writer.py MAP_FILE TOPIC_UID

Ends when its standard input closes or on SIGTERM; prints the number of writes on standard error.
Once the disk is full it writes no more and only holds the lock as before.
"""
import errno
import fcntl
import json
import os
import signal
import sys
import threading
import time

HOLD = 0.01  # seconds the lock is held between writes
BREATH = 0.001  # seconds the new file is left unlocked after a write

path, uid = sys.argv[1], sys.argv[2]
done = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: done.set())
threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()

# Starved by busy loops, the writer would leave the lock free as long as a save needs: run first
# where the system lets us, else as early as it allows.
try:
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
except (OSError, AttributeError):
    try:
        os.nice(-10)
    except OSError:
        pass


def lock_current():
    """The lock of the file the path names now (a file put there meanwhile is locked in its place)."""
    while not done.is_set():
        try:
            fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC | os.O_NONBLOCK)
        except FileNotFoundError:
            time.sleep(0.01)
            continue
        fcntl.flock(fd, fcntl.LOCK_EX)
        try:
            locked, named = os.fstat(fd), os.stat(path)
        except FileNotFoundError:
            # Moved away meanwhile (the map went to the trash): wait for a file at the path again.
            os.close(fd)
            time.sleep(0.01)
            continue
        if (locked.st_dev, locked.st_ino) == (named.st_dev, named.st_ino):
            return fd
        os.close(fd)
    return None


def set_text(node, text):
    if node.get("data", {}).get("uid") == uid:
        node["data"]["text"] = text
        return True
    return any(set_text(child, text) for child in node.get("children", []))


full = False  # the disk is full: the writer only holds the lock


def rewrite(n):
    """Under the lock: what is in the file now (a save that got in included), with the topic's text
    changed. False when the disk is full: the file stays as it is, and so does the temporary file,
    so that no block it had is freed for a save to use."""
    global full
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if not set_text(doc["mindMap"]["root"], f"바깥 {n}"):
        raise SystemExit(f"no topic {uid} in {path}")
    temp = os.path.join(os.path.dirname(path), f".{os.path.basename(path)}.writer")
    try:
        with open(temp, "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=2)
    except OSError as e:
        if e.errno != errno.ENOSPC:
            raise
        full = True
        return False
    os.replace(temp, path)
    return True


writes = 0
held = lock_current()
while held is not None:
    done.wait(HOLD)
    if done.is_set():
        os.close(held)
        break
    if not full and rewrite(writes):
        writes += 1
    os.close(held)  # the replaced file's lock: whoever waited for it finds the new file
    time.sleep(BREATH)
    held = lock_current()
print(writes, file=sys.stderr)
